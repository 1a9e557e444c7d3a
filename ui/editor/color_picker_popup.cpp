/*
 * Builds a popup of colour buttons from a colour model and keeps the two in step. The constructor
 * lays out a no-colour button, a grid for each colour group and a button for a colour dialog, then
 * installs Refresh as the model's change handler. Refresh sets icons, captions, check marks and
 * visibility from the model. A choice hides the popup, changes the model and then emits Chosen, so
 * a listener can read the new colour from the model.
 */
#include "ui/editor/color_picker_popup.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "document/model/zvcolors.h"

namespace vlx::ui {

namespace {

using app::TColor;
using app::TVlxColorGroup;

QColor PickerQColor(TColor aColor) {
  const TColor rgb = vlx::model::ColorToRGB(aColor);
  return QColor(vlx::model::GetRValue(rgb), vlx::model::GetGValue(rgb), vlx::model::GetBValue(rgb));
}

constexpr int kNoColorGlyph = 16;

QToolButton* MakePickerButton(QWidget* aParent) {
  auto* button = new QToolButton(aParent);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

}  // namespace

QPixmap ColorSwatchPixmap(TColor aColor, int aSize) {
  QPixmap pixmap(aSize, aSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  if (aColor != vlx::model::clNone) painter.fillRect(0, 0, aSize, aSize, PickerQColor(aColor));
  painter.setPen(QColor(221, 221, 221));
  // A one pixel pen draws one pixel beyond the given width and height, so a 16 pixel swatch needs
  // 15 to keep its right and bottom edges inside.
  painter.drawRect(0, 0, aSize - 1, aSize - 1);
  return pixmap;
}

TVlxColorPickerPopup::TVlxColorPickerPopup(app::TVlxColorPickerModel& aModel, QWidget* aParent)
    : QFrame(aParent, Qt::Popup), FModel(aModel) {
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName(QStringLiteral("Colors"));
  // Swatches grow with the font but are at least 8 pixels wide.
  FGlyphSize = std::max(8, fontMetrics().height());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);

  FNoColor = MakePickerButton(this);
  FNoColor->setCheckable(true);
  FNoColor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FNoColor->setIconSize(QSize(kNoColorGlyph, kNoColorGlyph));
  FNoColor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(FNoColor, &QToolButton::clicked, this, [this] {
    hide();
    FModel.ClickNoColor();
    Q_EMIT Chosen();
  });
  layout->addWidget(FNoColor);

  // The index doubles as the enum value, so the groups must be numbered from 0 without gaps.
  for (int g = 0; g < app::kColorGroupCount; ++g) {
    const auto group = TVlxColorGroup(g);
    const QString header = app::TVlxColorPickerModel::GroupHeader(group);
    // A group without a header leaves its FHeaders entry null, which Refresh checks for.
    if (!header.isEmpty()) {
      auto* label = new QLabel(header, this);
      QFont bold = label->font();
      bold.setBold(true);
      label->setFont(bold);
      label->setAutoFillBackground(true);
      label->setBackgroundRole(QPalette::Button);
      label->setContentsMargins(4, 2, 4, 2);
      FHeaders[g] = label;
      layout->addWidget(label);
    }
    // Each grid sits in a widget of its own so that Refresh can hide the whole group at once.
    auto* box = new QWidget(this);
    FGrids[g] = new QGridLayout(box);
    FGrids[g]->setContentsMargins(2, 0, 2, 0);
    FGrids[g]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FGrids[g]->setHorizontalSpacing(2);
    // The shade rows touch each other.
    FGrids[g]->setVerticalSpacing(group == TVlxColorGroup::Shades ? 0 : 2);
    FGroupBoxes[g] = box;
    layout->addWidget(box);
  }

  FMoreColors = MakePickerButton(this);
  FMoreColors->setText(QStringLiteral("&More Colors..."));
  FMoreColors->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(FMoreColors, &QToolButton::clicked, this, &TVlxColorPickerPopup::RunMoreColors);
  layout->addWidget(FMoreColors);

  // Installed only after the widgets exist, because Refresh writes to them. The handler captures
  // this, which is why the destructor removes it.
  FModel.SetOnChanged([this] {
    Refresh();
    Q_EMIT ModelChanged();
  });
  Refresh();
}

TVlxColorPickerPopup::~TVlxColorPickerPopup() { FModel.SetOnChanged(nullptr); }

QToolButton* TVlxColorPickerPopup::SwatchButton(app::TVlxColorSwatchRef aSwatch) const {
  const auto& buttons = FButtons[int(aSwatch.Group)];
  return aSwatch.Index >= 0 && aSwatch.Index < buttons.size() ? buttons[aSwatch.Index] : nullptr;
}

// Keeps existing buttons and changes only their icon and caption; surplus ones are deleted from
// the end and lacking ones appended. With 3 buttons and 5 swatches, buttons 0 to 2 are updated and
// 3 and 4 are made. A button therefore keeps the index its click handler captured.
void TVlxColorPickerPopup::RebuildGroup(TVlxColorGroup aGroup) {
  const int g = int(aGroup);
  const auto& swatches = FModel.Swatches(aGroup);
  auto& buttons = FButtons[g];
  while (buttons.size() > swatches.size()) delete buttons.takeLast();
  for (int i = 0; i < swatches.size(); ++i) {
    if (i == buttons.size()) {
      QToolButton* button = MakePickerButton(FGroupBoxes[g]);
      button->setCheckable(true);
      button->setIconSize(QSize(FGlyphSize, FGlyphSize));
      // The shade rows touch: a pixel above and below the swatch only.
      button->setFixedSize(FGlyphSize + 6, aGroup == TVlxColorGroup::Shades ? FGlyphSize + 2 : FGlyphSize + 6);
      // The group and index are captured rather than the colour, so the button stays right when
      // its swatch is recoloured later.
      connect(button, &QToolButton::clicked, this, [this, aGroup, i] {
        hide();
        FModel.ClickSwatch({aGroup, i});
        Q_EMIT Chosen();
      });
      FGrids[g]->addWidget(button, i / app::kColorPickerColumns, i % app::kColorPickerColumns);
      buttons.append(button);
    }
    QToolButton* button = buttons[i];
    button->setIcon(QIcon(ColorSwatchPixmap(swatches[i].Color, FGlyphSize)));
    button->setAccessibleName(swatches[i].Caption);
    button->setToolTip(swatches[i].Caption);
  }
}

void TVlxColorPickerPopup::Refresh() {
  FNoColor->setText(FModel.NoColorCaption());
  FNoColor->setIcon(
      QIcon(ColorSwatchPixmap(FModel.ClNoneIsBlack() ? vlx::model::clBlack : vlx::model::clNone, kNoColorGlyph)));
  FNoColor->setChecked(FModel.NoColorDown());
  for (int g = 0; g < app::kColorGroupCount; ++g) {
    const auto group = TVlxColorGroup(g);
    // Comes before the check marks, which need one button for each current swatch.
    RebuildGroup(group);
    const bool visible = FModel.GroupVisible(group);
    if (FHeaders[g]) FHeaders[g]->setVisible(visible);
    FGroupBoxes[g]->setVisible(visible);
    for (int i = 0; i < FButtons[g].size(); ++i)
      FButtons[g][i]->setChecked(FModel.Selected() == app::TVlxColorSwatchRef{group, i});
  }
  adjustSize();
}

void TVlxColorPickerPopup::PopupAt(const QPoint& aGlobal) {
  adjustSize();
  QPoint at = aGlobal;
  if (const QScreen* screen = QGuiApplication::screenAt(aGlobal)) {
    const QRect room = screen->availableGeometry();
    // On a screen spanning 0 to 1919, a popup 200 wide asked for x 1800 is moved to 1719. The left
    // and top limits are applied last, so a popup larger than the screen keeps its top left corner
    // visible.
    at.setX(std::max(room.left(), std::min(at.x(), room.right() - width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - height())));
  }
  move(at);
  show();
}

// A dialog set from outside replaces the built-in one. clNone has no RGB value to start from, so
// the built-in dialog opens at white for it.
std::optional<TColor> TVlxColorPickerPopup::RunColorDialog(TColor anInitial) {
  if (FColorDialog) return FColorDialog(anInitial);
  QColorDialog dialog(anInitial == vlx::model::clNone ? QColor(Qt::white) : PickerQColor(anInitial), parentWidget());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QColor chosen = dialog.selectedColor();
  return vlx::model::RGB(chosen.red(), chosen.green(), chosen.blue());
}

void TVlxColorPickerPopup::RunMoreColors() {
  // A popup window holds the mouse and keyboard, so it has to go before a modal dialog runs. After
  // a cancel the model is untouched and Chosen is not emitted.
  hide();
  if (const std::optional<TColor> chosen = RunColorDialog(FModel.Color())) {
    FModel.AddCustomColor(*chosen);
    Q_EMIT Chosen();
  }
}

}  // namespace vlx::ui
