// A table row that the RTF never ends: its cells' content follows the table as paragraphs, in the
// place the table went to (at the caret too), and counts as inserted content.
#include <gtest/gtest.h>

#include "document/formats/rtf/rtfformat.h"
#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvitems.h"
#include "document/model/zvnote.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

using TDoc = vlx::testing::TRtfImportDoc;

using vlx::testing::DescribeItems;

const char* const Unfinished = "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\intbl C\\cell D";

TEST(RtfImportRows, AnUnfinishedRowsContentFollowsTheTable) {
  const struct {
    QByteArray Rtf;
    const char* Items;
  } cases[] = {
      {QByteArray(Unfinished) + "}", "[A,B]/C/D"},
      // Marks, notes and bookmarks move with the content.
      {QByteArray(Unfinished) + "\\chftn{\\footnote n}{\\*\\bkmkstart k}E}", "[A,B]/C/Dfootnote(:n)E#k"},
      // In a cell of an outer table the content stays in that cell.
      {"{\\rtf1\\trowd\\cellx3000\\intbl\\itap2 x\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}"
       "y\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}\\itap2 z\\itap1\\cell\\row}",
       "[[x,y]/z]"},
  };
  for (const auto& c : cases) {
    TDoc d;
    d.Props().IgnoreNotes = false;
    ASSERT_EQ(RTFErrorCodeName(d.Read(c.Rtf)), QStringLiteral("rtf_ec_OK")) << c.Rtf.constData();
    EXPECT_EQ(DescribeItems(d.Data), QString::fromUtf8(c.Items)) << c.Rtf.constData();
  }
}

TEST(RtfImportRows, AtTheCaretTheContentStaysAtTheCaret) {
  const auto insert = [](bool aEditor, int aAt, QString& aItems, int& aIndex, int& aNonFirst) {
    TDoc d;
    d.Props().IgnoreNotes = false;
    d.Data.AddNL(QStringLiteral("x"), 0, 0);
    d.Data.AddNL(QStringLiteral("z"), 0, 0);
    vlx::rtl::TBytesStream in(QByteArray(Unfinished) + "\\chftn{\\footnote n}}");
    aIndex = aAt;
    TZVRTFErrorCode ec;
    if (aEditor) {
      ec = d.Props().InsertFromStreamEd(in, d.Data, aIndex);
    } else {
      ec = d.Props().ReadFromStream(in, d.Data, true);
      aIndex = d.Props().Index;
    }
    EXPECT_EQ(RTFErrorCodeName(ec), QStringLiteral("rtf_ec_OK"));
    aItems = DescribeItems(d.Data);
    aNonFirst = d.Props().NonFirstItemsAdded;
    // The moved note is numbered in its new place.
    EXPECT_NE(FindFirstFootnote(d.Data, true), nullptr);
  };
  QString items;
  int index = 0, nonFirst = 0;
  insert(true, 1, items, index, nonFirst);
  EXPECT_EQ(items, QStringLiteral("x/[A,B]/C/Dfootnote(:n)/z"));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(nonFirst, 3);
  insert(true, 0, items, index, nonFirst);
  EXPECT_EQ(items, QStringLiteral("[A,B]/C/Dfootnote(:n)/x/z"));
  EXPECT_EQ(index, 0);
  // Appending to a document that has content.
  insert(false, 0, items, index, nonFirst);
  EXPECT_EQ(items, QStringLiteral("x/z/[A,B]/C/Dfootnote(:n)"));
  EXPECT_EQ(index, 2);
}

}  // namespace
