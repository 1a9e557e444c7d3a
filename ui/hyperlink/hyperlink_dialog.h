// The hyperlink dialog: a thin modal form over the controller of app/hyperlink/hyperlink_editor.h.
// On the left the gallery of the four kinds of link, on the right their pages (the topic tree and
// its anchors, the navigation choices, the Internet and e-mail address, the file), below them the
// displayed text and the style, in the footer "Clear link", "OK" and "Cancel". Every input goes to
// the controller and the controls show its fields again.
#pragma once

#include <QPointer>
#include <QTreeView>

#include "app/hyperlink/hyperlink_action.h"
#include "app/hyperlink/hyperlink_editor.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace vlx::ui {

// The topic tree: the controller's copy with its pictures, keys and incremental search.
class TVlxHyperlinkTopicView : public QTreeView {
  Q_OBJECT
 public:
  explicit TVlxHyperlinkTopicView(app::TVlxHyperlinkTopicTree& aTree, QWidget* aParent = nullptr);
  void keyboardSearch(const QString& aSearch) override;
  // The caption column fills the tree unless its content is wider.
  void FitCaptionColumn();

 protected:
  void keyPressEvent(QKeyEvent* anEvent) override;
  void resizeEvent(QResizeEvent* anEvent) override;

 private:
  app::TVlxHyperlinkTopicTree& FTree;
  QString FSearch;
  qint64 FSearchAt = 0;
};

class TwinHyperlink : public TVlxDialogBase {
  Q_OBJECT
 public:
  TwinHyperlink(data::TVlxDataSession& aSession, model::TZVStyle* aStyleTemplates,
                const QAbstractItemModel* aContents, app::TVlxHyperlinkEditor::THost aHost, QWidget* aParent = nullptr);
  ~TwinHyperlink() override;

  app::TVlxHyperlinkEditor& Controller() { return FController; }
  // Sets up, shows modally; false for any result but OK (aText and aTarget unchanged). With an
  // action, aStyleName receives the chosen style template.
  bool Process(const app::TVlxHyperlinkRequest& aRequest, QString& aText, QString& aTarget, QString* aStyleName);
  // The controls from the controller's fields (their change signals held).
  void Refresh();

 protected:
  void showEvent(QShowEvent* anEvent) override;
  void hideEvent(QHideEvent* anEvent) override;

 private:
  QWidget* TopicPage();
  QWidget* NavigationPage();
  QWidget* InternetPage();
  QWidget* FilePage();
  void Guarded(const char* aTitle, const std::function<void()>& aStep);

  app::TVlxHyperlinkEditor FController;
  QListWidget* FGallery = nullptr;
  QStackedWidget* FPages = nullptr;
  TVlxHyperlinkTopicView* FTopicTree = nullptr;
  QComboBox* FAnchors = nullptr;
  std::vector<std::pair<app::TVlxNavigationChoice, QRadioButton*>> FNavigation;
  QCheckBox* FPreviousSibling = nullptr;
  QCheckBox* FNextSibling = nullptr;
  QRadioButton* FInternetLink = nullptr;
  QLineEdit* FUrl = nullptr;
  QCheckBox* FNewWindow = nullptr;
  QRadioButton* FEmailLink = nullptr;
  QLineEdit* FEmailAddress = nullptr;
  QLabel* FSubjectLabel = nullptr;
  QLineEdit* FEmailSubject = nullptr;
  QLineEdit* FFilePath = nullptr;
  QToolButton* FFileButton = nullptr;
  QCheckBox* FRelative = nullptr;
  QWidget* FTextPanel = nullptr;
  QLineEdit* FDisplayedText = nullptr;
  QWidget* FStylePanel = nullptr;
  QComboBox* FStyle = nullptr;
  QPushButton* FClearLink = nullptr;
  bool FRefreshing = false;
};

// The main window's side of the insert-hyperlink action.
struct TVlxHyperlinkWindowSide {
  // The shared style templates; nullptr without a project controller.
  std::function<model::TZVStyle*()> StyleTemplates;
  // The main window's topic tree to copy; nullptr: one over the session's topics.
  std::function<const QAbstractItemModel*()> Contents;
  app::TVlxHyperlinkEditor::THost Host;
};

// The insert-hyperlink action of the window, registered into aList at the first call for it (the
// object behind it lives to the end of the run): the dialog, owned by aWindow, over the default
// editor's caret (editor_dialogs.h), its answer written back through that editor.
void InstallHyperlinkAction(app::TVlxActionList& aList, data::TVlxDataSession& aSession, TVlxHyperlinkWindowSide aSide,
                            QWidget* aWindow);

}  // namespace vlx::ui
