/*
 * Checks how ICU date patterns are translated into the run-time library's pattern letters, and the
 * settings built from Windows language ids. The first test feeds patterns straight to the
 * translator. The others fetch whole settings for an id and, in places, pass them on to the
 * formatter, so that a pattern and its separators are proved to work together.
 */
#include "data/rules/locale_formats.h"

#include <gtest/gtest.h>

namespace vlx::data {
namespace {

TEST(LocaleFormatsTest, IcuPatternsBecomeRunTimeLibraryPatterns) {
  struct TCase {
    const char16_t* Icu;
    QChar DateSep, TimeSep;
    bool FourDigitYear;
    const char16_t* Expected;
  };
  // An empty separator means the pattern has none to recognise. A lone y becomes yyyy even without
  // FourDigitYear, while yy is widened only with it. Minutes turn into nn because m is also the
  // month letter. Quoted text changes from single to double quotes, with a doubled apostrophe
  // reduced to one: 'o''clock' becomes "o'clock". The zone and era letters are dropped together
  // with the space before them.
  const TCase cases[] = {
      {u"M/d/yy", u'/', {}, false, u"m/d/yy"},
      {u"M/d/yy", u'/', {}, true, u"m/d/yyyy"},
      {u"dd.MM.y", u'.', {}, false, u"dd/mm/yyyy"},
      {u"EEEE, MMMM d, y", {}, {}, false, u"dddd, mmmm d, yyyy"},
      {u"EEE d MMM y G", {}, {}, false, u"ddd d mmm yyyy"},  // the era has no letter
      {u"HH:mm:ss", {}, u':', false, u"hh:nn:ss"},
      {u"h:mm\u202Fa", {}, u':', false, u"h:nn AMPM"},
      {u"h:mm:ss a zzzz", {}, u':', false, u"h:nn:ss AMPM"},
      {u"HH 'h' mm", {}, u':', false, u"hh \"h\" nn"},
      {u"d 'de' MMMM 'de' y", {}, {}, false, u"d \"de\" mmmm \"de\" yyyy"},
      {u"h 'o''clock'", {}, {}, false, u"h \"o'clock\""},
      {u"y/MM/dd", u'-', {}, false, u"yyyy\"/\"mm\"/\"dd"},  // a slash that is not the separator stays a slash
      {u"H.mm", {}, u'.', false, u"h:nn"},
      {u"y\u5E74M\u6708d\u65E5", {}, {}, false, u"yyyy\u5E74m\u6708d\u65E5"},
      {u"ss.SSS", {}, {}, false, u"ss.zzz"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IcuPatternToDelphi(QString::fromUtf16(c.Icu), c.DateSep, c.TimeSep, c.FourDigitYear),
              QString::fromUtf16(c.Expected))
        << QString::fromUtf16(c.Icu).toStdString();
}

TEST(LocaleFormatsTest, UnitedStatesEnglish) {
  const rtl::TLocaleFormatSettings s = GetLocaleFormatSettings(1033);
  // The year has four digits here, the form that the FourDigitYear flag gives to M/d/yy in the
  // table above.
  EXPECT_EQ(s.ShortDateFormat, QStringLiteral("m/d/yyyy"));
  EXPECT_EQ(s.LongDateFormat, QStringLiteral("dddd, mmmm d, yyyy"));
  EXPECT_EQ(s.ShortTimeFormat, QStringLiteral("h:nn AMPM"));
  EXPECT_EQ(s.LongTimeFormat, QStringLiteral("h:nn:ss AMPM"));
  EXPECT_EQ(s.DateSeparator, u'/');
  EXPECT_EQ(s.TimeSeparator, u':');
  EXPECT_EQ(s.LongMonthNames[0], QStringLiteral("January"));
  EXPECT_EQ(s.ShortDayNames[0], QStringLiteral("Sun"));
  EXPECT_EQ(s.TimePMString, QStringLiteral("PM"));
  const rtl::TDateTime t = rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 7, 9, 0);
  // "c" joins ShortDateFormat and LongTimeFormat, which is why the seconds show.
  EXPECT_EQ(rtl::FormatDateTime(QStringLiteral("c"), t, s), QStringLiteral("3/5/2024 2:07:09 PM"));
}

// United States English comes without ICU; ICU gives it the same in every field, and an id
// nobody knows gets it too.
TEST(LocaleFormatsTest, UnitedStatesEnglishIsTheBuiltInDefaultAsIcuBuildsIt) {
  // builtIn is default-constructed and so holds the values compiled into the struct; icu is built
  // from locale data. The field-by-field comparison keeps the two from drifting apart, for
  // instance when a default is edited or the ICU data changes.
  const rtl::TLocaleFormatSettings builtIn, icu = IcuLocaleFormatSettings(1033);
  // The three sources are ICU for 1033, ICU for an unknown id, and the general entry point for
  // 1033.
  for (const auto& s : {icu, IcuLocaleFormatSettings(0x7FFF0000), GetLocaleFormatSettings(1033)}) {
    EXPECT_EQ(s.DecimalSeparator, builtIn.DecimalSeparator);
    EXPECT_EQ(s.ThousandSeparator, builtIn.ThousandSeparator);
    EXPECT_EQ(s.CurrencyString, builtIn.CurrencyString);
    EXPECT_EQ(s.CurrencyFormat, builtIn.CurrencyFormat);
    EXPECT_EQ(s.NegCurrFormat, builtIn.NegCurrFormat);
    EXPECT_EQ(s.CurrencyDecimals, builtIn.CurrencyDecimals);
    EXPECT_EQ(s.DateSeparator, builtIn.DateSeparator);
    EXPECT_EQ(s.TimeSeparator, builtIn.TimeSeparator);
    EXPECT_EQ(s.ShortDateFormat, builtIn.ShortDateFormat);
    EXPECT_EQ(s.LongDateFormat, builtIn.LongDateFormat);
    EXPECT_EQ(s.ShortTimeFormat, builtIn.ShortTimeFormat);
    EXPECT_EQ(s.LongTimeFormat, builtIn.LongTimeFormat);
    EXPECT_EQ(s.TimeAMString, builtIn.TimeAMString);
    EXPECT_EQ(s.TimePMString, builtIn.TimePMString);
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(s.ShortMonthNames[i], builtIn.ShortMonthNames[i]) << i;
      EXPECT_EQ(s.LongMonthNames[i], builtIn.LongMonthNames[i]) << i;
    }
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(s.ShortDayNames[i], builtIn.ShortDayNames[i]) << i;
      EXPECT_EQ(s.LongDayNames[i], builtIn.LongDayNames[i]) << i;
    }
  }
  // French guards against a hollow pass: if the ICU function returned the default for every id,
  // the comparisons above would still succeed, but the last check here would fail.
  const rtl::TLocaleFormatSettings fr = IcuLocaleFormatSettings(1036);
  EXPECT_EQ(fr.LongDateFormat, GetLocaleFormatSettings(1036).LongDateFormat);
  EXPECT_NE(fr.LongDateFormat, builtIn.LongDateFormat);
}

TEST(LocaleFormatsTest, FrenchNamesAndPatterns) {
  const rtl::TLocaleFormatSettings s = GetLocaleFormatSettings(1036);
  EXPECT_EQ(s.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
  EXPECT_EQ(s.LongDateFormat, QStringLiteral("dddd d mmmm yyyy"));
  EXPECT_EQ(s.ShortTimeFormat, QStringLiteral("hh:nn"));
  EXPECT_EQ(s.LongTimeFormat, QStringLiteral("hh:nn:ss"));
  EXPECT_EQ(s.LongDayNames[2], QStringLiteral("mardi"));
  EXPECT_EQ(s.LongMonthNames[1], QStringLiteral("f\u00e9vrier"));
  const rtl::TDateTime t = rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 7, 9, 0);
  // Pattern and names come from the same settings: dddd takes LongDayNames[2], mardi, and mmmm
  // takes LongMonthNames[2], mars.
  EXPECT_EQ(rtl::FormatDateTime(s.LongDateFormat, t, s), QStringLiteral("mardi 5 mars 2024"));
  EXPECT_EQ(rtl::FormatDateTime(QStringLiteral("t"), t, s), QStringLiteral("14:07"));
}

TEST(LocaleFormatsTest, GermanSeparatorAndUnknownIds) {
  const rtl::TLocaleFormatSettings de = GetLocaleFormatSettings(1031);
  EXPECT_EQ(de.DateSeparator, u'.');
  // The stored pattern keeps slashes although the German separator is a dot. The formatter swaps
  // each slash for DateSeparator, so dd/mm/yyyy prints 05.03.2024.
  EXPECT_EQ(de.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
  EXPECT_EQ(rtl::FormatDateTime(de.ShortDateFormat, rtl::EncodeDate(2024, 3, 5), de), QStringLiteral("05.03.2024"));
  const rtl::TLocaleFormatSettings us = GetLocaleFormatSettings(1033);
  // Zero, a negative id and a large unassigned one fall back to United States English instead of
  // failing.
  for (int unknown : {0, -5, 0x7FFF0000}) {
    const rtl::TLocaleFormatSettings s = GetLocaleFormatSettings(unknown);
    EXPECT_EQ(s.ShortDateFormat, us.ShortDateFormat) << unknown;
    EXPECT_EQ(s.LongDayNames[1], us.LongDayNames[1]) << unknown;
  }
}

}  // namespace
}  // namespace vlx::data
