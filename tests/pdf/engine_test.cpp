// The document engine: settings, units, states, bands, page flow, variables, images and the
// drawing calls.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "pdf/pwpdfengine.h"
#include "tests/pdf/recording_engine.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::pdf {
namespace {

using testing::TRecordingEngine;
using testing::TRecordingPdfEngine;

// A new QImage holds uninitialised pixels, so the fill is needed for two bitmaps of the same size
// and colour to have identical content. The duplicate-image test relies on that.
QImage Bitmap(int aW, int aH, QRgb aColor) {
  QImage image(aW, aH, QImage::Format_RGB32);
  image.fill(aColor);
  return image;
}
TpwGraphic Graphic(int aW, int aH, QRgb aColor = 0xFF336699) { return TpwGraphic{Bitmap(aW, aH, aColor), {}, {}}; }

TEST(PdfSettingsTest, PageDefaultsOrientationAndCustomSizes) {
  TpwCustomDocumentEngine engine;
  EXPECT_EQ(engine.MeasurementUnit(), TpwUnitType::muInches);
  TpwPageSettings& page = engine.Page();
  EXPECT_EQ(page.PaperSize(), TpwPaperSize::A4);
  // The A4 sizes are held in inches rounded to four decimals; 210 / 25.4 unrounded would miss this
  // tolerance.
  EXPECT_NEAR(page.Width(), 8.2677, 1e-9);
  EXPECT_NEAR(page.Height(), 11.6929, 1e-9);
  EXPECT_EQ(page.LeftMargin(), 0);
  page.SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_NEAR(page.Width(), 11.6929, 1e-9);
  // Setting the same orientation again must not swap the sides a second time, which would bring
  // the width back to 8.2677.
  page.SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_NEAR(page.Width(), 11.6929, 1e-9);
  page.SetOrientation(TPrinterOrientation::poPortrait);
  // A width is ignored while a named paper size is in force. The same call works below once the
  // size is Custom.
  page.SetWidth(5);
  EXPECT_NEAR(page.Width(), 8.2677, 1e-9);
  page.SetPaperSize(TpwPaperSize::Custom);
  page.SetWidth(5);
  EXPECT_NEAR(page.Width(), 5, 1e-9);
  // Ledger is wider than it is tall by definition, and portrait orientation does not turn it.
  page.SetPaperSize(TpwPaperSize::Ledger);
  EXPECT_NEAR(page.Width(), 17, 1e-9);
  EXPECT_NEAR(page.Height(), 11, 1e-9);

  engine.SetMeasurementUnit(TpwUnitType::muMM);
  // Native units are pixels at the screen resolution, so 10 mm becomes 10 * 3.77952 = 37.795
  // native.
  EXPECT_NEAR(engine.NativeConversionFactor(), 96 / 72.0 * 2.83464, 1e-12);
  page.SetLeftMargin(10);
  EXPECT_NEAR(page.LeftMargin(), 10, 1e-9);
  EXPECT_NEAR(page.NativeLeft(), 37.795, 1e-3);

  TpwCustomDocumentEngine pixels;
  pixels.SetMeasurementUnit(TpwUnitType::muPixels);
  // At 144 input pixels per inch, 144 of them are one inch, which is 96 native. The page width
  // still reads back in input pixels, as it was set.
  pixels.SetInputXRes(144);
  pixels.Page().SetPaperSize(TpwPaperSize::Custom);
  pixels.Page().SetWidth(1440);
  EXPECT_EQ(pixels.Page().Width(), 1440);
  EXPECT_EQ(pixels.ToNativeX(144), 96);

  TpwCustomDocumentEngine points;
  // The override is set before the engine is built. At 72 pixels per inch a point is exactly one
  // pixel, yet the input resolution still counts: 144 * 72 / 144 = 72.
  TpwCustomDocumentEngine::SetScreenPPIForTests(72);
  TpwCustomDocumentEngine at72;
  at72.SetMeasurementUnit(TpwUnitType::muPoints);
  at72.SetInputXRes(144);
  EXPECT_EQ(at72.NativeConversionFactor(), 1.0);
  EXPECT_EQ(at72.ToNativeX(144), 72);
  // The override is static and outlives the engines, so it has to go back to 96 or later tests in
  // the same process would measure at 72.
  TpwCustomDocumentEngine::SetScreenPPIForTests(96);
  TpwCustomDocumentEngine again;
  EXPECT_EQ(ScreenPPI(), 96);
}

TEST(PdfSettingsTest, SharedSettingsChangeOnlyEnginesThatKeptTheirValue) {
  TpwDocSettings settings;
  TpwCustomDocumentEngine a, b;
  a.SetSettings(&settings);
  b.SetSettings(&settings);
  // From here b's title differs from the shared one, so the next shared change passes it by, while
  // a still has the old shared value and follows.
  b.DocInfo().SetTitle(QStringLiteral("own"));
  settings.DocInfo().SetTitle(QStringLiteral("shared"));
  EXPECT_EQ(a.DocInfo().Title(), QStringLiteral("shared"));
  EXPECT_EQ(b.DocInfo().Title(), QStringLiteral("own"));
  settings.Preferences().SetProcessAfterEachPage(true);
  EXPECT_TRUE(a.Preferences().ProcessAfterEachPage());
  settings.Page().SetLeftMargin(1);
  EXPECT_NEAR(a.Page().LeftMargin(), 1, 1e-9);
  // The comparison is made per property: b has its own title but never touched the unit, so it
  // takes the new one.
  settings.SetMeasurementUnit(TpwUnitType::muMM);
  EXPECT_EQ(b.MeasurementUnit(), TpwUnitType::muMM);
  settings.SetBackgroundColor(0x123456);
  EXPECT_EQ(a.BackgroundColor(), 0x123456);
  // A detached engine keeps the last values it received and hears of no later change.
  a.SetSettings(nullptr);
  settings.DocInfo().SetTitle(QStringLiteral("later"));
  EXPECT_EQ(a.DocInfo().Title(), QStringLiteral("shared"));
}

TEST(PdfSettingsTest, ImageFormatsAreCheckedByTheOwningEngine) {
  TpwPDFEngine engine;
  // The refused format is not stored; the setting still reads JPEG afterwards.
  EXPECT_THROW(engine.ImageSettings().SetOutputImageFormat(TpwOutputImageFormat::ifGIF), ExInvalidImageFormat);
  EXPECT_EQ(engine.ImageSettings().OutputImageFormat(), TpwOutputImageFormat::ifJPEG);
  // These settings belong to an item that no engine owns, and they take the format as given.
  TpwImageItem item;
  item.Settings.SetOutputImageFormat(TpwOutputImageFormat::ifCCITT4);
  EXPECT_EQ(item.Settings.OutputImageFormat(), TpwOutputImageFormat::ifCCITT4);
  EXPECT_EQ(engine.FileExtension(), QStringLiteral("pdf"));
  EXPECT_TRUE(engine.HasCapability(TpwCapabilityKind::ckImageReusable));
  EXPECT_FALSE(engine.HasCapability(TpwCapabilityKind::ckHeader));
}

TEST(PdfEngineTest, FileNameLosesOnlyItsOwnExtension) {
  QTemporaryDir dir;
  struct {
    const char* Given;
    // The engine's own extension is matched without regard to case and replaced by the lower-case
    // form. A foreign one such as .txt is kept as part of the name.
    const char* Written;
  } cases[] = {{"x.PDF", "x.pdf"}, {"x.txt", "x.txt.pdf"}, {"x", "x.pdf"}};
  for (const auto& c : cases) {
    TRecordingPdfEngine engine;
    engine.SetFileName(dir.filePath(QLatin1String(c.Given)));
    engine.BeginDoc();
    // The name is fixed once the document has begun; a change made now has no effect on the file
    // being written.
    engine.SetFileName(dir.filePath(QStringLiteral("ignored")));
    engine.EndDoc();
    EXPECT_TRUE(QFile::exists(dir.filePath(QLatin1String(c.Written)))) << c.Given;
  }
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ignored.pdf"))));
}

TEST(PdfEngineTest, OutputFileThatCannotBeCreated) {
  TRecordingPdfEngine engine;
  engine.SetFileName(QStringLiteral("/nonexistent-folder/x"));
  try {
    engine.BeginDoc();
    FAIL() << "no error";
  } catch (const EFileCreateError& e) {
    // With no OnErrorMessage handler the error reaches the caller. The message shows the path with
    // its extension already added, followed by the system's reason.
    EXPECT_EQ(e.Message(),
              QStringLiteral("File could not be created!\r\n\r\n\"/nonexistent-folder/x.pdf\": No such file "
                             "or directory"));
  }
  EXPECT_EQ(engine.EngineStatus(), TpwEngineStatus::esError);
  EXPECT_FALSE(engine.IsDocumentStarted());
  // After a failed start, ending the document and drawing must both return quietly, since an
  // exception here would fail the test.
  engine.EndDoc();
  engine.TextOut(1, 1, QStringLiteral("nothing"));
}

TEST(PdfEngineTest, AbortDeletesTheFile) {
  QTemporaryDir dir;
  TRecordingPdfEngine engine;
  engine.SetFileName(dir.filePath(QStringLiteral("aborted")));
  int pages = 0;
  engine.OnAfterEndPage = [&](TpwCustomDocumentEngine&) { ++pages; };
  engine.Preferences().SetProcessAfterEachPage(true);
  engine.BeginDoc();
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("aborted.pdf"))));
  engine.NewPage();
  engine.NewPage();
  // The flag alone stops nothing; the next NewPage acts on it, deletes the file that BeginDoc
  // created and resets the flag.
  engine.SetAbortCreation(true);
  engine.NewPage();
  EXPECT_EQ(engine.EngineStatus(), TpwEngineStatus::esFinished);
  EXPECT_FALSE(engine.IsDocumentStarted());
  EXPECT_FALSE(engine.AbortCreation());
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("aborted.pdf"))));
  // The page open at the moment of the abort is still ended, so the event fires for pages 1, 2 and
  // 3.
  EXPECT_EQ(pages, 3);
}

TEST(PdfEngineTest, EngineStates) {
  TpwCustomDocumentEngine engine;
  engine.Preferences().SetShowSetupDialog(false);
  // Without a document there is nothing to save, and the -1 returned is accepted by
  // RestoreEngineState, so a save and restore pair needs no check around it.
  EXPECT_EQ(engine.SaveEngineState(), -1);
  engine.RestoreEngineState(-1);
  engine.BeginDoc();
  engine.Font().Name = QStringLiteral("First");
  const int first = engine.SaveEngineState();
  engine.Font().Name = QStringLiteral("Second");
  engine.SaveEngineState();
  // Restoring an older state does not discard it or the later ones, which is why the count below
  // is still 3.
  engine.RestoreEngineState(first);
  EXPECT_EQ(engine.Font().Name, QStringLiteral("First"));
  EXPECT_EQ(engine.EngineStateCount(), 3);  // with the one saved at BeginDoc
  EXPECT_THROW(engine.RestoreEngineState(5), EInvalidEngineState);
  QStringList errors;
  engine.OnErrorMessage = [&](TpwCustomDocumentEngine&, const std::exception& e) {
    errors << vlx::rtl::ExceptionClassName(e);
  };
  // With a handler set, the same error goes to it and the call returns normally instead of
  // throwing.
  engine.RestoreEngineState(5);
  EXPECT_EQ(errors, QStringList{QStringLiteral("EInvalidEngineState")});
  engine.OnErrorMessage = nullptr;
  // The state of BeginDoc survives clearing, so EndDoc still restores it.
  engine.ClearEngineStates();
  EXPECT_EQ(engine.EngineStateCount(), 1);
  engine.Font().Name = QStringLiteral("Changed");
  EXPECT_NO_THROW(engine.EndDoc());
  // Arial is the font from before BeginDoc, so neither First nor Changed outlasts the document.
  EXPECT_EQ(engine.Font().Name, QStringLiteral("Arial"));
}

TEST(PdfEngineTest, WorkingPages) {
  TRecordingEngine engine;
  engine.BeginDoc();
  engine.NewPage();
  engine.NewPage();
  // Page numbers start at 1, and with three pages both 0 and 4 are out of range.
  EXPECT_THROW(engine.SetWorkingPage(0), EInvalidPageNumber);
  EXPECT_THROW(engine.SetWorkingPage(4), EInvalidPageNumber);
  engine.Page().SetPaperSize(TpwPaperSize::A5);
  engine.SetWorkingPage(1);
  // Pages are rendered at EndDoc, so page 1 can still receive items after page 3 exists. Engine
  // and canvas calls land on the same working page in call order.
  engine.TextOut(0, 0, QStringLiteral("later on one"));
  engine.Canvas()->TextOut(0, 0, QStringLiteral("drawn on one"));
  engine.SetWorkingPage(3);
  engine.EndDoc();
  EXPECT_EQ(engine.Log.mid(0, 3), (QStringList{QStringLiteral("page 1"), QStringLiteral("text 0,0 later on one"),
                                               QStringLiteral("text 0,0 drawn on one")}));

  TRecordingEngine afterEach;
  afterEach.Preferences().SetProcessAfterEachPage(true);
  afterEach.BeginDoc();
  // When pages are rendered as they finish, even page 0, an error above, raises nothing.
  EXPECT_NO_THROW(afterEach.SetWorkingPage(0));
  afterEach.EndDoc();
}

TEST(PdfEngineTest, BandsAndPageVariables) {
  TRecordingEngine engine;
  engine.SetMeasurementUnit(TpwUnitType::muPixels);
  engine.SetReferencePoint(TpwReferencePoint::rpPage);
  engine.BeginDoc();
  // The footer is recorded once and replayed on each page after that page's own content. Its
  // variables are expanded on replay, which is how page 1 can already print the final count of 3.
  engine.BeginFooter();
  engine.TextOut(0, 0, QStringLiteral("Page <%Pg#%> of <%PgCnt%>"));
  engine.EndFooter();
  engine.DocInfo().SetTitle(QStringLiteral("Manual"));
  engine.TextOut(0, 10, QStringLiteral("<%title%>"));
  engine.NewPage();
  engine.NewPage();
  engine.EndDoc();
  const QStringList expected = {QStringLiteral("page 1"),
                                QStringLiteral("text 0,10 Manual"),
                                QStringLiteral("text 0,0 Page 1 of 3"),
                                QStringLiteral("page 2"),
                                QStringLiteral("text 0,0 Page 2 of 3"),
                                QStringLiteral("page 3"),
                                QStringLiteral("text 0,0 Page 3 of 3")};
  EXPECT_EQ(engine.Log, expected);

  // Rendered page by page, a cleared header is gone from the following pages.
  TRecordingEngine each;
  each.Preferences().SetProcessAfterEachPage(true);
  each.SetReferencePoint(TpwReferencePoint::rpPage);
  each.BeginDoc();
  each.BeginHeader();
  each.TextOut(0, 0, QStringLiteral("head"));
  each.EndHeader();
  each.NewPage();
  // Page 2 is open but not yet rendered at this point, so it loses the header too; only page 1,
  // finished by the NewPage before, shows it.
  each.ClearHeader();
  each.NewPage();
  each.EndDoc();
  EXPECT_EQ(each.Log, (QStringList{QStringLiteral("page 1"), QStringLiteral("text 0,0 head"), QStringLiteral("page 2"),
                                   QStringLiteral("page 3")}));
}

TEST(PdfEngineTest, CalculatedVariables) {
  TRecordingEngine engine;
  engine.SetReferencePoint(TpwReferencePoint::rpPage);
  QStringList asked;
  engine.OnCalcVariables = [&](TpwCustomDocumentEngine&, const QString& aName, QString& aValue) {
    asked << aName;
    aValue = aName.toUpper();
  };
  engine.BeginDoc();
  QString result;
  // An empty name and the page number stay as they are, and the stray opening mark before b is
  // kept as text. The handler is asked once for a, although it occurs twice.
  engine.ExpandVariables(QStringLiteral("<%a%> <%%> <%a%> <%Pg#%> <%<%b%>"), false, result);
  EXPECT_EQ(result, QStringLiteral("A <%%> A <%Pg#%> <%B"));
  EXPECT_EQ(asked, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  engine.Preferences().SetCalculateVariables(false);
  // With calculation switched off the text comes back untouched and the handler is not used.
  engine.ExpandVariables(QStringLiteral("<%a%>"), true, result);
  EXPECT_EQ(result, QStringLiteral("<%a%>"));
  engine.EndDoc();
}

TEST(PdfEngineTest, PagesToRender) {
  // A malformed entry such as 2a is skipped while the rest still counts. If every entry is
  // malformed, nothing is rendered, unlike the empty selection, which renders all. Spaces are
  // allowed, and the output follows page order, not the order of the selection.
  struct {
    const char* Selection;
    QStringList Pages;
  } cases[] = {
      {"", {"page 1", "page 2", "page 3", "page 4", "page 5"}},
      {"1,3-4", {"page 1", "page 3", "page 4"}},
      {"2a,3", {"page 3"}},
      {"-3,5-", {}},
      {" 5 , 2-2", {"page 2", "page 5"}},
  };
  for (const auto& c : cases) {
    TRecordingEngine engine;
    engine.SetPagesToRender(QLatin1String(c.Selection));
    int events = 0;
    engine.OnBeforeBeginPage = [&](TpwCustomDocumentEngine&) { ++events; };
    engine.BeginDoc();
    for (int i = 1; i < 5; ++i) engine.NewPage();
    // Pages left out of the selection still exist and are counted.
    EXPECT_EQ(engine.PageCount(), 5);
    engine.EndDoc();
    EXPECT_EQ(engine.Log, c.Pages) << c.Selection;
    // The event fires for rendered pages only, not for each page created.
    EXPECT_EQ(events, c.Pages.size());
  }
}

TEST(PdfEngineTest, GatesAndTextCalls) {
  vlx::testing::PinnedFonts();
  TRecordingEngine engine;
  // Drawing before BeginDoc is dropped, so this text is not among the items checked below.
  engine.TextOut(0, 0, QStringLiteral("before"));
  engine.SetReferencePoint(TpwReferencePoint::rpMargin);
  engine.Page().SetLeftMargin(1);
  engine.BeginDoc();
  engine.TextOut(0, 0, QStringLiteral("margin"));
  // Angles are reduced to less than a full turn but keep their sign: 370 becomes 10, while -90
  // does not become 270.
  engine.SetTextRotation(370);
  EXPECT_EQ(engine.TextRotation(), 10);
  engine.SetTextRotation(-90);
  EXPECT_EQ(engine.TextRotation(), -90);
  engine.SetTextRotation(0);
  EXPECT_EQ(engine.TextWidth(QString()), 0);
  // Empty text has no width but still has the height of a line.
  EXPECT_GT(engine.TextHeight(QString()), 0);
  // Shapes are masked out here, which drops the rectangle and the first polygon. The arc is
  // recorded all the same.
  engine.SetItemsToRender(unsigned(TpwItemsToRenderKind::irImage) | unsigned(TpwItemsToRenderKind::irText));
  engine.Rectangle(0, 0, 1, 1, true);
  engine.Arc(0, 0, 1, 1, 0, 0, 1, 1);
  engine.Polygon({{0.5, 0.5}}, false);
  engine.SetItemsToRender(unsigned(TpwItemsToRenderKind::irShape));
  engine.TextOut(0, 0, QStringLiteral("no text"));
  engine.Polygon({{0.5, 0.5}}, false);
  // This index starts at 0, unlike the number given to SetWorkingPage. The three items are the
  // margin text, the arc and the second polygon.
  const TpwItemList& items = engine.GetPageItem(0)->DocumentItems;
  ASSERT_EQ(items.size(), 3u);
  auto* text = dynamic_cast<TpwTextItem*>(items[0].get());
  ASSERT_TRUE(text);
  // One inch of left margin is 96 native pixels, added when the item is recorded.
  EXPECT_EQ(text->X, 96);
  EXPECT_EQ(dynamic_cast<TpwShapeItem*>(items[1].get())->ShapeType, TpwShapeType::stArc);
  auto* polygon = dynamic_cast<TpwShapeItem*>(items[2].get());
  // A single point is enough for a polygon, and passing false for the fill leaves it without a
  // brush.
  EXPECT_EQ(polygon->NoPoints(), 1);
  EXPECT_FALSE(polygon->Brush);
  engine.EndDoc();
}

TEST(PdfEngineTest, SameBitmapTwiceIsOneResourceOnlyWhereImagesAreReused) {
  TRecordingPdfEngine pdf;
  pdf.Preferences().SetOutputToUserStream(true);
  pdf.BeginDoc();
  const int a = pdf.AddImageAsResource(Graphic(4, 4));
  // Each call builds a new image, so the match is made on pixel content, not on object identity.
  const int b = pdf.AddImageAsResource(Graphic(4, 4));
  const int c = pdf.AddImageAsResource(Graphic(4, 4, 0xFFFF0000));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_TRUE(pdf.ImageHashes()[std::size_t(a)]->Equal);
  EXPECT_EQ(pdf.ImageHashes()[std::size_t(a)]->Objectnumber, QStringLiteral("00"));
  EXPECT_THROW(pdf.AddImage(TpwGraphic{}, true), EUnsupportedGraphics);
  // Once a handler is set, a graphic that cannot be used gives -1 instead of an exception, so
  // callers have to check the index.
  pdf.OnErrorMessage = [](TpwCustomDocumentEngine&, const std::exception&) {};
  EXPECT_EQ(pdf.AddImage(TpwGraphic{}, true), -1);
  pdf.EndDoc();

  TRecordingEngine base;
  base.BeginDoc();
  // An engine that does not reuse images stores identical bitmaps separately, each under its own
  // index.
  EXPECT_NE(base.AddImageAsResource(Graphic(4, 4)), base.AddImageAsResource(Graphic(4, 4)));
  base.EndDoc();
}

TEST(PdfEngineTest, PlaceImage) {
  // Keeping the ratio scales by the tighter side: 200x100 in a 100x100 box becomes 100x50, and
  // centring moves it down by (100 - 50) / 2 = 25. Without Stretch a smaller image keeps its size,
  // but a larger one is still shrunk to the box.
  struct {
    int GW, GH;
    bool Keep, Stretch, Center;
    const char* Expected;
  } cases[] = {
      {200, 100, true, false, false, "image 0,0 100x50 #0"}, {200, 100, true, false, true, "image 0,25 100x50 #0"},
      {50, 20, false, false, false, "image 0,0 50x20 #0"},   {50, 20, false, true, false, "image 0,0 100x100 #0"},
      {100, 200, true, true, false, "image 0,0 50x100 #0"},  {300, 300, false, false, false, "image 0,0 100x100 #0"},
  };
  for (const auto& c : cases) {
    TRecordingEngine engine;
    engine.SetMeasurementUnit(TpwUnitType::muPixels);
    engine.SetReferencePoint(TpwReferencePoint::rpPage);
    engine.ImageSettings().KeepAspectRatio = c.Keep;
    engine.ImageSettings().Stretch = c.Stretch;
    engine.ImageSettings().Center = c.Center;
    engine.BeginDoc();
    engine.DrawImage(TpwRect{0, 0, 100, 100}, Graphic(c.GW, c.GH));
    // No image has index 7, so this call draws nothing and raises no error; the log holds one
    // image only.
    engine.DrawImage(TpwRect{0, 0, 100, 100}, 7);
    engine.EndDoc();
    EXPECT_EQ(engine.Log, (QStringList{QStringLiteral("page 1"), QLatin1String(c.Expected)})) << c.Expected;
  }
  TRecordingEngine natural;
  natural.SetMeasurementUnit(TpwUnitType::muPixels);
  natural.SetReferencePoint(TpwReferencePoint::rpPage);
  // At 192 input pixels per inch, position and natural size are both halved: 10,10 becomes 5,5 and
  // 40x20 becomes 20x10.
  natural.SetInputXRes(192);
  natural.SetInputYRes(192);
  natural.BeginDoc();
  natural.DrawImage(10, 10, Graphic(40, 20));
  natural.EndDoc();
  // Entry 0 is the page line. QStringList::value gives an empty string if the image is absent, so
  // the test fails cleanly rather than reading out of range.
  EXPECT_EQ(natural.Log.value(1), QStringLiteral("image 5,5 20x10 #0"));
}

}  // namespace
}  // namespace vlx::pdf
