/*
 * Shows one colour as the single item of a combo box and opens a picker popup where the list would
 * be. The combo and the popup share one model, so a choice made in the popup returns through the
 * model's colour handler, which redraws the item and emits ColorChanged.
 */
#include "ui/editor/color_combo.h"

namespace vlx::ui {

TVlxColorCombo::TVlxColorCombo(QWidget* aParent) : QComboBox(aParent) {
  setIconSize(QSize(16, 16));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  addItem(QString());
  FPopup = std::make_unique<TVlxColorPickerPopup>(FModel, this);
  FModel.SetOnColorChanged([this](app::TColor aColor) {
    ShowColor();
    Q_EMIT ColorChanged(aColor);
  });
  // The caption of no colour follows ClNoneIsBlack.
  connect(FPopup.get(), &TVlxColorPickerPopup::ModelChanged, this, &TVlxColorCombo::ShowColor);
  ShowColor();
}

TVlxColorCombo::~TVlxColorCombo() {
  // The handler captures this, so it goes first. The popup's destructor still calls the model and
  // must run while FModel exists.
  FModel.SetOnColorChanged(nullptr);
  FPopup.reset();
}

void TVlxColorCombo::showPopup() { FPopup->PopupAt(mapToGlobal(QPoint(0, height()))); }

void TVlxColorCombo::hidePopup() { FPopup->hide(); }

void TVlxColorCombo::ShowColor() {
  const app::TColor color = FModel.Color();
  const bool none = color == vlx::model::clNone;
  setItemIcon(0, QIcon(ColorSwatchPixmap(none && FModel.ClNoneIsBlack() ? vlx::model::clBlack : color, 16)));
  QString caption = none ? FModel.NoColorCaption() : app::ColorCaption(color);
  // The box's text is no shortcut of its own.
  setItemText(0, caption.remove(u'&'));
}

}  // namespace vlx::ui
