// The barcode editor window: the grid's rows by symbology, typing into the text, the preview, OK
// with the data string and the PNG, Cancel with nothing, and an unknown stored symbology.
#include "ui/library/barcode_window.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "tests/ui/dialogs/dialog_fixture.h"

namespace {

using vlx::test::TRecordingNotification;
using vlx::ui::TwinEditorBarcode;

QString C(const char* aText) { return QString::fromUtf8(aText); }

// The search is recursive because rows can sit below category rows. The first match wins, and a
// caption that is not in the grid gives nullptr, which the callers here dereference, so they must
// pass captions that exist.
QTreeWidgetItem* RowItem(QTreeWidget* aGrid, const QString& aCaption) {
  const auto found = aGrid->findItems(aCaption, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

class BarcodeWindow : public vlx::test::DialogFixture {};

TEST_F(BarcodeWindow, Ean13HidesTheFontSizeAndTheQrRowsAndOkGivesTheDataAndThePng) {
  QString data;
  // Set up before EditBarcodeAndGeneratePNG, since that call returns only after the window has
  // been closed from in here.
  WhenModal([](QWidget* aModal) {
    auto* editor = qobject_cast<TwinEditorBarcode*>(aModal);
    ASSERT_NE(editor, nullptr);
    QTreeWidget* grid = editor->Grid();
    // With empty data the window opens on QR Code with these rows visible, so finding them hidden
    // later is due to the change of symbology.
    EXPECT_FALSE(RowItem(grid, C("Font size"))->isHidden());
    EXPECT_FALSE(RowItem(grid, C("Specific properties"))->isHidden());
    auto* text = qobject_cast<QPlainTextEdit*>(editor->RowEditor(C("text")));
    text->setFocus();
    QTest::keyClicks(text, C("Hello"));
    EXPECT_FALSE(editor->Preview()->pixmap().isNull());
    Shot(editor, C("barcode_editor"));
    auto* symbology = qobject_cast<QComboBox*>(editor->RowEditor(C("symbology")));
    EXPECT_EQ(symbology->currentText(), C("QR Code"));
    symbology->setCurrentText(C("EAN-13"));
    EXPECT_TRUE(RowItem(grid, C("Font size"))->isHidden());
    EXPECT_TRUE(RowItem(grid, C("Specific properties"))->isHidden());
    EXPECT_FALSE(RowItem(grid, C("Show text"))->isHidden());
    // Going back to QR Code before OK shows that the typed text survives both switches.
    symbology->setCurrentText(C("QR Code"));
    editor->OkButton()->click();
  });
  const auto png = vlx::ui::EditBarcodeAndGeneratePNG(data);
  ASSERT_TRUE(png.has_value());
  // The data holds key=value pairs joined by bars, with the QR properties at the end. The
  // symbology is stored as "QRCode", not as the "QR Code" shown in the box.
  EXPECT_EQ(data, C("symbology=QRCode|text=Hello|showtext=False|fontsize=13|color=0|rotation=0|modulesize=2|"
                    "sizeversion=Auto|compactionmode=Byte|errorcorrection=M"));
  EXPECT_FALSE(QImage::fromData(*png, "PNG").isNull());
}

TEST_F(BarcodeWindow, CancelGivesNothingAndAnUnknownStoredSymbologyOpensOnTheDefaultWithItsWarning) {
  // Stored names are matched by case, so "qrcode" is unknown and the window falls back to QR Code,
  // while the text is still read.
  QString data = C("symbology=qrcode|text=kept");
  WhenModal([](QWidget* aModal) {
    auto* editor = qobject_cast<TwinEditorBarcode*>(aModal);
    EXPECT_EQ(qobject_cast<QComboBox*>(editor->RowEditor(C("symbology")))->currentText(), C("QR Code"));
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(editor->RowEditor(C("text")))->toPlainText(), C("kept"));
    editor->CancelButton()->click();
  });
  EXPECT_FALSE(vlx::ui::EditBarcodeAndGeneratePNG(data).has_value());
  // Cancel leaves the string exactly as it was; not even the unknown name is replaced.
  EXPECT_EQ(data, C("symbology=qrcode|text=kept"));
  // An ASSERT, because the next line reads the first message.
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
  EXPECT_TRUE(TRecordingNotification::Messages[0].contains(C("Unknown barcode Id \"qrcode\"")));
}

}  // namespace
