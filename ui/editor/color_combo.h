// The colour box of the editor's dialogs: a combo box showing the current colour's swatch and
// caption whose drop-down is the colour picker popup.
#pragma once

#include <QComboBox>
#include <memory>

#include "app/editor/color_picker_model.h"
#include "ui/editor/color_picker_popup.h"

namespace vlx::ui {

class TVlxColorCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit TVlxColorCombo(QWidget* aParent = nullptr);
  ~TVlxColorCombo() override;

  app::TColor Color() const { return FModel.Color(); }
  // Shows the colour; ColorChanged fires when it differs from the current one.
  void SetColor(app::TColor aColor) { FModel.SetColor(aColor); }
  void SetClNoneIsBlack(bool aValue) { FModel.SetClNoneIsBlack(aValue); }
  void SetColorDialog(TVlxColorPickerPopup::TColorDialog aDialog) { FPopup->SetColorDialog(std::move(aDialog)); }

  app::TVlxColorPickerModel& Model() { return FModel; }
  TVlxColorPickerPopup& Popup() const { return *FPopup; }

  // The picker under the box instead of a list.
  void showPopup() override;
  void hidePopup() override;

 Q_SIGNALS:
  void ColorChanged(vlx::app::TColor aColor);

 private:
  void ShowColor();

  app::TVlxColorPickerModel FModel;
  std::unique_ptr<TVlxColorPickerPopup> FPopup;
};

}  // namespace vlx::ui
