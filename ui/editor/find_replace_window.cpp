/*
 * Builds the find and replace dialog and ties it to the search controller it owns. A click on one
 * of the four search buttons goes through Run, which copies the widgets into the controller's
 * request and then calls the chosen controller step. The controller answers through the view
 * methods, which drive the progress bar, hide the window or forward to the main window's optional
 * callbacks in FHost. SearchStateChanged keeps the buttons, the close caption and an
 * application-wide event filter in step with the controller's searching state. The library trees
 * are refilled each time ShowWindow runs.
 */
#include "ui/editor/find_replace_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/actions/action.h"
#include "app/actions/action_images.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"

namespace vlx::ui {

namespace {

// The library node's id is kept beside the caption under a role above Qt::UserRole, so it cannot
// collide with the roles Qt uses itself. AddNodes writes it and SelectedItemId reads it back.
constexpr int kItemIdRole = Qt::UserRole + 1;

QPlainTextEdit* Memo(const QString& aName, const QString& anAccessibleName, QWidget* aParent) {
  auto* memo = new QPlainTextEdit(aParent);
  memo->setObjectName(aName);
  memo->setAccessibleName(anAccessibleName);
  // Tab moves on to the next control instead of entering a tab character into the field.
  memo->setTabChangesFocus(true);
  return memo;
}

QTreeWidget* LibraryTree(const QString& aName, const QString& anAccessibleName, QWidget* aParent) {
  auto* tree = new QTreeWidget(aParent);
  tree->setObjectName(aName);
  tree->setAccessibleName(anAccessibleName);
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setDragDropMode(QAbstractItemView::NoDragDrop);
  return tree;
}

// Adds the nodes depth first, each node's children below the item just made for it. A null aParent
// makes top-level items of aTree, which is how FillLibraryTrees starts the recursion. The items
// belong to their parent or to the tree, and without window icons they are added with captions
// alone.
void AddNodes(QTreeWidgetItem* aParent, QTreeWidget* aTree, const std::vector<app::TVlxFindLibraryNode>& aNodes) {
  const TVlxIcons* icons = WindowIcons();
  for (const app::TVlxFindLibraryNode& node : aNodes) {
    auto* item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(aTree);
    item->setText(0, node.Caption);
    item->setData(0, kItemIdRole, node.Id);
    if (icons) item->setIcon(0, icons->List(TVlxIconListKind::LibraryIcons).Icon(node.Kind));
    AddNodes(item, aTree, node.Children);
  }
}

// Gives the id stored by AddNodes, or an empty string when nothing is selected. The trees allow a
// single selection, so the first item is the whole answer.
QString SelectedItemId(QTreeWidget* aTree) {
  const QList<QTreeWidgetItem*> items = aTree->selectedItems();
  return items.isEmpty() ? QString() : items.front()->data(0, kItemIdRole).toString();
}

QPushButton* ActionButton(const QString& aName, const QString& aCaption, QWidget* aParent) {
  auto* button = new QPushButton(aCaption, aParent);
  button->setObjectName(aName);
  button->setAccessibleName(app::PlainCaption(aCaption));
  return button;
}

}  // namespace

TwinFindAndReplace::TwinFindAndReplace(data::TVlxDataSession& aSession, app::TVlxFindResults& aResults, THost aHost,
                                       QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winFindAndReplace"), QStringLiteral("Find and replace text"),
                     QStringLiteral("Specify the find and replace options"), aParent),
      FController(aSession, aResults),
      FHost(std::move(aHost)) {
  setWindowTitle(QStringLiteral("Find and Replace..."));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // Being non-modal leaves the main window usable while this one is open; input is blocked just
  // during a search, by the event filter.
  setModal(false);
  SetHeaderImage(app::aiPanelFindResults);
  FController.SetView(this);
  // Read from FHost rather than aHost, because the initializer list has already moved aHost's
  // contents away.
  FController.ClearResults = FHost.ClearResults;

  auto* grid = new QGridLayout(Body());
  auto* findLabel = new QLabel(QStringLiteral("Find :"), Body());
  FFindPages = new QTabWidget(Body());
  FFindPages->setObjectName(QStringLiteral("pcFind"));
  FFindPages->setAccessibleName(QStringLiteral("Find"));
  FFindText = Memo(QStringLiteral("edFindText"), QStringLiteral("Text to find"), FFindPages);
  FFindRegEx = Memo(QStringLiteral("edFindRegEx"), QStringLiteral("Regular expression to find"), FFindPages);
  FFindItems = LibraryTree(QStringLiteral("tvFindLibraryItems"), QStringLiteral("Library item to find"), FFindPages);
  FFindPages->addTab(FFindText, QStringLiteral("Text"));
  FFindPages->addTab(FFindRegEx, QStringLiteral("Regular expression"));
  FFindPages->addTab(FFindItems, QStringLiteral("Library item"));
  findLabel->setBuddy(FFindPages);

  auto* replaceLabel = new QLabel(QStringLiteral("Replace with :"), Body());
  FReplacePages = new QTabWidget(Body());
  FReplacePages->setObjectName(QStringLiteral("pcReplace"));
  FReplacePages->setAccessibleName(QStringLiteral("Replace with"));
  FReplaceText = Memo(QStringLiteral("edReplace"), QStringLiteral("Replacement text"), FReplacePages);
  FReplaceItems =
      LibraryTree(QStringLiteral("tvReplaceLibraryItems"), QStringLiteral("Replacement library item"), FReplacePages);
  FReplacePages->addTab(FReplaceText, QStringLiteral("Text"));
  FReplacePages->addTab(FReplaceItems, QStringLiteral("Library item"));

  auto* optionsLabel = new QLabel(QStringLiteral("Options :"), Body());
  auto* options = new QHBoxLayout;
  FMatchCase = new QCheckBox(QStringLiteral("Match case"), Body());
  FMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
  FMatchWord = new QCheckBox(QStringLiteral("Match whole word"), Body());
  FMatchWord->setObjectName(QStringLiteral("cbMatchWord"));
  FSearchForward = new QCheckBox(QStringLiteral("Search forward"), Body());
  FSearchForward->setObjectName(QStringLiteral("cbSearchForward"));
  FSearchForward->setChecked(true);
  for (QCheckBox* box : {FMatchCase, FMatchWord, FSearchForward}) {
    box->setAccessibleName(box->text());
    options->addWidget(box);
  }
  options->addStretch();

  auto* scopeLabel = new QLabel(QStringLiteral("Find scope :"), Body());
  auto* scope = new QHBoxLayout;
  FCurrentDocument = new QRadioButton(QStringLiteral("Current Document"), Body());
  FCurrentDocument->setObjectName(QStringLiteral("rbCurrentDocument"));
  // Both radio buttons have Body() as parent, so Qt makes them exclusive: checking one clears the
  // other. ReadRequest can therefore decide the scope from FEntireProject alone.
  FCurrentDocument->setChecked(true);
  FEntireProject = new QRadioButton(QStringLiteral("Entire Project"), Body());
  FEntireProject->setObjectName(QStringLiteral("rbEntireProject"));
  for (QRadioButton* button : {FCurrentDocument, FEntireProject}) {
    button->setAccessibleName(button->text());
    scope->addWidget(button);
  }
  scope->addStretch();

  auto* buttons = new QHBoxLayout;
  FFindNext = ActionButton(QStringLiteral("btnFindNext"), QStringLiteral("Find &Next"), Body());
  FFindAll = ActionButton(QStringLiteral("btnFindAll"), QStringLiteral("Find &All"), Body());
  FReplace = ActionButton(QStringLiteral("btnReplace"), QStringLiteral("&Replace"), Body());
  FReplaceAll = ActionButton(QStringLiteral("btnReplaceAll"), QStringLiteral("R&eplace All"), Body());
  for (QPushButton* button : {FFindNext, FFindAll, FReplace, FReplaceAll}) buttons->addWidget(button);
  buttons->addStretch();
  FProgress = new QProgressBar(Body());
  FProgress->setObjectName(QStringLiteral("pbProgress"));
  FProgress->setAccessibleName(QStringLiteral("Progress"));
  FProgress->hide();

  grid->addWidget(findLabel, 0, 0, Qt::AlignTop);
  grid->addWidget(FFindPages, 0, 1);
  grid->addWidget(replaceLabel, 1, 0, Qt::AlignTop);
  grid->addWidget(FReplacePages, 1, 1);
  grid->addWidget(optionsLabel, 2, 0);
  grid->addLayout(options, 2, 1);
  grid->addWidget(scopeLabel, 3, 0);
  grid->addLayout(scope, 3, 1);
  grid->addLayout(buttons, 4, 0, 1, 2);
  grid->addWidget(FProgress, 5, 0, 1, 2);
  // The two tab rows share extra height equally; the option, scope, button and progress rows keep
  // their natural height.
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 1);

  // The footer's one button is the close action; Escape clicks it.
  OkButton()->hide();
  FClose = CancelButton();
  FClose->setObjectName(QStringLiteral("btnClose"));
  FClose->setText(QStringLiteral("Close"));
  FClose->setAccessibleName(FClose->text());
  // Drops every connection from this button to this dialog, including what the base class may have
  // made, so that a click does nothing but ask the controller to close. It must stand before the
  // connect below, which it would otherwise undo as well.
  disconnect(FClose, nullptr, this, nullptr);
  // Exceptions are caught inside the slot because they must not pass through Qt's event loop.
  connect(FClose, &QPushButton::clicked, this, [this] {
    try {
      FController.Close();
    } catch (...) {
      HandleUiFailure(QStringLiteral("TwinFindAndReplace.actnCloseExecute"));
    }
  });
  connect(FFindNext, &QPushButton::clicked, this, [this] { Run(&app::TVlxFindReplace::FindNext); });
  connect(FFindAll, &QPushButton::clicked, this, [this] { Run(&app::TVlxFindReplace::FindAll); });
  connect(FReplace, &QPushButton::clicked, this, [this] { Run(&app::TVlxFindReplace::Replace); });
  connect(FReplaceAll, &QPushButton::clicked, this, [this] { Run(&app::TVlxFindReplace::ReplaceAll); });
  // Connected after the tabs were added, since adding the first tab already emits currentChanged.
  connect(FFindPages, &QTabWidget::currentChanged, this, &TwinFindAndReplace::FindPageChanged);
  resize(560, 460);
}

// The controller is a member and outlives this body, so its pointer to the view is cleared while
// both still exist. The application filter is taken off here in case the window is destroyed
// during a search.
TwinFindAndReplace::~TwinFindAndReplace() {
  if (FInputGate) qApp->removeEventFilter(this);
  FController.SetView(nullptr);
}

// Both trees are filled from one reading of the library, so they show the same nodes. Clearing
// deletes the old items and with them the selection; until the user picks again, SelectedItemId
// gives an empty id.
void TwinFindAndReplace::FillLibraryTrees() {
  const std::vector<app::TVlxFindLibraryNode> nodes = FController.LibraryTree();
  for (QTreeWidget* tree : {FFindItems, FReplaceItems}) {
    tree->clear();
    AddNodes(nullptr, tree, nodes);
    tree->expandAll();
  }
}

void TwinFindAndReplace::ShowWindow() {
  FillLibraryTrees();
  FFindPages->setCurrentIndex(0);
  FReplacePages->setCurrentIndex(0);
  // Called directly because setCurrentIndex emits no signal when page 0 is already the current
  // one.
  FindPageChanged(0);
  show();
  raise();
  activateWindow();
  // With the old search text selected, the first key typed replaces it.
  FFindText->selectAll();
  FFindText->setFocus();
  FController.WindowShown();
}

void TwinFindAndReplace::FindPageChanged(int anIndex) {
  // Regular expressions and library items are searched forward.
  FSearchForward->setEnabled(anIndex == 0);
  // The forced check stays when the user returns to the text page. For example, a box cleared on
  // page 0 is checked and disabled on page 1, and back on page 0 it is enabled but still checked.
  if (anIndex != 0) FSearchForward->setChecked(true);
}

// Copies every field whichever tabs are in front; FindPage and ReplacePage tell the controller
// which of the values count.
void TwinFindAndReplace::ReadRequest() {
  app::TVlxFindRequest& r = FController.Request;
  // The cast relies on the tabs being added in the order of TVlxFindPage's values, so the addTab
  // calls and the enumeration must change together.
  r.FindPage = app::TVlxFindPage(FFindPages->currentIndex());
  r.FindText = FFindText->toPlainText();
  r.FindRegEx = FFindRegEx->toPlainText();
  r.FindLibraryItem = SelectedItemId(FFindItems);
  r.ReplacePage = FReplacePages->currentIndex() == 1 ? app::TVlxReplacePage::LibraryItem : app::TVlxReplacePage::Text;
  r.ReplaceText = FReplaceText->toPlainText();
  r.ReplaceLibraryItem = SelectedItemId(FReplaceItems);
  r.MatchCase = FMatchCase->isChecked();
  r.MatchWholeWord = FMatchWord->isChecked();
  r.SearchForward = FSearchForward->isChecked();
  r.Scope = FEntireProject->isChecked() ? app::TVlxFindScope::EntireProject : app::TVlxFindScope::CurrentDocument;
}

// Common path of the four search buttons. The request is read afresh on each click, and a failure
// in the controller's step ends in the failure handler instead of the event loop.
void TwinFindAndReplace::Run(void (app::TVlxFindReplace::*aStep)()) {
  // Tested before ReadRequest, so a click that comes at the wrong time leaves the current request
  // untouched.
  if (!FController.SearchActionsEnabled()) return;
  ReadRequest();
  try {
    (FController.*aStep)();
  } catch (...) {
    HandleUiFailure(QStringLiteral("TwinFindAndReplace.Run"));
  }
}

// Runs pending events in the middle of a controller step. Slots of this window, the close button's
// among them, can therefore run before that step has returned.
void TwinFindAndReplace::ProcessMessages() { QApplication::processEvents(); }

void TwinFindAndReplace::ShowProgress(int aMax) {
  // A range of 0 to 0 would turn the bar into Qt's busy indicator, so an aMax of 0 becomes a range
  // of 0 to 1.
  FProgress->setRange(0, std::max(aMax, 1));
  FProgress->setValue(0);
  FProgress->show();
}

// QProgressBar ignores a value beyond its range, so surplus steps leave a full bar.
void TwinFindAndReplace::StepProgress() { FProgress->setValue(FProgress->value() + 1); }
void TwinFindAndReplace::HideProgress() { FProgress->hide(); }

editing::TCustomZediVeruEdit* TwinFindAndReplace::TopicEditor() {
  return FHost.TopicEditor ? FHost.TopicEditor() : nullptr;
}

void TwinFindAndReplace::FocusTopicEditor() {
  if (FHost.FocusTopicEditor) FHost.FocusTopicEditor();
}

void TwinFindAndReplace::ShowFindResultsPanel() {
  if (FHost.ShowFindResultsPanel) FHost.ShowFindResultsPanel();
}

void TwinFindAndReplace::ReloadTopicContent() {
  if (FHost.ReloadTopicContent) FHost.ReloadTopicContent();
}

void TwinFindAndReplace::SaveContentToDb() {
  if (FHost.SaveContentToDb) FHost.SaveContentToDb();
}

// Hiding sends no close request and keeps the window with its texts for the next ShowWindow.
void TwinFindAndReplace::CloseWindow() { hide(); }

// The new state is compared with FInputGate, which still holds the old one, so the filter is
// installed or removed once per change and repeated calls have no further effect. FInputGate must
// be updated last for that reason.
void TwinFindAndReplace::SearchStateChanged() {
  const bool searching = FController.IsSearching();
  for (QPushButton* button : {FFindNext, FFindAll, FReplace, FReplaceAll}) button->setEnabled(!searching);
  FClose->setText(FController.CloseCaption());
  FClose->setAccessibleName(FClose->text());
  // While a project search runs, only the close button takes input.
  if (searching && !FInputGate) qApp->installEventFilter(this);
  if (!searching && FInputGate) qApp->removeEventFilter(this);
  FInputGate = searching;
}

// Installed on the application, so it sees events of other windows too. Returning true stops an
// event; types that are not listed pass, which keeps painting and timers going during a search.
bool TwinFindAndReplace::eventFilter(QObject* aWatched, QEvent* anEvent) {
  if (!FInputGate) return false;
  switch (anEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
      return aWatched != FClose;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // Escape reaches the window (it clicks the close button), Space and Return the button.
      const int key = static_cast<QKeyEvent*>(anEvent)->key();
      if (aWatched == FClose) return false;
      return !(key == Qt::Key_Escape && (aWatched == this || (aWatched->isWidgetType() && static_cast<QWidget*>(aWatched)->window() == this)));
    }
    default: return false;
  }
}

void TwinFindAndReplace::closeEvent(QCloseEvent* anEvent) {
  // Closing the window while a project search runs aborts it.
  if (FController.IsSearching()) {
    FController.Close();
    // Ignoring the event keeps Qt from hiding the window for this request; the controller can
    // still hide it through CloseWindow.
    anEvent->ignore();
    return;
  }
  TVlxDialogBase::closeEvent(anEvent);
}

}  // namespace vlx::ui
