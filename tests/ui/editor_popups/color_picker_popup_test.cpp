// The colour picker popup and the dialogs' colour box offscreen: clicks in, the model's colour,
// the swatches' accessible names and the pictures out.
#include "ui/editor/color_picker_popup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "document/model/zvcolors.h"
#include "ui/editor/color_combo.h"

namespace {

using vlx::app::TColor;
using vlx::app::TVlxColorGroup;
using vlx::app::TVlxColorPickerModel;
using vlx::model::clNone;
using vlx::model::RGB;
using vlx::ui::TVlxColorCombo;
using vlx::ui::TVlxColorPickerPopup;

// Without the variable this returns at once, so an ordinary run writes no files. The result of
// save is not checked, so a picture that cannot be written does not fail the test.
void SaveShot(QWidget* aWidget, const QString& aName) {
  const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
}

// ASSERT_NE needs a void function and returns only from this helper: after a null button the
// failure is recorded, but the calling test runs on.
void Click(QToolButton* aButton) {
  ASSERT_NE(aButton, nullptr);
  QTest::mouseClick(aButton, Qt::LeftButton, {}, aButton->rect().center());
}

TEST(ColorPickerPopup, SwatchesAreNamedByTheirCaptionsAndAClickChoosesAndCloses) {
  TVlxColorPickerModel model;
  TVlxColorPickerPopup popup(model);
  // A colour with a known name is captioned by it, others by hex digits in the order blue, green,
  // red: (162, 51, 51) is 33, 33, A2 and so reads $3333A2. The shades lie ten to a row, so index
  // 40 is the first swatch of the fifth row.
  const struct {
    TVlxColorGroup Group;
    int Index;
    const char* Name;
  } named[] = {
      {TVlxColorGroup::Theme, 0, "window"},    {TVlxColorGroup::Theme, 3, "darkred"},
      {TVlxColorGroup::Theme, 2, "$D2B48C"},   {TVlxColorGroup::Shades, 3, "$3333A2"},  // (162, 51, 51)
      {TVlxColorGroup::Shades, 40, "$191919"},  // white's fifth row, (25, 25, 25)
      {TVlxColorGroup::Standard, 1, "red"},
  };
  for (const auto& n : named) {
    QToolButton* button = popup.SwatchButton({n.Group, n.Index});
    ASSERT_NE(button, nullptr) << n.Name;
    EXPECT_EQ(button->accessibleName(), QString::fromLatin1(n.Name));
  }
  // Five rows of ten shades end at index 49, so 50 is the first index past the group and gives
  // null instead of a button.
  EXPECT_EQ(popup.SwatchButton({TVlxColorGroup::Shades, 50}), nullptr);
  EXPECT_EQ(popup.GroupHeaderLabel(TVlxColorGroup::Theme)->text(), QStringLiteral("Theme Colors"));
  EXPECT_EQ(popup.GroupHeaderLabel(TVlxColorGroup::Standard)->text(), QStringLiteral("Standard Colors"));
  EXPECT_EQ(popup.MoreColorsButton()->text(), QStringLiteral("&More Colors..."));
  EXPECT_EQ(popup.NoColorButton()->text(), QStringLiteral("&Transparent"));
  // The model was given no colour, so the popup starts with the no-colour button checked.
  EXPECT_TRUE(popup.NoColorButton()->isChecked());

  QSignalSpy chosen(&popup, &TVlxColorPickerPopup::Chosen);
  // isVisible is true only when the parents are shown too, so the header checks below have to wait
  // until the popup is on screen. The custom group is still empty, and its header stays hidden.
  popup.PopupAt(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
  EXPECT_TRUE(popup.GroupHeaderLabel(TVlxColorGroup::Theme)->isVisible());
  EXPECT_FALSE(popup.GroupHeaderLabel(TVlxColorGroup::Custom)->isVisible());
  SaveShot(&popup, QStringLiteral("color-picker"));
  // One click has to do four things: close the popup, emit Chosen once, set the model's colour and
  // move the check mark from the no-colour button to the swatch.
  Click(popup.SwatchButton({TVlxColorGroup::Shades, 3}));
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_EQ(model.Color(), RGB(162, 51, 51));
  EXPECT_TRUE(popup.SwatchButton({TVlxColorGroup::Shades, 3})->isChecked());
  EXPECT_FALSE(popup.NoColorButton()->isChecked());

  // The first choice closed the popup, so it is opened again. Choosing no colour counts as a
  // choice like any other, which brings the signal count to 2.
  popup.PopupAt(QPoint(10, 10));
  Click(popup.NoColorButton());
  EXPECT_EQ(model.Color(), clNone);
  EXPECT_FALSE(popup.SwatchButton({TVlxColorGroup::Shades, 3})->isChecked());
  EXPECT_TRUE(popup.NoColorButton()->isChecked());
  EXPECT_EQ(chosen.count(), 2);
}

TEST(ColorPickerPopup, MoreColorsAddsTheDialogsColourAsACustomSwatch) {
  TVlxColorPickerModel model;
  model.SetColor(RGB(10, 20, 30));
  TVlxColorPickerPopup popup(model);
  QList<TColor> asked;
  // Captured by reference, so assigning it later changes what the same callback returns. While it
  // is empty the callback acts as a cancelled dialog.
  std::optional<TColor> answer;
  popup.SetColorDialog([&](TColor anInitial) {
    asked << anInitial;
    return answer;
  });
  popup.PopupAt(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));

  Click(popup.MoreColorsButton());  // cancelled
  // The callback ran exactly once and was given the model's current colour as its start.
  // Cancelling leaves that colour alone and adds no custom swatch.
  EXPECT_EQ(asked, QList<TColor>{RGB(10, 20, 30)});
  EXPECT_EQ(model.Color(), RGB(10, 20, 30));
  EXPECT_FALSE(model.GroupVisible(TVlxColorGroup::Custom));

  answer = RGB(1, 2, 3);
  popup.PopupAt(QPoint(10, 10));
  Click(popup.MoreColorsButton());
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(model.Color(), RGB(1, 2, 3));
  // The custom group had no swatch before this choice, so its button can be fetched only now.
  QToolButton* custom = popup.SwatchButton({TVlxColorGroup::Custom, 0});
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->accessibleName(), QStringLiteral("$030201"));
  EXPECT_TRUE(custom->isChecked());
  popup.PopupAt(QPoint(10, 10));
  EXPECT_TRUE(popup.GroupHeaderLabel(TVlxColorGroup::Custom)->isVisible());
  EXPECT_EQ(popup.GroupHeaderLabel(TVlxColorGroup::Custom)->text(), QStringLiteral("Custom Colors"));
  SaveShot(&popup, QStringLiteral("color-picker-custom"));
  popup.hide();
}

TEST(ColorPickerPopup, WithoutADialogOfItsOwnQtsColourDialogStartsAtTheColour) {
  TVlxColorPickerModel model;
  model.SetColor(vlx::model::clWindowText);
  TVlxColorPickerPopup popup(model);
  QColor started;
  // Queued before RunMoreColors because that call blocks until the dialog closes. The timer fires
  // inside the dialog's own event loop, where the dialog is the active modal widget and can be
  // read, changed and accepted.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    started = dialog->currentColor();
    dialog->setCurrentColor(QColor(1, 2, 3));
    dialog->accept();
  });
  popup.RunMoreColors();
  // A default QColor is invalid and differs from black, so this also fails if the timer's code
  // never reached the dialog.
  EXPECT_EQ(started, QColor(0, 0, 0));  // the system colour resolved
  EXPECT_EQ(model.Color(), RGB(1, 2, 3));
  EXPECT_EQ(model.Swatches(TVlxColorGroup::Custom).size(), 1);
}

TEST(ColorPickerPopup, SwatchPictureIsFramedAndEmptyForNoColour) {
  const QImage red = vlx::ui::ColorSwatchPixmap(RGB(255, 0, 0), 12).toImage();
  ASSERT_EQ(red.size(), QSize(12, 12));
  // Opposite corners show the frame's grey, and (6, 6) lies well inside it and shows the fill.
  EXPECT_EQ(red.pixelColor(0, 0), QColor(221, 221, 221));
  EXPECT_EQ(red.pixelColor(11, 11), QColor(221, 221, 221));
  EXPECT_EQ(red.pixelColor(6, 6), QColor(255, 0, 0));
  // A system colour is not a plain RGB value and has to be resolved before it is painted, here to
  // white.
  const QImage system = vlx::ui::ColorSwatchPixmap(vlx::model::clWindow, 12).toImage();
  EXPECT_EQ(system.pixelColor(6, 6), QColor(255, 255, 255));
  const QImage none = vlx::ui::ColorSwatchPixmap(clNone, 12).toImage();
  // With no colour the frame is drawn just the same, but the inside stays fully transparent.
  EXPECT_EQ(none.pixelColor(0, 0), QColor(221, 221, 221));
  EXPECT_EQ(none.pixelColor(6, 6).alpha(), 0);
}

TEST(ColorCombo, ShowsTheColourAndTellsTheChoiceOnce) {
  QWidget dialog;
  auto* combo = new TVlxColorCombo(&dialog);
  combo->setGeometry(10, 10, 160, 26);
  dialog.resize(200, 60);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The spy is in place before SetClNoneIsBlack, so the zero count below shows that changing the
  // caption for no colour is not reported as a change of colour.
  QSignalSpy changed(combo, &TVlxColorCombo::ColorChanged);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Transparent"));
  combo->SetClNoneIsBlack(true);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Automatic"));
  EXPECT_EQ(combo->Popup().NoColorButton()->text(), QStringLiteral("&Automatic"));
  EXPECT_EQ(changed.count(), 0);

  QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
  ASSERT_TRUE(combo->Popup().isVisible());
  // Both sides are screen coordinates: the popup's top must not lie above the combo's bottom edge,
  // or it would cover the combo.
  EXPECT_GE(combo->Popup().y(), combo->mapToGlobal(QPoint(0, combo->height())).y());
  Click(combo->Popup().SwatchButton({TVlxColorGroup::Standard, 1}));
  EXPECT_EQ(combo->Color(), RGB(255, 0, 0));
  EXPECT_EQ(combo->currentText(), QStringLiteral("red"));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.front().front().value<TColor>(), RGB(255, 0, 0));

  // Setting the colour it already has emits nothing, so the count stays at 1. A different colour
  // set from code does emit, just as a click does.
  combo->SetColor(RGB(255, 0, 0));
  EXPECT_EQ(changed.count(), 1);
  combo->SetColor(RGB(1, 2, 3));
  EXPECT_EQ(combo->currentText(), QStringLiteral("$030201"));
  EXPECT_EQ(changed.count(), 2);
  SaveShot(&dialog, QStringLiteral("color-combo"));
}

}  // namespace
