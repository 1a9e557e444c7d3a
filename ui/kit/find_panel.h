// The find panel of a grid or a tree: a search box above the view, shown on demand (Ctrl+F in
// the view, or SetPanelVisible), with clear and close buttons. The text typed is applied 500 ms
// after the last change: rows in which no cell holds it are hidden (a tree keeps the rows above a
// row it shows). The search syntax: words and quoted phrases, each to be found (case-insensitive)
// in one of the row's cells; a leading "-" asks that it be found in none. Main thread only.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractItemView;
class QLineEdit;
class QTimer;

namespace vlx::ui {

// Whether a row of these cell texts matches the find text (an empty text matches every row).
bool FindPanelMatches(const QStringList& aCells, const QString& aFindText);

class TVlxFindPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int ApplyDelayMs = 500;

  // Attaches a panel to aView (a QTableView or a QTreeView; the panel is its child, found by
  // Of). Hidden at first.
  explicit TVlxFindPanel(QAbstractItemView& aView);
  // The panel of a view, or null.
  static TVlxFindPanel* Of(const QAbstractItemView& aView);

  void SetPanelVisible(bool isVisible);
  bool IsPanelVisible() const { return FVisible; }
  QLineEdit* FindBox() const { return FBox; }
  // Applies the text at once (the delay's end).
  void ApplyFilter();

  // Called after each change of the panel's visibility.
  std::function<void(bool isVisible)> OnVisibilityChanged;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  void Place();
  bool FilterRows(const QModelIndex& aParent, const QString& aText);

  QAbstractItemView& FView;
  QLineEdit* FBox = nullptr;
  QTimer* FDelay = nullptr;
  bool FVisible = false;
};

}  // namespace vlx::ui
