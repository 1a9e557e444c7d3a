// The project dialogs on Qt Widgets (app::IVlxProjectDialogs): each Show... makes its dialog over
// the open project, modal over the parent window, and frees it when it has closed. The dialogs
// that change tags or conditions save the window's current page first. The options page is shown
// by the window's hook.
#pragma once

#include <QPointer>
#include <functional>

#include "app/dialogs/project_dialogs.h"

class QWidget;

namespace vlx::app {
class IVlxMainWindowOps;
}
namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::ui {

class TVlxProjectDialogs : public app::IVlxProjectDialogs {
 public:
  // aWindow: the current page's save (may be null); aParent: the window the dialogs are modal
  // over (may go before this object).
  TVlxProjectDialogs(data::TVlxDataSession& aSession, app::IVlxMainWindowOps* aWindow, QWidget* aParent);

  bool ShowBuildTagsDialog() override;
  bool ShowStatusesDialog() override;
  bool ShowDateTimeFormatDialog(QStringList& aFormats, bool isOverrideEdit) override;
  int ShowConditionDialog(QString& anOperation, QString& aCondition, bool isInsert) override;
  int ShowKeywordAssociationDialog(const QString& aKeywordId) override;
  int ShowListEditorDialog(QStringList& aList) override;
  void ShowProjectOptions() override;
  int ShowContentEditorFile(const QString& aDocumentFile, bool isSnippetMode) override;
  int ShowContentEditorStream(rtl::TStream* aDocumentStream, bool isSnippetMode) override;

  // The window's showing of the options page (nothing until it is set).
  std::function<void()> ShowOptionsPage;

 private:
  bool ShowBuildTags(QWidget* aParent);
  void SaveCurrentFrame();

  data::TVlxDataSession& FSession;
  app::IVlxMainWindowOps* FWindow;
  QPointer<QWidget> FParent;
};

}  // namespace vlx::ui
