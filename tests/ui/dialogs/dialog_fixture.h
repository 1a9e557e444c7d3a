// A project of the server library for the widget tests of the dialogs and the options page, the
// user's answers scripted, and each window saved as a PNG into $VLX_WIDGET_SHOTS when it is set.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/session/project_scope.h"
#include "shared/stringres/vlx_stringres.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"

namespace vlx::test {

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language list as the start-up loader builds it.
    if (VlxLanguageList().isEmpty()) BuildLanguageList();
    FData = std::make_unique<TTestDataSession>();
    ASSERT_FALSE(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("widgets.vlx"))).isEmpty());
    FScope = std::make_unique<data::TVlxProjectScope>(Session());
    TRecordingNotification::Messages.clear();
    TRecordingNotification::Answer = nullptr;
  }
  void TearDown() override {
    TRecordingNotification::Answer = nullptr;
    FScope.reset();
    FData.reset();
  }
  data::TVlxDataSession& Session() const { return FData->Session(); }
  const data::TVlxProjectScope& Scope() const { return *FScope; }

  // Runs aStep on the modal dialog once its event loop runs.
  static void WhenModal(std::function<void(QWidget*)> aStep) {
    QTimer::singleShot(0, [aStep = std::move(aStep)] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      aStep(modal);
    });
  }
  static void Shot(QWidget* aWidget, const QString& aName) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
  }

  QTemporaryDir FDir;
  std::unique_ptr<TTestDataSession> FData;
  std::unique_ptr<data::TVlxProjectScope> FScope;
};

}  // namespace vlx::test
