// The main-window tests' run: the container's application session over the build's server
// library, its business objects and the UI state object, made for each test and freed after it.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "app/app_session.h"
#include "app/vlx_ui.h"
#include "data/projects/func_projects.h"
#include "data/topics/func_topics.h"
#include "tests/support/run/run_services.h"

namespace vlx::test {

class TWindowRunSession : public app::TVlxAppSession {};

class WindowSessionFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildTestContainerOnce([](di::TContainer& c) {
      c.RegisterType<TWindowRunSession, data::TVlxDataSession>(di::TLifetime::Singleton);
    });
  }
  void SetUp() override {
    FSession = &app::RunAppSession();
    FSession->CreateModules(QStringLiteral(VLX_TEST_RUN_SERVER_LIBRARY));
    FSession->CreateDataObjects();
    FUI = std::make_unique<app::TVlxUI>(*FSession);
    FSession->VlxUI = FUI.get();
  }
  void TearDown() override {
    if (FSession->VlxProjects) FSession->VlxProjects->CloseProject();
    FSession->VlxUI = nullptr;
    FUI.reset();
    FSession->FreeDataObjects();
    FSession->FreeModules();
  }
  data::TVlxTopics& Topics() const { return *FSession->VlxTopics; }

  QTemporaryDir FDir;
  app::TVlxAppSession* FSession = nullptr;
  std::unique_ptr<app::TVlxUI> FUI;
};

}  // namespace vlx::test
