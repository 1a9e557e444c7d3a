// The ribbon's formatting controls (app/editor/format_controls.h decides): the font name and size
// boxes of "Font", the style gallery of "Styles", the table-size gallery of "Insert", the picture
// boxes of the contextual "Format" tab and the editor's context menu. They act on the editor widget
// that last had the focus and follow its caret while the event loop is idle: the boxes show the
// caret's font, the gallery its style template, the "Picture Tools" tab shows while the caret is on
// a picture, filled from it.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

#include "app/editor/format_controls.h"
#include "ui/kit/dialog_base.h"
#include "ui/ribbon/ribbon.h"

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vlx::editing {
class TVlxEditor;
}
namespace vlx::import {
class TVlxSpellChecker;
}
namespace vlx::model {
class TZVStyle;
}

namespace vlx::ui {

class VUvazIrovEdit;

// The 10 x 8 cells of the table gallery: hovering a cell selects the rectangle from the top left
// one to it, a click picks it.
class TVlxTableGallery : public QWidget {
  Q_OBJECT
 public:
  explicit TVlxTableGallery(QWidget* aParent = nullptr);
  // -1: nothing selected.
  void SetHotItem(int anItem);
  int HotItem() const { return FHot; }
  bool IsItemSelected(int anItem) const { return app::TableGalleryItemSelected(anItem, FHot); }
  QRect ItemRect(int anItem) const;
  QSize sizeHint() const override;

 Q_SIGNALS:
  void Picked(int anItem);

 protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;

 private:
  int ItemAt(const QPoint& aPos) const;
  int FHot = -1;
};

// The style gallery: a row of the templates' samples with their names, and a drop-down button
// showing all of them in at least two columns.
class TVlxStyleGallery : public QFrame {
  Q_OBJECT
 public:
  explicit TVlxStyleGallery(QWidget* aParent = nullptr);
  // Rebuilt only when the items changed.
  void SetItems(const QList<app::TVlxStyleGalleryItem>& anItems);
  const QList<app::TVlxStyleGalleryItem>& Items() const { return FItems; }
  // Selects the item of the template (none for -1), telling nothing.
  void SelectStyleTemplateWithId(int anId);
  QListWidget* List() const { return FList; }
  QToolButton* DropDownButton() const { return FDropDown; }
  // The columns the row shows.
  int ShownColumns() const;
  // The drop-down's list while it shows, else nullptr.
  QListWidget* DropDownList() const { return FPopupList; }

 Q_SIGNALS:
  void Clicked(int aStyleTemplateId);

 private:
  void ShowDropDown();
  QListWidget* FList = nullptr;
  QToolButton* FDropDown = nullptr;
  QListWidget* FPopupList = nullptr;
  QList<app::TVlxStyleGalleryItem> FItems;
};

// The styles dialog on a sheet's templates: each one's "Show in the style gallery" box and its font
// ("Font..." over the font dialog); OK applies the edits to the sheet, Cancel leaves it.
class TwinStyles : public TVlxDialogBase {
  Q_OBJECT
 public:
  TwinStyles(vlx::model::TZVStyle& aStyle, app::IVlxEditorDialogs& aDialogs, QWidget* aParent = nullptr);
  QListWidget* List() const { return FList; }
  QPushButton* FontButton() const { return FFont; }
  // The edits applied to the sheet; true when one changed it.
  bool Apply();

 private:
  vlx::model::TZVStyle& FStyle;
  app::IVlxEditorDialogs& FDialogs;
  QList<app::TVlxStyleTemplateEntry> FEntries;
  QListWidget* FList = nullptr;
  QPushButton* FFont = nullptr;
};

// Where the controls find their editor and services. Without one: the window's last editor
// (WindowLastEditor), the editor's own style sheet, the run's editor helper, no spell checker, the
// system beep, actions run by Execute with failures logged.
struct TVlxFormatControlsSources {
  std::function<VUvazIrovEdit*()> Editor;
  // The sheet whose quick-access templates the style gallery lists (the project's).
  std::function<model::TZVStyle*()> Styles;
  std::function<editing::TVlxEditor*()> Helper;
  // The dictionaries' spell checker: suggestions, the user dictionary and the ignore list.
  std::function<import::TVlxSpellChecker*()> SpellChecker;
  std::function<void()> Beep;
  TVlxActionRunner Runner;
  // The styles dialog's run (a test's answers); without one the dialog shows.
  std::function<void(TwinStyles& aDialog)> RunStylesDialog;
};

class TVlxFormatControlsHost : public QObject {
  Q_OBJECT
 public:
  TVlxFormatControlsHost(TVlxRibbon& aRibbon, TVlxFormatControlsSources aSources);
  ~TVlxFormatControlsHost() override;

  app::TVlxFormatControls& Controls() { return FControls; }
  // Changed at any time (a test's editor helper).
  TVlxFormatControlsSources& Sources() { return FSources; }
  // Brings the controls in step with the editor's caret (the idle pass does it).
  void Sync();
  // The editor's context menu for a viewport point of aEditor: spelling suggestions for a
  // misspelled word there, the editor's dialogs, then the window's entries. The caller owns it.
  QMenu* BuildEditorContextMenu(VUvazIrovEdit& aEditor, const QPoint& aViewport);

  QFontComboBox* FontName() const { return FFontName; }
  QComboBox* FontSize() const { return FFontSize; }
  TVlxStyleGallery* StyleGallery() const { return FStyles; }
  QToolButton* TableButton() const { return FTableButton; }
  QToolButton* StylesDialogButton() const { return FStylesDialog; }
  // The styles dialog on the project's templates, over a temporary editor.
  void ShowStylesDialog();
  TVlxTableGallery* TableGallery() const { return FTable; }
  QSpinBox* PictureWidth() const { return FWidth; }
  QSpinBox* PictureHeight() const { return FHeight; }
  QLineEdit* PictureAltText() const { return FAltText; }
  QSpinBox* PicturePadding() const { return FPadding; }
  QSpinBox* PictureMarginsLeftRight() const { return FMarginsLeftRight; }
  QSpinBox* PictureMarginsTopBottom() const { return FMarginsTopBottom; }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  VUvazIrovEdit* EditorWidget() const;
  void FocusEditor();
  void ApplyFontName();
  void ApplyFontSize();
  void FillPicture(const app::TVlxPictureInfo& anInfo, bool aSizeOnly);
  void RefillPictureSize();
  bool ConstrainProportions() const;
  void RunAction(app::TVlxAction& anAction);

  TVlxRibbon& FRibbon;
  TVlxFormatControlsSources FSources;
  app::TVlxFormatControls FControls;
  QFontComboBox* FFontName = nullptr;
  QComboBox* FFontSize = nullptr;
  TVlxStyleGallery* FStyles = nullptr;
  QToolButton* FStylesDialog = nullptr;
  QToolButton* FTableButton = nullptr;
  QMenu* FTableMenu = nullptr;
  TVlxTableGallery* FTable = nullptr;
  QSpinBox* FWidth = nullptr;
  QSpinBox* FHeight = nullptr;
  QLineEdit* FAltText = nullptr;
  QSpinBox* FPadding = nullptr;
  QSpinBox* FMarginsLeftRight = nullptr;
  QSpinBox* FMarginsTopBottom = nullptr;
  bool FUpdatingFontCombo = false;
  bool FFontNamePending = false, FFontSizePending = false;
  bool FUpdatingPictureTools = false;
  bool FInPicture = false;
  bool FSyncing = false;
  const vlx::model::TZVStyle* FGallerySheet = nullptr;
  int FGalleryCount = -1;
  QElapsedTimer FGalleryRead;
};

// The name of the proportion toggle of the picture size boxes.
inline QString ConstrainProportionsActionName() { return QStringLiteral("actnPictureConstrainProportions"); }

// Puts the controls into the ribbon's groups (the proportion toggle into its action list when it
// has none) and follows the editor from then on; the host is a child of the ribbon.
TVlxFormatControlsHost* AttachFormatControls(TVlxRibbon& aRibbon, TVlxFormatControlsSources aSources = {});

}  // namespace vlx::ui
