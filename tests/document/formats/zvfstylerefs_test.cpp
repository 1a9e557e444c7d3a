// Style references of ZVF header lines: numbers or quoted names.
#include "document/formats/zvf/zvfstylerefs.h"

#include <gtest/gtest.h>

#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

namespace vlx::formats {
namespace {

using namespace vlx::model;

// Checks both directions of a style reference, which is either an index or a quoted name looked up
// in the sheet. The tests rely on styles a new sheet already holds, such as paragraph style 1,
// "Centered", and text style 3, "Keywords".
TEST(ZvfStyleRefs, WriteNumbersOrNames) {
  TZVStyle sheet;
  sheet.TextStyles()[2].SetStyleName(QString::fromUtf8("Sub \"ä\""));
  EXPECT_EQ(ZvfTextStyleRef(sheet, true, 2), "\"Sub \"\"\xc3\xa4\"\"\"");
  EXPECT_EQ(ZvfTextStyleRef(sheet, false, 2), "2");
  // An index that yields no name is written as a number even when names are asked for.
  EXPECT_EQ(ZvfTextStyleRef(sheet, true, 2147483647), "2147483647");
  EXPECT_EQ(ZvfTextStyleRef(sheet, true, 77), "77");
  EXPECT_EQ(ZvfParaStyleRef(sheet, true, 1), "\"Centered\"");
  EXPECT_EQ(ZvfParaStyleRef(sheet, true, -1), "-1");
}

TEST(ZvfStyleRefs, ParseNumbersOrNames) {
  TZVStyle sheet;
  struct TCase {
    QByteArray Line;
    bool Ok;
    int Index;
    bool NameUsed;
  };
  const TCase cases[] = {{"3 rest", true, 3, false},
                         {"\"Keywords\" rest", true, 3, true},
                         {"\"Nothing\"", true, 0, true},
                         {"x", false, 0, false}};
  for (const TCase& c : cases) {
    const char* p = c.Line.constData();
    // Starts at a value no case expects, so a 0 must come from the parser.
    int index = -9;
    bool nameUsed = false;
    EXPECT_EQ(ParseZvfTextStyleRef(sheet, p, index, nameUsed, true), c.Ok) << c.Line.constData();
    if (!c.Ok) continue;
    EXPECT_EQ(index, c.Index) << c.Line.constData();
    EXPECT_EQ(nameUsed, c.NameUsed) << c.Line.constData();
  }
  const QByteArray line = "\"Centered\"";
  const char* p = line.constData();
  int index = -1;
  bool nameUsed = false;
  ASSERT_TRUE(ParseZvfParaStyleRef(sheet, p, index, nameUsed, false));
  EXPECT_EQ(index, 1);
  // A miss returns 0, which is also a valid index, so the result alone can't tell the two apart.
  EXPECT_EQ(FindTextStyleByName(sheet, QStringLiteral("heading")), 0);  // exact names only
}

}  // namespace
}  // namespace vlx::formats
