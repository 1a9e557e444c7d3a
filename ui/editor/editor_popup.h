// The content editor window: a modal rich-text editor of a snippet or a report template's part,
// a thin view over app/editor/editor_popup.h. Two toolbars of the general module's editor actions
// (buttons of actions the list lacks show disabled), the font name and size boxes, the window's own
// "&Nonprinting Characters", the system-variable menu, the editor with its popup menu (spelling
// suggestions, then Cut, Copy and Paste). The caller makes one window per use.
#pragma once

#include <QPointer>
#include <memory>

#include "ui/kit/dialog_base.h"

class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;

namespace vlx::app {
class TVlxAction;
class TVlxActionList;
class TVlxEditorPopup;
class TVlxProjectController;
}  // namespace vlx::app
namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeruEdit;
}
namespace vlx::model {
class TZVStyle;
}
namespace vlx::rtl {
class TStream;
}

namespace vlx::ui {

class VUvazIrovEdit;

class TwinEditorPopup : public TVlxDialogBase {
  Q_OBJECT
 public:
  // anActions: the general module's actions the buttons run (they must outlive the window);
  // aGeneralModule (may be null) gets the insert-hyperlink action's mode.
  TwinEditorPopup(data::TVlxDataSession& aSession, app::TVlxActionList& anActions,
                  app::TVlxProjectController* aGeneralModule, QWidget* aParent = nullptr);
  ~TwinEditorPopup() override;

  // Loads the file (or the stream, which stays the caller's), shows the window modally and returns
  // its modal result: 1 OK (the content written back), 2 Cancel.
  int EditFile(const QString& aDocumentFile, bool isSnippetMode);
  int EditStream(rtl::TStream* aDocumentStream, bool isSnippetMode);
  // The same without the modal loop (tests show the window, then click).
  void PrepareFile(const QString& aDocumentFile, bool isSnippetMode);
  void PrepareStream(rtl::TStream* aDocumentStream, bool isSnippetMode);

  app::TVlxEditorPopup& Controller() const { return *FController; }
  VUvazIrovEdit* EditorWidget() const { return FEditorWidget; }
  QToolBar* FirstRow() const { return FFirstRow; }
  QToolBar* SecondRow() const { return FSecondRow; }
  QComboBox* FontNameBox() const { return FFontName; }
  QComboBox* FontSizeBox() const { return FFontSize; }
  QToolButton* VariableButton() const { return FVariableButton; }
  QAction* NonprintingAction() const { return FNonprinting; }
  // The editor's popup menu for a point of its viewport, as a right click shows it (owned by the
  // window until the next one).
  QMenu* PopupMenuAt(const QPoint& aViewport);

 protected:
  void done(int aResult) override;
  void showEvent(QShowEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* anEvent) override;

 private:
  void BuildToolbars();
  // A button of the named action, or a disabled one captioned aFallback when the list lacks it.
  void AddActionButton(QToolBar& aBar, const char* anActionName, const QString& aFallback);
  void BuildVariableMenu();
  void AfterLoad();
  void UpdateFontBoxes();
  void ApplyFontName(const QString& aName);
  void ApplyFontSize(const QString& aText);
  void UpdateNonprinting();
  void FocusChanged(QWidget* anOld, QWidget* aNow);
  void AddActionItem(QMenu& aMenu, const QString& anActionName);

  app::TVlxActionList& FActions;
  std::unique_ptr<model::TZVStyle> FStyle;
  std::unique_ptr<editing::TCustomZediVeruEdit> FEditor;
  std::unique_ptr<app::TVlxEditorPopup> FController;
  VUvazIrovEdit* FEditorWidget = nullptr;
  QWidget* FViewport = nullptr;
  QToolBar* FFirstRow = nullptr;
  QToolBar* FSecondRow = nullptr;
  QComboBox* FFontName = nullptr;
  QComboBox* FFontSize = nullptr;
  QToolButton* FVariableButton = nullptr;
  QAction* FVariableButtonAction = nullptr;
  QAction* FNonprinting = nullptr;
  QPointer<QMenu> FPopupMenu;
};

}  // namespace vlx::ui
