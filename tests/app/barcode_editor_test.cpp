// The barcode editor without a window: the rows' defaults and the ten pairs, keys in any case, an
// unknown stored symbology, the rows shown by symbology, the update counter and the PNG decoded.
#include "app/library/barcode_editor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "platform/process/process.h"
#include "tests/support/programs.h"

namespace {

using vlx::app::TVlxBarcodeEditor;

QString B(const char* aText) { return QString::fromUtf8(aText); }

TEST(BarcodeEditor, EmptyDataOpensAQrCodeWithTheDefaultsAndWritesTenPairs) {
  TVlxBarcodeEditor editor;
  EXPECT_TRUE(editor.LoadBarcodeData(QString()).isEmpty());
  // Value gives the caption shown to the user, "QR Code", while the stored data holds the id,
  // "QRCode".
  EXPECT_EQ(editor.Value(B("symbology")), B("QR Code"));
  EXPECT_EQ(editor.BuildBarcodeData(), B("symbology=QRCode|text=|showtext=False|fontsize=13|color=0|rotation=0|"
                                         "modulesize=2|sizeversion=Auto|compactionmode=Byte|errorcorrection=M"));
  // Splitting at the bar counts pairs correctly only because no value here contains a bar.
  EXPECT_EQ(editor.BuildBarcodeData().split(B("|")).size(), 10);
  QStringList keys;
  // The rows and the data keys are two separate lists; a key added to one alone, or in another
  // order, fails here.
  for (const auto& row : vlx::app::BarcodeRows()) keys << row.Key;
  EXPECT_EQ(keys, vlx::editing::BarcodeDataKeys());
}

TEST(BarcodeEditor, KeysInCapitalsReadAndAnUnknownOrLowerCaseIdOpensOnTheDefaultWithAWarning) {
  TVlxBarcodeEditor editor;
  EXPECT_TRUE(editor.LoadBarcodeData(B("SYMBOLOGY=CodeEAN13|TEXT=4006381333931|ShowText=True")).isEmpty());
  EXPECT_EQ(editor.Value(B("symbology")), B("EAN-13"));
  EXPECT_EQ(editor.Value(B("text")), B("4006381333931"));
  EXPECT_EQ(editor.Value(B("showtext")), B("True"));
  // Keys are read in any case, but the symbology id is not: "qrcode" is unknown although "QRCode"
  // is valid. The editor still holds EAN-13 when the first id is loaded, so "QR Code" proves a
  // return to the default and not a kept value.
  for (const char* stored : {"symbology=qrcode", "symbology=Code128"}) {
    const QStringList warnings = editor.LoadBarcodeData(B(stored));
    ASSERT_EQ(warnings.size(), 1) << stored;
    EXPECT_TRUE(warnings[0].contains(B("Unknown barcode Id"))) << warnings[0].toStdString();
    EXPECT_EQ(editor.Value(B("symbology")), B("QR Code"));
  }
  editor.LoadBarcodeData(B("text=\"a|b\"\"c\""));
  // The bar separates pairs and the quote encloses values, so this text survives only if writing
  // escapes it and reading undoes that. A second, new editor reads it back, so nothing can be left
  // over from the first.
  editor.SetValue(B("text"), B("x|\"y\"\nz"));
  TVlxBarcodeEditor reread;
  reread.LoadBarcodeData(editor.BuildBarcodeData());
  EXPECT_EQ(reread.Value(B("text")), B("x|\"y\"\nz"));
}

TEST(BarcodeEditor, RowsShownBySymbology) {
  TVlxBarcodeEditor editor;
  // The font size shows for QR Code and MSI but not for the EAN and UPC codes. The category
  // follows its rows: it disappears when the QR rows do.
  const struct {
    const char* Symbology;
    bool FontSize, QrRows;
  } cases[] = {{"QR Code", true, true}, {"MSI", true, false},    {"EAN-13", false, false},
               {"EAN-8", false, false}, {"UPC-A", false, false}, {"UPC-E", false, false}};
  for (const auto& c : cases) {
    editor.SetValue(B("symbology"), B(c.Symbology));
    EXPECT_EQ(editor.RowVisible(B("fontsize")), c.FontSize) << c.Symbology;
    EXPECT_EQ(editor.RowVisible(B("errorcorrection")), c.QrRows) << c.Symbology;
    EXPECT_EQ(editor.CategoryVisible(B("Specific properties")), c.QrRows) << c.Symbology;
    EXPECT_TRUE(editor.RowVisible(B("text")));
  }
}

TEST(BarcodeEditor, ChangesInsideAnUpdateReachThePreviewOnceAtItsEnd) {
  TVlxBarcodeEditor editor;
  int previews = 0;
  // Outside an update each change calls this at once. Between BeginUpdate and EndUpdate the two
  // changes add nothing, then EndUpdate makes one call, taking the count from 1 to 2. Loading a
  // whole data string also counts as one change.
  editor.PreviewChanged = [&] { ++previews; };
  editor.SetValue(B("text"), B("a"));
  EXPECT_EQ(previews, 1);
  editor.BeginUpdate();
  editor.SetValue(B("text"), B("b"));
  editor.SetValue(B("modulesize"), B("4"));
  EXPECT_EQ(previews, 1);
  editor.EndUpdate();
  EXPECT_EQ(previews, 2);
  editor.LoadBarcodeData(B("text=c"));
  EXPECT_EQ(previews, 3);
  EXPECT_EQ(editor.UpdateCount(), 0);
}

TEST(BarcodeEditor, ThePngAtThePreviewSizeDecodesToTheText) {
  TVlxBarcodeEditor editor;
  editor.LoadBarcodeData(B("text=Library item 42"));
  const QImage image = QImage::fromData(editor.RenderBarcodePNG(240, 240), "PNG");
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 240);
  VLX_REQUIRE_PROGRAM(zbarimg, "zbarimg", "zbar-tools");
  // Leaves a white margin of 20 pixels on each side, since a reader needs a quiet zone around a QR
  // code to find it.
  QImage page(image.width() + 40, image.height() + 40, QImage::Format_RGB32);
  page.fill(Qt::white);
  // Copies only fully opaque pixels. The page format has no alpha, so a transparent pixel copied
  // as it is would lose its transparency and could turn dark; skipped, it stays white.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255) page.setPixel(x + 20, y + 20, image.pixel(x, y));
  QTemporaryDir dir;
  const QString file = dir.filePath(B("qr.png"));
  ASSERT_TRUE(page.save(file, "PNG"));
  vlx::process::TProcessRequest request;
  request.Program = zbarimg;
  request.Arguments = {B("--quiet"), file};
  request.TimeLimitMs = 30000;
  request.MergeChannels = false;
  // zbarimg puts the type before the text, so this checks the symbology as well as the content;
  // trimming drops the line end.
  EXPECT_EQ(QString::fromUtf8(vlx::process::RunProcess(request).Output).trimmed(), B("QR-Code:Library item 42"));
}

}  // namespace
