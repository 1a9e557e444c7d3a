/*
 * Checks how text moves between code page bytes and UTF-16, which page and language belong to a
 * font charset or locale, how raw data is recognised as Unicode, and how a pointer steps over
 * whole characters. Conversions that meet an unknown page fall back on the system code pages,
 * which are shared by the process. Tests that need other system pages therefore set them through a
 * scope object that puts the old ones back.
 */
#include "document/model/zvcodepages.h"

#include <gtest/gtest.h>

#include "document/model/zvtypes.h"
#include "platform/rtl/streams.h"

using namespace vlx::model;

namespace {

// Restores the fixed system code pages after a test changed them.
class TSystemPagesScope {
 public:
  // The old pages are saved in the initialiser list, before the body replaces them. The destructor
  // restores them even when a failed assertion leaves the test early.
  explicit TSystemPagesScope(TZVSystemCodePages aPages) : FOld(SystemCodePages()) { SetSystemCodePages(aPages); }
  ~TSystemPagesScope() { SetSystemCodePages(FOld); }

 private:
  TZVSystemCodePages FOld;
};

// Reads up to the first zero unit, so text with a zero inside it can't be built this way.
QString Wide(const char16_t* s) { return QString::fromUtf16(s); }

}  // namespace

TEST(CodePages, CharsetTablesFollowTheWindowsSets) {
  const struct {
    int Charset;
    TZVCodePage CodePage;
    unsigned Language;
  } cases[] = {{0, 1252, 0},      {1, 0, 0},         {77, 2, 1024},     {128, 932, 1041},  {129, 949, 1042},
               {130, 1361, 2066}, {134, 936, 2052},  {136, 950, 1028},  {161, 1253, 1032}, {162, 1254, 1055},
               {163, 1258, 1066}, {177, 1255, 1037}, {178, 1256, 0},    {186, 1257, 0},    {204, 1251, 1049},
               {222, 874, 1054},  {238, 1250, 0},    {254, 1252, 1024}, {255, 1, 1024},    {3, 0, 1024}};
  // Pages 0, 1 and 2 in the table aren't real pages but stand for the system's ANSI, OEM and Mac
  // pages. Charset 3 belongs to no known set and gets page 0 with the neutral language 1024.
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageOfCharset(static_cast<TFontCharset>(c.Charset)), c.CodePage) << c.Charset;
    EXPECT_EQ(LanguageOfCharset(static_cast<TFontCharset>(c.Charset)), c.Language) << c.Charset;
  }
  // A bare primary language gets sublanguage 1, which sits above the low ten bits: 0x400 + 0x09 =
  // 0x409.
  EXPECT_EQ(LocaleOfPrimaryLanguage(0x09), 0x409u);
  EXPECT_EQ(CodePageOfLocale(0x0411), 932u);
  EXPECT_EQ(CodePageOfLocale(0x0419), 1251u);
  // This locale and 0x0404 share the primary language 0x04, so the page has to be chosen by the
  // whole locale number.
  EXPECT_EQ(CodePageOfLocale(0x0804), 936u);
  EXPECT_EQ(CodePageOfLocale(0x0404), 950u);
  EXPECT_EQ(CodePageOfLocale(0x0439), 1252u);  // a Unicode-only locale: the system ANSI page
}

TEST(CodePages, SymbolCharsetDependsOnTheSystemPage) {
  EXPECT_EQ(CodePageOfCharset(2), 0u);
  EXPECT_FALSE(IsMultiByteSystemCodePage());
  TSystemPagesScope japanese({932, 932, 10001});
  EXPECT_TRUE(IsMultiByteSystemCodePage());
  // Page 932 reads some bytes in pairs, while 1252 keeps one character per byte, as symbol fonts
  // need.
  EXPECT_EQ(CodePageOfCharset(2), 1252u);
}

TEST(CodePages, ConversionsNameTheirPageAndFallBack) {
  EXPECT_EQ(AnsiToUnicodeCP(1252, QByteArray("\x80\xE9", 2)), Wide(u"\u20AC\u00E9"));
  EXPECT_EQ(AnsiToUnicodeCP(1251, QByteArray("\xC0", 1)), Wide(u"\u0410"));
  EXPECT_EQ(AnsiToUnicodeCP(932, QByteArray("\x82\xA0", 2)), Wide(u"\u3042"));
  EXPECT_EQ(AnsiToUnicodeCP(2, QByteArray("\x8E", 1)), Wide(u"\u00E9"));  // Mac Roman
  EXPECT_EQ(AnsiToUnicodeCP(1, QByteArray("\x82", 1)), Wide(u"\u00E9"));  // OEM 437
  // The Cyrillic letter has no place in 1252 and becomes "?". The expected literal is split
  // because "a" would otherwise be read as another digit of the \x80 escape.
  EXPECT_EQ(UnicodeToAnsiCP(1252, Wide(u"\u20ACa\u0410")), QByteArray("\x80"
                                                                      "a?"));
  EXPECT_EQ(UnicodeToAnsiCP(0, QString()), QByteArray());
  // An unknown page converts with the ANSI page; an unusable ANSI page gives one "?" per unit.
  EXPECT_EQ(AnsiToUnicodeCP(1361, QByteArray("\xE9", 1)), Wide(u"\u00E9"));
  EXPECT_EQ(UnicodeToAnsiCP(59999, Wide(u"\u00E9")), QByteArray("\xE9"));
  // Now the fallback page is unusable as well, so nothing can be decoded, but the length is kept:
  // three bytes give three question marks.
  TSystemPagesScope broken({59998, 59998, 59998});
  EXPECT_EQ(AnsiToUnicodeCP(59999, QByteArray("abc")), QStringLiteral("???"));
  EXPECT_EQ(UnicodeToAnsiCP(59999, QStringLiteral("ab")), QByteArray("??"));
}

TEST(CodePages, RawUnicodeBytesAndMarks) {
  // Units are stored low byte first, so AC 20 is U+20AC. The length is given because the data
  // contains a zero byte.
  EXPECT_EQ(RawBytesToUnicode(QByteArray("A\0\xAC\x20", 4)), Wide(u"A\u20AC"));
  EXPECT_EQ(UnicodeToRawBytes(Wide(u"A\u20AC")), QByteArray("A\0\xAC\x20", 4));
  EXPECT_THROW(RawBytesToUnicode(QByteArray("abc")), EZediVeruError);
  // The try block alone would pass if nothing were thrown; the check above it covers that case,
  // and this one reads the message.
  try {
    RawBytesToUnicode(QByteArray("abc"));
  } catch (const EZediVeruError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Can't perform Unicode operation"));
  }
  // Each byte is added to 0xF000, the private area used for symbol fonts: 0x41 becomes U+F041.
  EXPECT_EQ(SymbolBytesToPUA(QByteArray("\x41\xFF")), Wide(u"\uF041\uF0FF"));

  char16_t swapped[] = {0xFFFE, 0x4100, 0x4200, 0};
  // A first unit of 0xFFFE means the bytes are swapped. The buffer is corrected in place, 0x4100
  // becoming 0x0041, and the result points into it just after the mark.
  const char16_t* after = SkipUnicodeBOM(swapped);
  EXPECT_EQ(after, swapped + 1);
  EXPECT_EQ(after[0], u'A');
  EXPECT_EQ(after[1], u'B');
  char16_t marked[] = {0xFEFF, u'x', 0};
  EXPECT_EQ(SkipUnicodeBOM(marked), marked + 1);
  char16_t plain[] = {u'x', 0};
  EXPECT_EQ(SkipUnicodeBOM(plain), plain);
  EXPECT_EQ(SkipUnicodeBOM(Wide(u"\uFFFE\u4100")), QStringLiteral("A"));

  vlx::rtl::TBytesStream odd(QByteArray("xyz"));
  EXPECT_THROW(ReadUnicodeStreamRest(odd), EZediVeruError);
  vlx::rtl::TBytesStream text(QByteArray("h\0i\0", 4));
  // Reading starts at the current position, so the "h" in the first two bytes is left out.
  text.SetPosition(2);
  EXPECT_EQ(ReadUnicodeStreamRest(text), QStringLiteral("i"));
  vlx::rtl::TBytesStream source(UnicodeToRawBytes(Wide(u"\u00E9\u0410")));
  vlx::rtl::TBytesStream dest;
  WriteUnicodeStreamAsAnsi(source, dest, 1252);
  EXPECT_EQ(dest.Bytes(), QByteArray("\xE9?"));
}

TEST(CodePages, UnicodeProbes) {
  using R = TZVUnicodeTestResult;
  const struct {
    QByteArray Bytes;
    R Expected;
  } cases[] = {{QByteArray(), R::zvutrEmpty},
               {QByteArray("abc"), R::zvutrNotUnicode},
               {QByteArray("h\0i\0", 4), R::zvutrUnicode},
               {QByteArray("\xFF\xFE", 2), R::zvutrUnicode},
               {QByteArray("\xFE\xFFxy", 4), R::zvutrUnicode},
               {QByteArray(600, 'a'), R::zvutrNoUnicodeSign},
               // A zero byte after the first 502 bytes is not looked at.
               {QByteArray(510, 'a') + QByteArray(2, '\0'), R::zvutrNoUnicodeSign}};
  for (const auto& c : cases) {
    vlx::rtl::TBytesStream stream(c.Bytes);
    // The probe starts from the middle of the data, which shows that it examines the stream from
    // its beginning and then puts the position back.
    stream.SetPosition(c.Bytes.size() / 2);
    EXPECT_EQ(TextStreamIsUnicode(stream), c.Expected) << c.Bytes.size();
    EXPECT_EQ(stream.Position(), c.Bytes.size() / 2);
    EXPECT_EQ(TextStringIsUnicode(c.Bytes), c.Expected) << c.Bytes.size();
  }
  EXPECT_EQ(TextFileIsUnicode(QStringLiteral("/nonexistent/dir/file.txt")), R::zvutrReadError);
  vlx::rtl::TBytesStream bom(QByteArray("\xEF\xBB\xBFx"));
  EXPECT_TRUE(StreamHasUtf8BOM(bom));
  // Two of the three mark bytes are not enough, and a short stream gives false instead of an
  // error.
  vlx::rtl::TBytesStream shortStream(QByteArray("\xEF\xBB"));
  EXPECT_FALSE(StreamHasUtf8BOM(shortStream));
  EXPECT_FALSE(FileHasUtf8BOM(QStringLiteral("/nonexistent/dir/file.txt")));
}

TEST(CodePages, SurrogatesAndCharacterSteps) {
  // 0x1F600 - 0x10000 is 0xF600. Its upper ten bits, 0x3D, go onto 0xD800 and its lower ten,
  // 0x200, onto 0xDC00.
  EXPECT_EQ(CodePointToUnicode(0x1F600), Wide(u"\xD83D\xDE00"));
  EXPECT_EQ(CodePointToUnicode(0x41), QStringLiteral("A"));
  EXPECT_EQ(SurrogatesToCodePoint(0xD83D, 0xDE00), 0x1F600u);
  // A pair in the wrong order, or with an ordinary letter in it, gives 0 instead of a code point.
  EXPECT_EQ(SurrogatesToCodePoint(0xDE00, 0xD83D), 0u);
  EXPECT_EQ(SurrogatesToCodePoint(u'a', 0xDE00), 0u);
  EXPECT_TRUE(IsApostrophe(0x2019));
  EXPECT_TRUE(IsApostrophe(0x0092));
  EXPECT_FALSE(IsApostrophe(u'`'));

  // a, e + combining acute, a surrogate pair, a lone low surrogate, b.
  const char16_t text[] = {u'a', u'e', 0x0301, 0xD83D, 0xDE00, 0xDC00, u'b', 0};
  const char16_t* p = text;
  std::vector<std::ptrdiff_t> forward;
  while (*p) {
    p = NextCharPtr(p);
    forward.push_back(p - text);
  }
  // Steps of 1, 2, 2, 1 and 1 units: the accent stays with its letter and the pair stays whole,
  // while the lone surrogate counts as a character so that the loop always moves on.
  EXPECT_EQ(forward, (std::vector<std::ptrdiff_t>{1, 3, 5, 6, 7}));
  EXPECT_EQ(NextCharPtr(p), p);  // at the terminator
  std::vector<std::ptrdiff_t> backward;
  while (p > text) {
    p = PrevCharPtr(text, p);
    backward.push_back(p - text);
  }
  // Going back visits the same boundaries in reverse, ending at 0, where a further step stays put.
  EXPECT_EQ(backward, (std::vector<std::ptrdiff_t>{6, 5, 3, 1, 0}));
  EXPECT_EQ(PrevCharPtr(text, text), text);
}
