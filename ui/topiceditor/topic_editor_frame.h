// The main window's page that edits the current topic: the breadcrumb of the topic's parents with
// the history buttons, then one page per topic kind: the normal page (header and footer captions,
// the ruler, the editor), the empty, URL and file pages with their convert links. The decisions
// are the controller's (app/topiceditor/topic_editor.h); the page shows what it answers. What
// belongs to other windows goes through the hooks, which the main window installs.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "app/topiceditor/topic_editor.h"
#include "ui/frames/base_frame.h"

class QLabel;
class QPushButton;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

namespace vlx::app {
class TVlxUI;
struct TVlxFileDialogRequest;
}  // namespace vlx::app
namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TVlxZediVeruEdit;
}
namespace vlx::model {
class TZVStyle;
}
namespace vlx::services {
class IVlxCliOptionsSettings;
class TVlxEventSubscription;
}  // namespace vlx::services

namespace vlx::ui {

class TVlxAutoCompletionPopup;
class TVlxRuler;
class VUvazIrovEdit;

class TfrmTopicEditor : public TfrmBase {
  Q_OBJECT
 public:
  // aStyleTemplates: the project's style templates (may be nullptr); they outlive the frame.
  TfrmTopicEditor(data::TVlxDataSession& aSession, model::TZVStyle* aStyleTemplates, QWidget* aParent = nullptr);
  ~TfrmTopicEditor() override;

  QString Caption() const override { return QStringLiteral("Topic Editor"); }
  int ImageIndex() const override { return 25; }
  void ReloadTopicContent(bool aKeepCaret) override;
  void SaveContentToDb() override;
  void UpdateContent() override;
  void HandleVlxMessage(services::TVlxMessage& aMessage) override;

  app::TVlxTopicEditor& Controller() { return *FController; }
  // The rich-text view of the topic, which scripts and actions act on.
  QObject* EditorControl() const;
  VUvazIrovEdit* Editor() const { return FView; }
  TVlxRuler* Ruler() const { return FRuler; }

  // The window's hooks: a history action run by name ("actnHistoryPrevious", "actnHistoryNext")
  // and whether it is enabled; the open file dialog of the file path box.
  std::function<void(const QString& anAction)> RunAction;
  std::function<bool(const QString& anAction)> ActionEnabled;
  std::function<QString(const app::TVlxFileDialogRequest& aRequest)> ChooseFile;
  // The window's rich-text popup menu at a global point (a right click in the editor).
  std::function<void(const QPoint& aGlobal)> ShowRichTextPopup;
  // The library tree, whose items dragged here are inserted through "actnLibraryInsert".
  std::function<QWidget*()> LibraryTree;

 protected:
  void OnFirstTimeShown() override;
  void OnShow() override;
  void OnHide() override;
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  QWidget* MakeKindPage(const QString& aName, const QString& aTitle, const QString& aSubtitle, const QString& aText,
                        const std::vector<int>& aConversions);
  QPushButton* MakeLink(const QString& aName, const QString& aCaption, const QString& aHint, QWidget* aParent);
  void ShowKindPage();
  void ShowCaptions();
  void ShowBreadcrumb();
  void ShowRuler();
  void ApplySettings();
  void ApplyZoom(int aPercent);
  void ContentShown();
  void PopUpBelow(QMenu& aMenu, QWidget* aLabel);
  void PostLinkEdits();
  void ChooseTopicFile();
  void ShowAutoCompletion(const QString& aWord);
  bool FromLibraryTree(QObject* aSource) const;

  data::TVlxDataSession& FSession;
  // The UI state object of an application session; nullptr in other sessions.
  app::TVlxUI* VlxUI() const;
  std::unique_ptr<model::TZVStyle> FStyle;  // ZVStyleContent
  std::unique_ptr<editing::TVlxZediVeruEdit> FEditor;
  std::unique_ptr<app::TVlxTopicEditor> FController;
  std::shared_ptr<services::IVlxCliOptionsSettings> FSettings;
  std::vector<services::TVlxEventSubscription> FSubscriptions;
  QWidget* FBreadcrumb = nullptr;
  QHBoxLayout* FPath = nullptr;
  QToolButton* FHistoryPrevious = nullptr;
  QToolButton* FHistoryNext = nullptr;
  QStackedWidget* FPages = nullptr;
  QPushButton* FHeaderKind = nullptr;
  QPushButton* FFooterKind = nullptr;
  QLabel* FDamaged = nullptr;  // shown over a body that could not be read whole
  TVlxRuler* FRuler = nullptr;
  VUvazIrovEdit* FView = nullptr;
  QWidget* FViewport = nullptr;  // the view's, watched for double clicks
  QLineEdit* FUrl = nullptr;
  QLineEdit* FFile = nullptr;
  QMenu* FHeaderMenu = nullptr;
  QMenu* FFooterMenu = nullptr;
  QMenu* FKindMenu = nullptr;
  QPointer<TVlxAutoCompletionPopup> FAutoCompletion;
  bool FBreadcrumbQueued = false;
};

}  // namespace vlx::ui
