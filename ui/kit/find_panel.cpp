/*
 * Attaches a search box to a table or tree view and hides the rows that do not match its text.
 * Typing restarts a single-shot timer whose end calls ApplyFilter, which parses the text and walks
 * the model from the view's root index. Only the view's hidden rows change, not the model. Closing
 * the panel clears the text and filters once more, which shows the rows again.
 */
#include "ui/kit/find_panel.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace vlx::ui {

namespace {

struct TTerm {
  QString Text;
  bool Excluded = false;
};

// Splits the text into terms: red "dark blue" -old gives red, dark blue and, excluded, old. An
// unclosed quote runs to the end of the text, and an empty pair of quotes adds no term.
std::vector<TTerm> ParseFindText(const QString& aText) {
  std::vector<TTerm> terms;
  qsizetype i = 0;
  while (i < aText.size()) {
    while (i < aText.size() && aText[i].isSpace()) ++i;
    if (i >= aText.size()) break;
    TTerm term;
    // A dash at the end or before a space is an ordinary word, so a lone dash can be searched for.
    if (aText[i] == u'-' && i + 1 < aText.size() && !aText[i + 1].isSpace()) {
      term.Excluded = true;
      ++i;
    }
    if (aText[i] == u'"') {
      const qsizetype end = aText.indexOf(u'"', i + 1);
      term.Text = aText.mid(i + 1, end < 0 ? -1 : end - i - 1);
      i = end < 0 ? aText.size() : end + 1;
    } else {
      const qsizetype start = i;
      while (i < aText.size() && !aText[i].isSpace()) ++i;
      term.Text = aText.mid(start, i - start);
    }
    if (!term.Text.isEmpty()) terms.push_back(term);
  }
  return terms;
}

}  // namespace

bool FindPanelMatches(const QStringList& aCells, const QString& aFindText) {
  for (const TTerm& term : ParseFindText(aFindText)) {
    bool found = false;
    for (const QString& cell : aCells) found = found || cell.contains(term.Text, Qt::CaseInsensitive);
    // Fails in both directions: a plain term that was not found (false, false) and an excluded one
    // that was (true, true).
    if (found == term.Excluded) return false;
  }
  return true;
}

TVlxFindPanel::TVlxFindPanel(QAbstractItemView& aView) : QWidget(nullptr), FView(aView) {
  // Of() looks the panel up by this name, so the view needs its object name before the panel is
  // made and must keep it.
  setObjectName(aView.objectName() + QStringLiteral("FindPanel"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  FBox = new QLineEdit(this);
  FBox->setObjectName(QStringLiteral("edtFind"));
  FBox->setPlaceholderText(QStringLiteral("Enter text to search..."));
  FBox->setAccessibleName(QStringLiteral("Find"));
  FBox->setClearButtonEnabled(true);
  row->addWidget(FBox, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("btnFindClose"));
  close->setText(QStringLiteral("Close"));
  close->setAccessibleName(QStringLiteral("Close"));
  close->setAutoRaise(true);
  row->addWidget(close);
  FDelay = new QTimer(this);
  FDelay->setSingleShot(true);
  FDelay->setInterval(ApplyDelayMs);
  connect(FDelay, &QTimer::timeout, this, &TVlxFindPanel::ApplyFilter);
  connect(FBox, &QLineEdit::textChanged, FDelay, qOverload<>(&QTimer::start));
  connect(close, &QToolButton::clicked, this, [this] { SetPanelVisible(false); });
  FBox->installEventFilter(this);
  FView.installEventFilter(this);
  Place();
  // An explicit hide() keeps the panel from appearing when Qt shows its parent.
  hide();
}

void TVlxFindPanel::Place() {
  QWidget* parent = FView.parentWidget();
  // Above the view in its parent's layout; a dock panel's view gets a holder with that layout.
  if (auto* dock = qobject_cast<QDockWidget*>(parent); dock && dock->widget() == &FView) {
    auto* holder = new QWidget(dock);
    holder->setObjectName(FView.objectName() + QStringLiteral("Holder"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(this);
    column->addWidget(&FView);
    holder->setFocusProxy(&FView);
    dock->setWidget(holder);
    return;
  }
  if (auto* box = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr) {
    const int at = box->indexOf(&FView);
    if (at >= 0) {
      box->insertWidget(at, this);
      return;
    }
  }
  // No box layout holds the view directly: the panel becomes its child and covers its top edge,
  // placed by SetPanelVisible and again when the view is resized.
  setParent(&FView);
}

TVlxFindPanel* TVlxFindPanel::Of(const QAbstractItemView& aView) {
  QWidget* scope = aView.parentWidget() ? aView.parentWidget() : const_cast<QAbstractItemView*>(&aView);
  return scope->findChild<TVlxFindPanel*>(aView.objectName() + QStringLiteral("FindPanel"));
}

void TVlxFindPanel::SetPanelVisible(bool isVisible) {
  if (isVisible == FVisible) return;
  FVisible = isVisible;
  setVisible(isVisible);
  if (isVisible) {
    if (parentWidget() == &FView) setGeometry(0, 0, FView.width(), sizeHint().height());
    FBox->setFocus();
  } else {
    // Closing the panel shows every row again.
    FDelay->stop();
    // Clearing a filled box restarts the timer through textChanged; ApplyFilter stops it again and
    // filters with the empty text, which matches each row.
    FBox->clear();
    ApplyFilter();
    FView.setFocus();
  }
  if (OnVisibilityChanged) OnVisibilityChanged(isVisible);
}

void TVlxFindPanel::ApplyFilter() {
  FDelay->stop();
  if (FView.model()) FilterRows(FView.rootIndex(), FBox->text());
}

// Returns whether a row under aParent is shown, which keeps the parent row visible. With Apple
// below Fruit, the text apple keeps both, while fruit keeps Fruit and hides Apple.
bool TVlxFindPanel::FilterRows(const QModelIndex& aParent, const QString& aText) {
  QAbstractItemModel* model = FView.model();
  auto* tree = qobject_cast<QTreeView*>(&FView);
  auto* table = qobject_cast<QTableView*>(&FView);
  bool any = false;
  for (int row = 0; row < model->rowCount(aParent); ++row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(aParent); ++column)
      cells << model->index(row, column, aParent).data(Qt::DisplayRole).toString();
    bool shown = FindPanelMatches(cells, aText);
    // A tree row stays when a row below it is shown (every level is walked).
    if (tree && FilterRows(model->index(row, 0, aParent), aText)) shown = true;
    if (tree) tree->setRowHidden(row, aParent, !shown);
    if (table) table->setRowHidden(row, !shown);
    any = any || shown;
  }
  return any;
}

// Returning true consumes the key: Escape in the box closes the panel and does not reach an
// enclosing dialog, where it would click Cancel.
bool TVlxFindPanel::eventFilter(QObject* aWatched, QEvent* anEvent) {
  if (anEvent->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(anEvent);
    if (aWatched == &FView && key->matches(QKeySequence::Find)) {
      SetPanelVisible(true);
      return true;
    }
    if (aWatched == FBox && key->key() == Qt::Key_Escape) {
      SetPanelVisible(false);
      return true;
    }
  }
  if (aWatched == &FView && anEvent->type() == QEvent::Resize && FVisible && parentWidget() == &FView)
    setGeometry(0, 0, FView.width(), sizeHint().height());
  return QWidget::eventFilter(aWatched, anEvent);
}

}  // namespace vlx::ui
