/*
 * Keeps a filter box and a list in step with a completion model that holds the rows, the current
 * index and the filter text. ShowAutoCompleteFor starts the model from a source and fills the
 * widgets. From then on typed text goes to the model and the list is rebuilt, while keys pressed
 * in either widget pass through one event filter to HandleKey. Accepting hands the model's action
 * to the callback before the window closes.
 */
#include "ui/editor/auto_completion_popup.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vlx::ui {

namespace {

constexpr int kAutoCompletionRowHeight = 25;

}  // namespace

TVlxAutoCompletionPopup::TVlxAutoCompletionPopup(QWidget* aParent) : QWidget(aParent, Qt::Tool) {
  setObjectName(QStringLiteral("winAutoCompletion"));
  resize(420, 320);
  auto* layout = new QVBoxLayout(this);
  FFilterLabel = new QLabel(QStringLiteral("Filter :"), this);
  QFont bold = FFilterLabel->font();
  bold.setBold(true);
  FFilterLabel->setFont(bold);
  layout->addWidget(FFilterLabel);
  FFilter = new QLineEdit(this);
  FFilter->setObjectName(QStringLiteral("edFilter"));
  FFilter->setAccessibleName(QStringLiteral("Filter"));
  FFilterLabel->setBuddy(FFilter);
  layout->addWidget(FFilter);
  FList = new QListWidget(this);
  FList->setObjectName(QStringLiteral("grdItems"));
  FList->setAccessibleName(QStringLiteral("Item list"));
  FList->setUniformItemSizes(true);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setFocusPolicy(Qt::ClickFocus);
  // The selected row keeps the highlight colours while the filter box has the focus.
  QPalette palette = FList->palette();
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  FList->setPalette(palette);
  layout->addWidget(FList, 1);

  // Both widgets are watched because a click can give the list the focus, and its own Up and Down
  // handling would move the row without telling the model.
  FFilter->installEventFilter(this);
  FList->installEventFilter(this);
  connect(FFilter, &QLineEdit::textEdited, this, [this](const QString& aText) {
    FModel.SetFilterText(aText);
    FillList();
  });
  // The model must learn the clicked row first, as AcceptCurrent takes the action from the model
  // and not from the list.
  connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* anItem) {
    FModel.SetCurrent(FList->row(anItem));
    AcceptCurrent();
  });
  setWindowTitle(FModel.Caption());
}

void TVlxAutoCompletionPopup::ShowAutoCompleteFor(QWidget* anEditor, const QString& aWord,
                                                  app::IVlxAutoCompletionSource& aSource, TDone aDone) {
  FDone = std::move(aDone);
  FEditor = anEditor;
  FModel.Start(aSource, aWord);
  setWindowTitle(FModel.Caption());
  {
    const QSignalBlocker quiet(FFilter);
    FFilter->setText(FModel.FilterText());
  }
  FillList();
  // Without an editor the parent's window is used, and with neither the popup stays where it is.
  // An owner centred at (960, 540) puts a 420 by 320 popup at (750, 380).
  if (QWidget* owner = anEditor ? anEditor->window() : parentWidget() ? parentWidget()->window() : nullptr)
    move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
  show();
  raise();
  activateWindow();
  FFilter->setFocus();
  if (FModel.Rows().isEmpty()) FFilter->selectAll();
  else FFilter->setCursorPosition(int(FFilter->text().size()));
}

void TVlxAutoCompletionPopup::FillList() {
  // Clearing and refilling changes the list's current row several times; listeners are kept from
  // seeing those passing states.
  const QSignalBlocker quiet(FList);
  FList->clear();
  for (const app::TVlxAutoCompletionRow& row : FModel.Rows()) {
    auto* item = new QListWidgetItem(row.Caption, FList);
    item->setData(Qt::UserRole, row.Id);
    item->setSizeHint(QSize(0, kAutoCompletionRowHeight));
  }
  // Rows are added in model order, so the model's index is also the list's row.
  FList->setCurrentRow(FModel.Current());
}

void TVlxAutoCompletionPopup::AcceptCurrent() {
  if (FDone)
    if (const auto action = FModel.Accept()) FDone(*action);
  close();
}

// Returns true for a key that is used up here. Other keys go on to the focused widget, so letters
// still reach the filter box. Up and Down leave the switch to copy the model's new index to the
// list, while Escape, Return and Enter return at once because the window is closing.
bool TVlxAutoCompletionPopup::HandleKey(int aKey) {
  switch (aKey) {
    case Qt::Key_Down: FModel.MoveDown(); break;
    case Qt::Key_Up: FModel.MoveUp(); break;
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: AcceptCurrent(); return true;
    default: return false;
  }
  const QSignalBlocker quiet(FList);
  FList->setCurrentRow(FModel.Current());
  return true;
}

bool TVlxAutoCompletionPopup::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress && (aWatched == FFilter || aWatched == FList))
    if (HandleKey(static_cast<QKeyEvent*>(aEvent)->key())) return true;
  return QWidget::eventFilter(aWatched, aEvent);
}

bool TVlxAutoCompletionPopup::event(QEvent* aEvent) {
  // A click elsewhere: gone without inserting anything.
  if (aEvent->type() == QEvent::WindowDeactivate && isVisible()) hide();
  return QWidget::event(aEvent);
}

void TVlxAutoCompletionPopup::closeEvent(QCloseEvent* aEvent) {
  aEvent->accept();
  // The pointer is null when no editor was given or the editor was destroyed in the meantime.
  if (FEditor) {
    FEditor->activateWindow();
    FEditor->setFocus();
  }
}

}  // namespace vlx::ui
