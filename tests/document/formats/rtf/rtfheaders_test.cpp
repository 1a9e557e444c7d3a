// A root document with its headers and footers: the header and footer groups, copies of documents
// with a style sheet of their own, the style-template refusals and the style counts after a save.
#include <gtest/gtest.h>

#include "document/formats/rtf/rtfheaders.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

// 0x1E alone is the same set without that option; the tests switch to it to compare with a save
// that leaves headers out.
constexpr unsigned kOptions = 0x1E | 0x400;  // with zvrtfSaveHeaderFooter

// Sheet is declared before Data because Data is built with its address and, as members are
// destroyed in reverse order, also goes first.
struct TMain {
  TZVStyle Sheet;
  TZVRootData Data{&Sheet};
  TMain() {
    Data.RootProperties()->RTFOptions = RTFOptionsFromInt(kOptions);
    Data.AddNL(QStringLiteral("body"), 0, 0);
  }
  // A header or footer over the main style sheet, set up as the main document.
  std::unique_ptr<TZVRootData> Shared(const QString& aText) {
    // The template flag is copied when this is called, so a test sets it on the main document
    // first. The caller owns the result, while SetHeader gets a bare pointer, so it has to outlive
    // the saves.
    auto doc = std::make_unique<TZVRootData>(&Sheet);
    doc->RootProperties()->UseStyleTemplates = Data.RootProperties()->UseStyleTemplates;
    doc->AddNL(aText, 0, 0);
    return doc;
  }
  // The bytes are returned even when the save fails; the refusal tests rely on this to see that
  // nothing was written.
  QByteArray Save(bool aSelectionOnly = false, bool* aResult = nullptr) {
    vlx::rtl::TBytesStream out;
    const bool ok = SaveRootRTFToStream(Data, out, aSelectionOnly, clWindow);
    if (aResult) *aResult = ok;
    return out.Bytes();
  }
  // The sizes of the three style tables, taken before and after a save to show that it leaves no
  // styles behind.
  std::array<int, 3> Counts() const {
    return {Sheet.TextStyles().Count(), Sheet.ParaStyles().Count(), Sheet.ListStyles().Count()};
  }
};

TEST(RtfHeaders, OnlyAFirstPageHeader) {
  TMain m;
  auto header = m.Shared(QStringLiteral("first page"));
  m.Data.RootProperties()->SetHeader(header.get(), TZVHFType::zvhftFirstPage);
  const auto before = m.Counts();
  const QByteArray rtf = m.Save();
  // This prefix also matches the left, right and first-page groups, so a count of 1 means that no
  // other kind of header was written.
  EXPECT_EQ(rtf.count("{\\header"), 1) << rtf.constData();
  EXPECT_TRUE(rtf.contains("{\\headerf \r\n\\pard")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("first page\\par}")) << rtf.constData();
  EXPECT_FALSE(rtf.contains("{\\footer"));
  EXPECT_EQ(m.Counts(), before);
  // A selection save writes no headers; without the option neither.
  EXPECT_FALSE(m.Save(true).contains("{\\header"));
  // The header is still set; only the option is gone.
  m.Data.RootProperties()->RTFOptions = RTFOptionsFromInt(0x1E);
  EXPECT_FALSE(m.Save().contains("{\\header"));
}

TEST(RtfHeaders, TheOptionWithoutHeadersIsThePlainSave) {
  TMain m;
  const QByteArray with = m.Save();
  m.Data.RootProperties()->RTFOptions = RTFOptionsFromInt(0x1E);
  // Compared byte by byte: with nothing to write, the option must leave no trace in the output.
  EXPECT_EQ(with, m.Save());
}

TEST(RtfHeaders, AFooterWithAStyleSheetOfItsOwnIsCopied) {
  TMain m;
  TZVStyle own;
  TFontInfo& big = own.TextStyles().Add();
  big.SetFontName(QStringLiteral("Courier New"));
  big.SetSizeDouble(40);
  TZVRootData footer(&own);
  // The style number counts in the footer's own sheet. It means nothing in the main sheet, so the
  // save has to map it.
  footer.AddNL(QStringLiteral("footer text"), own.TextStyles().Count() - 1, 0);
  m.Data.RootProperties()->SetFooter(&footer, TZVHFType::zvhftNormal);
  const auto before = m.Counts();
  bool ok = false;
  const QByteArray rtf = m.Save(false, &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(rtf.contains("{\\footer ")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("footer text\\par}")) << rtf.constData();
  // The copy's style is in the tables of the one file.
  EXPECT_TRUE(rtf.contains("Courier New;}")) << rtf.constData();
  // The size was set as 40 half-points, the unit of \\fs, so it is written unchanged and stands
  // for 20 points.
  EXPECT_TRUE(rtf.contains("\\fs40 footer text")) << rtf.constData();
  // Styles that the save added to the main sheet for the copy must be gone again.
  EXPECT_EQ(m.Counts(), before);
  // The caller's footer must still use its own sheet, as the save works on a copy.
  EXPECT_EQ(footer.GetZVStyle(), &own);
}

TEST(RtfHeaders, StyleTemplateRefusals) {
  {
    TMain m;
    m.Data.RootProperties()->UseStyleTemplates = true;
    auto header = m.Shared(QStringLiteral("h"));
    // Shared copied the main document's flag, so it is turned off here to make the two disagree.
    header->RootProperties()->UseStyleTemplates = false;
    m.Data.RootProperties()->SetHeader(header.get(), TZVHFType::zvhftNormal);
    // Starts as true, so the false below can only come from the save.
    bool ok = true;
    EXPECT_EQ(m.Save(false, &ok), QByteArray());
    EXPECT_FALSE(ok);
    // Called directly, the check throws; through the save the same refusal comes back as a false
    // result.
    EXPECT_THROW(TZVHFSavingData::CheckStyleTemplates(header.get(), m.Data), EZediVeruError);
  }
  {
    TMain m;
    m.Data.RootProperties()->UseStyleTemplates = true;
    // Both documents use templates here, but from different sheets, which is refused as well.
    TZVStyle other;
    TZVRootData header(&other);
    header.RootProperties()->UseStyleTemplates = true;
    header.AddNL(QStringLiteral("h"), 0, 0);
    m.Data.RootProperties()->SetHeader(&header, TZVHFType::zvhftNormal);
    bool ok = true;
    EXPECT_EQ(m.Save(false, &ok), QByteArray());
    EXPECT_FALSE(ok);
    try {
      TZVHFSavingData::CheckStyleTemplates(&header, m.Data);
      // Reached only when nothing was thrown. The try block is used because the message is
      // compared too, which EXPECT_THROW can't do.
      ADD_FAILURE();
    } catch (const EZediVeruError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Headers/footers must use StyleTemplates of the main document"));
    }
  }
}

TEST(RtfHeaders, PlacesOutsideTheSixAreRefused) {
  TZVHFSavingData hf;
  TCustomZVData* doc = nullptr;
  TZVRootData* copy = nullptr;
  EXPECT_FALSE(hf.SetZVDataByIndex(6, nullptr));
  EXPECT_FALSE(hf.GetZVDataByIndex(-1, doc));
  EXPECT_FALSE(hf.GetZVByIndex(6, copy));
  // 5 is the last valid place. An empty place is a success that gives null, unlike an index out of
  // range.
  EXPECT_TRUE(hf.GetZVDataByIndex(5, doc));
  EXPECT_EQ(doc, nullptr);
}

TEST(RtfHeaders, AddedStylesThatAnItemCameToUseStay) {
  TMain m;
  TZVHFSavingData hf;
  hf.StoreStylesCount(m.Sheet);
  // Two text styles are added, and only the first will be used by an item.
  const int first = m.Sheet.AddTextStyle();
  m.Sheet.AddTextStyle();
  m.Sheet.ParaStyles().Add();
  // The template mapping switched the body's item to the first added style.
  m.Data.GetItem(0)->StyleNo = first;
  hf.RestoreStylesCount(m.Sheet, {&m.Data});
  // Added styles are removed from the end, down to the last one in use: the second goes, while the
  // first keeps its index, and so the item's StyleNo stays valid.
  EXPECT_EQ(m.Sheet.TextStyles().Count(), first + 1);
  EXPECT_EQ(m.Sheet.ParaStyles().Count(), hf.ParaStylesCount);
  // With the item back on style 0 nothing holds the added style, so a second restore returns to
  // the stored count.
  m.Data.GetItem(0)->StyleNo = 0;
  hf.RestoreStylesCount(m.Sheet, {&m.Data});
  EXPECT_EQ(m.Sheet.TextStyles().Count(), hf.TextStylesCount);
}

}  // namespace
