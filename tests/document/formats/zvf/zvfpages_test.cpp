// Saves of a printed page: the range the page layer gives, its cut paragraphs in the layout
// record, the list markers before the page, and a page's document read back and saved again.
#include <gtest/gtest.h>

#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvdump.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "platform/rtl/warnings.h"
#include "tests/document/formats/zvf/zvfsupport.h"
#include "tests/document/golden/golden.h"

using namespace vlx::formats;
using namespace vlx::model;
using vlx::testing::TZvfDocument;

namespace {

// A two-level numbered list ("1." and "1.1.") in the sheet of a document that saves and loads its
// layout; in the text form, without style records, so that the goldens stay readable.
struct TPageDoc : TZvfDocument {
  explicit TPageDoc(bool aBinary) : TZvfDocument(false) {
    SetZVEnvironment(std::make_shared<TZVSeededEnvironment>());  // one list identifier in every run
    TZVListInfo& list = Style.ListStyles().Add();
    list.ListID();
    for (const char* format : {"%0:s.", "%0:s.%1:s."}) {
      TZVListLevel& level = list.AddLevel();
      level.ListType = TZVListType::zvlstDecimal;
      level.FormatString = QString::fromLatin1(format);
    }
    Props().ZVFOptions = {TZVFOption::zvfoSaveLayout, TZVFOption::zvfoLoadLayout};
    if (aBinary) Props().ZVFOptions.Include(TZVFOption::zvfoSaveBinary);
    Props().DocumentPixelsPerInch = 96;
  }
  void Marker(int aLevel) { Data.AddItem({}, std::make_unique<TZVMarkerItemInfo>(&Data, 0, aLevel, 1, false)); }
  void Text(const char* aText, std::int32_t aParaNo = 0) { Data.AddNLW(QString::fromUtf8(aText), 0, aParaNo, {}, false); }

  QByteArray SavePage(const TZVPageSave& aPage) {
    vlx::rtl::TBytesStream out;
    ok = SaveZVFPageToStream(Data, out, aPage, true);
    return out.Bytes();
  }
  TZVPageSave Whole(TZVLayoutInfo* aLayout) {
    return {.StartItemNo = 0,
            .StartOffs = Data.GetItem(0)->IsTextItem() ? 1 : 0,
            .EndItemNo = Data.ItemCount() - 1,
            .EndOffs = Data.GetOffsAfterItem(Data.ItemCount() - 1),
            .Layout = aLayout};
  }
};

// A body of three pages: a nested list, a page break, a paragraph of two items, another list item.
void FillBody(TPageDoc& d) {
  d.Marker(0);
  d.Text("First item", -1);  // 1
  d.Marker(1);
  d.Text("Nested one", -1);  // 3
  d.Text("Before the break");  // 4
  d.Text("Page two starts here");  // 5
  d.Data.SetPageBreaksBeforeItems(5, true);
  d.Text(" and goes on", -1);  // 6
  d.Data.GetItem(6)->SetSameAsPrev(true);
  d.Marker(1);  // 7
  d.Text("Nested two", -1);  // 8
  d.Text("Last paragraph of page two");  // 9
  d.Text("Page three");  // 10
  d.Data.SetPageBreaksBeforeItems(10, true);
}

// Page two as the page layer cuts it: from inside "Nested one" to inside its last paragraph.
TZVPageSave PageTwo(TZVLayoutInfo* aLayout) {
  return {.StartItemNo = 3, .StartOffs = 5, .EndItemNo = 9, .EndOffs = 10, .Layout = aLayout};
}

QString PageDump(TZvfDocument& aDoc) { return ModelDumpText(aDoc.Style, &aDoc.Data); }

}  // namespace

TEST(ZvfPages, APageReadBackIsSavedAgainByteForByte) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TPageDoc body(binary);
    FillBody(body);
    TZVLayoutInfo layout;
    layout.Kind = 1;
    const QByteArray page = body.SavePage(PageTwo(&layout));
    ASSERT_TRUE(body.ok);
    const QString name = binary ? QStringLiteral("pages/page-two.bin.zvf") : QStringLiteral("pages/page-two.zvf");
    EXPECT_TRUE(vlx::testing::MatchesGolden(vlx::testing::GoldenPath(QStringLiteral("zvf"), name), page));
    // The body's own markers keep their numbering.
    EXPECT_FALSE(body.Data.GetItem(7)->IsTextItem());
    EXPECT_FALSE(static_cast<TZVMarkerItemInfo*>(body.Data.GetItem(7))->Marker.Reset);

    TPageDoc copy(binary);
    copy.Data.KeepMarkersBefore();
    TZVLayoutInfo read;
    vlx::rtl::TBytesStream in(page);
    TColor color = clNone;
    vlx::rtl::TReadWarnings warnings;
    ASSERT_TRUE(LoadZVFFromStream(copy.Data, in, color, nullptr, &read, warnings));
    ASSERT_TRUE(read.Loaded);
    copy.Data.TakeCutParagraphMarks(read);
    EXPECT_TRUE(vlx::testing::MatchesGolden(
        vlx::testing::GoldenPath(QStringLiteral("zvf"), QStringLiteral("pages/page-two.model.txt")),
        PageDump(copy).toUtf8()));
    // The copy's nested marker finds its parent among the markers before the page.
    EXPECT_EQ(static_cast<TZVMarkerItemInfo*>(copy.Data.GetItem(4))->Marker.DisplayString, QStringLiteral("1.2."));

    EXPECT_EQ(copy.SavePage(copy.Whole(&read)), page);
    EXPECT_TRUE(copy.ok);
  }
}

TEST(ZvfPages, TheLayoutRecordTellsWhichParagraphsThePageCuts) {
  struct TCase {
    const char* Name;
    int StartItem, StartOffs, EndItem, EndOffs;
    int FirstCut, LastCut, ListNo, Level;
  };
  const TCase cases[] = {
      {"whole paragraphs", 4, 1, 5, 21, 0, 1, -1, -1},  // item 6 continues item 5's paragraph
      {"from a paragraph start to the end", 5, 1, 10, 11, 0, 0, -1, -1},
      {"inside a list item", 3, 5, 4, 17, 1, 0, 0, 1},
      {"at an item that continues its paragraph", 6, 1, 6, 13, 1, 0, -1, -1},
      {"ending inside an item", 4, 1, 4, 7, 0, 1, -1, -1},
      {"a page of one marker", 7, 0, 7, 1, 0, 1, -1, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPageDoc body(false);
    FillBody(body);
    TZVLayoutInfo layout;
    body.SavePage({.StartItemNo = c.StartItem, .StartOffs = c.StartOffs, .EndItemNo = c.EndItem, .EndOffs = c.EndOffs,
                   .Layout = &layout});
    ASSERT_TRUE(body.ok);
    EXPECT_EQ(layout.FirstParaAborted, c.FirstCut);
    EXPECT_EQ(layout.LastParaAborted, c.LastCut);
    EXPECT_EQ(layout.FirstMarkerListNo, c.ListNo);
    EXPECT_EQ(layout.FirstMarkerLevel, c.Level);
  }
}

TEST(ZvfPages, FromAPageToTheEndAndWithoutALayoutRecord) {
  TPageDoc body(false);
  FillBody(body);
  TZVLayoutInfo layout;
  const QByteArray rest = body.SavePage({.StartItemNo = 10, .StartOffs = 1, .FromPage = true, .Layout = &layout});
  ASSERT_TRUE(body.ok);
  // The markers before page three, then the layout, then the page's one paragraph with its break.
  EXPECT_TRUE(rest.contains("\r\n-9 2 0 0 0 0 6\r\n\r\n0000000003000000")) << rest.constData();
  EXPECT_TRUE(rest.endsWith("\r\n0 1 0 10 3 0\r\n5000610067006500200074006800720065006500\r\n"))
      << rest.constData();
  // Without a layout record a page writes neither the markers nor the layout.
  const QByteArray bare = body.SavePage({.StartItemNo = 10, .StartOffs = 1, .FromPage = true});
  EXPECT_FALSE(bare.contains("-9 2 0 0 0 0 6")) << bare.constData();
  EXPECT_FALSE(bare.contains("-9 2 0 0 0 0 3")) << bare.constData();
}

TEST(ZvfPages, PageMarkersAreTakenOnlyByAPageDocumentThatLoadsItsLayout) {
  TPageDoc body(true);
  FillBody(body);
  TZVLayoutInfo layout;
  const QByteArray page = body.SavePage(PageTwo(&layout));
  ASSERT_TRUE(body.ok);
  struct TCase {
    const char* Name;
    bool Keeps, LoadLayout;
    std::size_t Markers;
  };
  for (const TCase& c : {TCase{"a page's document", true, true, 2}, TCase{"an ordinary document", false, true, 0},
                         TCase{"layout not loaded", true, false, 0}}) {
    SCOPED_TRACE(c.Name);
    TPageDoc copy(true);
    if (c.Keeps) copy.Data.KeepMarkersBefore();
    if (!c.LoadLayout) copy.Props().ZVFOptions.Exclude(TZVFOption::zvfoLoadLayout);
    TZVLayoutInfo read;
    vlx::rtl::TBytesStream in(page);
    TColor color = clNone;
    vlx::rtl::TReadWarnings warnings;
    ASSERT_TRUE(LoadZVFFromStream(copy.Data, in, color, nullptr, &read, warnings));
    EXPECT_EQ(copy.Data.ItemCount(), 7);
    EXPECT_EQ(copy.Data.MarkersBefore() ? copy.Data.MarkersBefore()->Markers.size() : 0u, c.Markers);
  }
  // A marker block cut short reads as no markers; the read goes on.
  TPageDoc copy(false);
  copy.Data.KeepMarkersBefore();
  TZVLayoutInfo read;
  const QByteArray damaged = "-8 1 3 2\r\n-9 2 0 0 0 0 6\r\n\r\n00000000090000000000\r\n0 1 0 8 3 0\r\n7800\r\n";
  vlx::rtl::TBytesStream in(damaged);
  TColor color = clNone;
  vlx::rtl::TReadWarnings warnings;
  EXPECT_TRUE(LoadZVFFromStream(copy.Data, in, color, nullptr, &read, warnings));
  EXPECT_EQ(copy.Data.ItemCount(), 1);
  EXPECT_TRUE(copy.Data.MarkersBefore()->Markers.empty());
}
