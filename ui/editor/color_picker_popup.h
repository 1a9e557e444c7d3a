// The colour picker popup over app::TVlxColorPickerModel: the no-colour button, the theme colours
// with their shades, the standard and custom colours as swatch buttons (accessible name: the
// swatch's caption) and "&More Colors..." for a colour dialog. A click chooses through the model
// and closes the popup.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QVector>
#include <functional>
#include <optional>

#include "app/editor/color_picker_model.h"

class QGridLayout;
class QLabel;
class QToolButton;

namespace vlx::ui {

// A square swatch of aSize pixels framed in RGB (221, 221, 221), filled with the colour (system
// colours resolved); for clNone the inside stays transparent.
QPixmap ColorSwatchPixmap(app::TColor aColor, int aSize);

class TVlxColorPickerPopup : public QFrame {
  Q_OBJECT
 public:
  // The colour dialog "&More Colors..." runs: the colour chosen, nullopt when cancelled.
  using TColorDialog = std::function<std::optional<app::TColor>(app::TColor anInitial)>;

  // The model must outlive the popup; the popup takes the model's change handler (SetOnChanged)
  // and gives it back when destroyed.
  explicit TVlxColorPickerPopup(app::TVlxColorPickerModel& aModel, QWidget* aParent = nullptr);
  ~TVlxColorPickerPopup() override;

  app::TVlxColorPickerModel& Model() const { return FModel; }
  // Empty (the default): a temporary QColorDialog, started at the current colour.
  void SetColorDialog(TColorDialog aDialog) { FColorDialog = std::move(aDialog); }

  // Shows the popup with its top left corner at aGlobal, kept on the screen.
  void PopupAt(const QPoint& aGlobal);

  QToolButton* NoColorButton() const { return FNoColor; }
  QToolButton* MoreColorsButton() const { return FMoreColors; }
  // The button of a swatch; nullptr outside the group.
  QToolButton* SwatchButton(app::TVlxColorSwatchRef aSwatch) const;
  QLabel* GroupHeaderLabel(app::TVlxColorGroup aGroup) const { return FHeaders[int(aGroup)]; }

  // "&More Colors...": the dialog at the current colour; its colour, when one is chosen, becomes a
  // custom colour and the current one.
  void RunMoreColors();

 Q_SIGNALS:
  // After a swatch or the no-colour button was clicked (the popup is closed by then).
  void Chosen();
  // After the model changed what the popup shows (swatches, selection, the no-colour choice).
  void ModelChanged();

 private:
  void Refresh();
  void RebuildGroup(app::TVlxColorGroup aGroup);
  std::optional<app::TColor> RunColorDialog(app::TColor anInitial);

  app::TVlxColorPickerModel& FModel;
  TColorDialog FColorDialog;
  int FGlyphSize = 16;
  QToolButton* FNoColor = nullptr;
  QToolButton* FMoreColors = nullptr;
  QLabel* FHeaders[app::kColorGroupCount] = {};
  QWidget* FGroupBoxes[app::kColorGroupCount] = {};
  QGridLayout* FGrids[app::kColorGroupCount] = {};
  QVector<QToolButton*> FButtons[app::kColorGroupCount];
};

}  // namespace vlx::ui
