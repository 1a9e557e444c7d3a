// The auto-completion window over app::TVlxAutoCompletionModel: a "Filter :" box above the list
// of captions. Down and Up move with wrap, Enter or a click accepts (the callback gets the
// action), Escape closes; closing hides the window and gives the focus back to the editor that
// asked, losing activation hides it without calling the callback. Made once and reused.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/editor/auto_completion.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace vlx::ui {

class TVlxAutoCompletionPopup : public QWidget {
  Q_OBJECT
 public:
  using TDone = std::function<void(const app::TVlxAutoCompletionAction&)>;

  explicit TVlxAutoCompletionPopup(QWidget* aParent = nullptr);

  // Fills the list for aWord from aSource (read now, not kept), shows the window centred on the
  // editor's window and focuses the filter box: the whole text selected when no row passes, else
  // the cursor at its end. aDone may be empty; anEditor is not owned.
  void ShowAutoCompleteFor(QWidget* anEditor, const QString& aWord, app::IVlxAutoCompletionSource& aSource,
                           TDone aDone);

  const app::TVlxAutoCompletionModel& Model() const { return FModel; }
  QLineEdit* FilterBox() const { return FFilter; }
  QListWidget* List() const { return FList; }

  // The current row's action to the callback, then close.
  void AcceptCurrent();

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  bool event(QEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  void FillList();
  bool HandleKey(int aKey);

  app::TVlxAutoCompletionModel FModel;
  TDone FDone;
  QPointer<QWidget> FEditor;
  QLabel* FFilterLabel = nullptr;
  QLineEdit* FFilter = nullptr;
  QListWidget* FList = nullptr;
};

}  // namespace vlx::ui
