// RTF text escaping: 8-bit escapes, Unicode words with ANSI duplicates, field and bookmark forms.
#include "document/formats/rtf/rtfescape.h"

#include <gtest/gtest.h>

namespace vlx::formats {
namespace {

TEST(RtfEscape, EightBitText) {
  EXPECT_EQ(RtfEscapeStr("a\\{}\x01\xe4\xa0", false, false, false, false), "a\\\\\\{\\}\\'01\\'e4\\'a0");
  EXPECT_EQ(RtfEscapeStr("\xa0", false, true, false, false), "\\~");
  EXPECT_EQ(RtfEscapeStr("{\\}", true, false, false, false), "{\\}");
  EXPECT_EQ(RtfEscapeStr("{\\}", false, false, true, false), "\\'7b\\'5c\\'7d");
  EXPECT_EQ(RtfEscapeStr("\"", false, false, false, true), "\\\\\"");
}

TEST(RtfEscape, UnicodeWithAndWithoutDuplicates) {
  const QString umlaut = QString::fromUtf8("Ä");
  EXPECT_EQ(MakeRtfStrEx(umlaut, 1252, false, false, false, false), "\\u196 ");
  EXPECT_EQ(MakeRtfStrEx(umlaut, 1252, true, false, false, false), "\\u196 \\'c4");
  EXPECT_EQ(MakeRtfStr(umlaut, 1252, false), "\\uc1\\u196 \\'c4\\uc0");
  EXPECT_EQ(MakeRtfStr(QString(), 1252, false), "");
  EXPECT_EQ(MakeRtfStrEx(QString(QChar(0xFFFD)), 1252, false, false, false, false), "\\u65533 ");
  EXPECT_EQ(MakeRtfStrEx(QString::fromUtf8("“a—b”\u00a0"), 1252, false, false, false, false),
            "\\ldblquote a\\emdash b\\rdblquote \\~");
  // A two-byte ANSI equivalent switches \uc and the start value comes back at the end.
  EXPECT_EQ(MakeRtfStr(QString::fromUtf8("日"), 932, true), "\\uc2\\u26085 \\'93\\'fa\\uc1");
  // Raw text keeps braces but still escapes what is not ASCII.
  EXPECT_EQ(MakeRtfStrEx(QStringLiteral("{\\b}\x01") + umlaut, 1252, false, false, true, false), "{\\b}\\'01\\u196 ");
}

TEST(RtfEscape, FieldsAndBookmarks) {
  EXPECT_EQ(MakeRtfFieldStr(QStringLiteral("a\\b\"c"), 1252, false), "a\\\\\\\\b\\\\\"c");
  EXPECT_EQ(MakeRtfBookmarkName(QStringLiteral("a b.c.")), QStringLiteral("a_b_c_"));
  EXPECT_EQ(MakeRtfBookmarkName(QString(60, u'x')).size(), 43);
}

}  // namespace
}  // namespace vlx::formats
