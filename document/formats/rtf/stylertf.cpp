/*
 * Turns one text style or one paragraph style into RTF control words. Each of the two overloads
 * gathers its words in a byte array and writes that to the stream once, at its end. Colours become
 * indexes looked up in the RTF tables, and lengths become twips through the document style, so
 * both must belong to the document being written. Words at their default value are mostly left
 * out, which relies on the reader starting from reset formatting.
 */
#include "document/formats/rtf/stylertf.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/rtf/rtfescape.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/styleoutput.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvmath.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// A control word and its number, appended without a temporary for either.
void AddWord(QByteArray& aOut, const char* aWord, long long aValue) {
  // One append of the word and its digits put together here.
  char text[64];
  const std::size_t n = std::strlen(aWord);
  // The buffer holds 64 characters and a long long takes at most 20 with its sign, so a word of up
  // to 40 fits with its number and to_chars cannot run out of room. Longer words take the slower
  // path.
  if (n > 40) {
    aOut += aWord;
    aOut += QByteArray::number(aValue);
    return;
  }
  std::memcpy(text, aWord, n);
  const auto end = std::to_chars(text + n, text + sizeof text, aValue).ptr;
  // to_chars adds no terminating zero, so the length is passed explicitly.
  aOut.append(text, end - text);
}

}  // namespace

// ---- text styles ----

void SaveRTFToStream(const TCustomZVFontInfo& s, vlx::rtl::TStream& aStream, const TZVIntegerList*,
                     const TCustomZVRTFTables& aRTFTables, const TZVStyle& aZVStyle, bool aInheritedStyle) {
  // Indexed by the numeric value of the underline type, so the order must follow that enumeration.
  // A value outside 0 to 12 falls back to plain "ul".
  static const char* const kUnderlineWords[] = {"ul",        "ulth",     "uldb",      "uld",       "ulthd",
                                                "uldash",    "ulthdash", "ulldash",   "ulthldash", "uldashd",
                                                "ulthdashd", "uldashdd", "ulthdashdd"};
  QByteArray out;
  out.reserve(64);
  if (s.Style().Contains(TFontStyle::fsBold)) out += "\\b";
  if (s.Style().Contains(TFontStyle::fsItalic)) out += "\\i";
  if (s.Style().Contains(TFontStyle::fsUnderline)) {
    const int kind = static_cast<int>(s.UnderlineType());
    out += QByteArray("\\") + kUnderlineWords[kind >= 0 && kind < 13 ? kind : 0];
    // The underline colour is written only together with an underline word; clNone leaves the line
    // in the text's colour.
    if (s.UnderlineColor() != clNone) out += "\\ulc" + QByteArray::number(aRTFTables.GetColorIndex(s.UnderlineColor()));
  }
  if (s.Style().Contains(TFontStyle::fsStrikeOut)) out += "\\strike";
  if (s.SubSuperScriptType() == TZVSubSuperScriptType::zvsssSubscript) out += "\\sub";
  else if (s.SubSuperScriptType() == TZVSubSuperScriptType::zvsssSuperScript) out += "\\super";
  if (s.VShift() != 0) {
    const std::int32_t shift = RoundHalfEven(std::abs(static_cast<double>(s.VShift())) *
                                             std::abs(static_cast<double>(s.SizeDouble())) / 100.0);
    out += (s.VShift() > 0 ? "\\up" : "\\dn") + QByteArray::number(shift);
  }
  if (s.CharScale() != 100) out += "\\charscalex" + QByteArray::number(s.CharScale());
  if (s.CharSpacing() != 0) out += "\\expndtw" + QByteArray::number(aZVStyle.GetAsTwips(s.CharSpacing()));
  if (s.StyleEx().Contains(TZVFontStyle::zvfsAllCaps)) out += "\\caps";
  if (s.BiDiMode() == TZVBiDiMode::zvbdLeftToRight) out += "\\ltrch";
  else if (s.BiDiMode() == TZVBiDiMode::zvbdRightToLeft) out += "\\rtlch";
  // The language stands in for the charset here; a default charset, or one with no known language,
  // writes nothing.
  if (s.Charset() != DEFAULT_CHARSET) {
    const unsigned language = LanguageOfCharset(s.Charset());
    if (language != 0) out += "\\lang" + QByteArray::number(language);
  }
  if (s.Options().Contains(TZVTextOption::zvteoHidden)) out += "\\v";
  // RTF has a single protection word, so it is used only when both changing and deleting are
  // forbidden.
  if (s.Protection().Contains(TZVProtectOption::zvprModifyProtect) &&
      s.Protection().Contains(TZVProtectOption::zvprDeleteProtect))
    out += "\\protect";
  // A size of 20 half-points (10 pt) is dropped only for an inherited style. Elsewhere it must be
  // written, because RTF's own default is 24.
  if (!(s.SizeDouble() == 20 && aInheritedStyle)) AddWord(out, "\\fs", s.SizeDouble());
  if (s.BackColor() != clNone) AddWord(out, "\\chcbpat", aRTFTables.GetColorIndex(s.BackColor()));
  if (s.Color() != clWindowText) AddWord(out, "\\cf", aRTFTables.GetColorIndex(s.Color()));
  WriteStrToStream(aStream, out);
}

// ---- paragraph styles ----

void SaveRTFToStream(const TCustomZVParaInfo& s, vlx::rtl::TStream& aStream, const TCustomZVRTFTables& aRTFTables,
                     TZVStyleLength aMinAllowedTabPos, const QByteArray& aFILIText, const TZVStyle& aZVStyle) {
  // Indexed by the alignment's numeric value and appended to "\q" below, so the order must follow
  // the enumeration.
  static const char* const kAlignLetters[] = {"l", "r", "c", "j", "d"};
  // Indexed by the result of LeaderKind, which must therefore stay between 0 and 4 and keep this
  // order.
  static const char* const kLeaderWords[] = {"\\tlhyph", "\\tleq", "\\tlul", "\\tlmdot", "\\tldot"};
  const auto twips = [&](TZVStyleLength v) { return QByteArray::number(aZVStyle.GetAsTwips(v)); };
  QByteArray out;
  out.reserve(128);
  if (s.BiDiMode() == TZVBiDiMode::zvbdLeftToRight) out += "\\ltrpar";
  else if (s.BiDiMode() == TZVBiDiMode::zvbdRightToLeft) out += "\\rtlpar";
  switch (s.LineSpacingType()) {
    case TZVLineSpacingType::zvlsPercent:
      // With \slmult1 the number counts 240ths of a single line: 150 percent gives 150 * 240 / 100
      // = 360. Single spacing is the default and is left out.
      if (s.LineSpacing() != 100) out += "\\sl" + QByteArray::number(s.LineSpacing() * 240 / 100) + "\\slmult1";
      break;
    case TZVLineSpacingType::zvlsLineHeightAtLeast: out += "\\sl" + twips(s.LineSpacing()) + "\\slmult0"; break;
    // RTF tells an exact height from a minimum one by the sign, hence the negated value.
    case TZVLineSpacingType::zvlsLineHeightExact: out += "\\sl" + twips(-s.LineSpacing()) + "\\slmult0"; break;
    case TZVLineSpacingType::zvlsSpaceBetween: break;
  }
  if (s.Options().Contains(TZVParaOption::zvpaoKeepLinesTogether)) out += "\\keep";
  if (s.Options().Contains(TZVParaOption::zvpaoKeepWithNext)) out += "\\keepn";
  if (s.Options().Contains(TZVParaOption::zvpaoWidowOrphanControl)) out += "\\widctlpar";
  if (!aFILIText.isEmpty()) {
    out += aFILIText;
  } else {
    // Both indents are written even when 0, unlike the optional words above.
    AddWord(out, "\\fi", aZVStyle.GetAsTwips(s.FirstIndent()));
    AddWord(out, "\\li", aZVStyle.GetAsTwips(s.LeftIndent()));
  }
  for (int i = 0; i < s.Tabs().Count(); ++i) {
    const TZVTabInfo& tab = s.Tabs().Items(i);
    if (tab.Position() <= aMinAllowedTabPos) continue;
    // The alignment and leader words apply to the next \tx, so they must come before it. A left
    // tab has no alignment word.
    if (tab.Align() == TZVTabAlign::zvtaRight) out += "\\tqr";
    else if (tab.Align() == TZVTabAlign::zvtaCenter) out += "\\tqc";
    if (!tab.Leader().isEmpty()) out += kLeaderWords[LeaderKind(tab.Leader())];
    AddWord(out, "\\tx", aZVStyle.GetAsTwips(tab.Position()));
  }
  out += "\\q";
  out += kAlignLetters[static_cast<int>(s.Alignment()) % 5];
  AddWord(out, "\\ri", aZVStyle.GetAsTwips(s.RightIndent()));
  // \outlinelevel counts from 0, so a level 1 heading is written as 0.
  if (s.IsHeading(9)) out += "\\outlinelevel" + QByteArray::number(s.OutlineLevel() - 1);
  if (s.Background().Color() != clNone)
    out += "\\cbpat" + QByteArray::number(aRTFTables.GetColorIndex(s.Background().Color()));
  const TZVBorder& border = s.Border();
  if (border.Style() != TZVBorderStyle::zvbNone && border.Color() != clNone) {
    QByteArray kind, rightBottomKind;
    switch (border.Style()) {
      case TZVBorderStyle::zvbDouble: kind = rightBottomKind = "\\brdrdb"; break;
      case TZVBorderStyle::zvbTriple: kind = rightBottomKind = "\\brdrtriple"; break;
      // The two words are swapped for the right and bottom edges, so the thick line keeps to the
      // same side of the text all round.
      case TZVBorderStyle::zvbThickInside:
        kind = "\\brdrthtnmg";
        rightBottomKind = "\\brdrtnthmg";
        break;
      case TZVBorderStyle::zvbThickOutside:
        kind = "\\brdrtnthmg";
        rightBottomKind = "\\brdrthtnmg";
        break;
      default: kind = rightBottomKind = "\\brdrs"; break;
    }
    // A thick border counts its width twice: a width of 2 is written as 4 units in twips.
    const QByteArray widthWords = "\\brdrcf" + QByteArray::number(aRTFTables.GetColorIndex(border.Color())) +
                                  "\\brdrw" + twips(ThickBorder(border) ? 2 * border.Width() : border.Width());
    kind += widthWords;
    rightBottomKind += widthWords;
    // A negative offset is written as 0.
    const auto spacing = [&](TZVStyleLength aOffset) { return "\\brsp" + twips(std::max(0, aOffset)); };
    const TZVBooleanRect& visible = border.VisibleBorders();
    const TZVRect& offsets = border.BorderOffsets();
    out += "\\brdrbtw";
    // The edge word comes first because the spacing, kind, colour and width after it describe the
    // edge named last.
    if (visible.Left()) out += "\\brdrl" + spacing(offsets.Left()) + kind;
    if (visible.Top()) out += "\\brdrt" + spacing(offsets.Top()) + kind;
    if (visible.Right()) out += "\\brdrr" + spacing(offsets.Right()) + rightBottomKind;
    if (visible.Bottom()) out += "\\brdrb" + spacing(offsets.Bottom()) + rightBottomKind;
  }
  AddWord(out, "\\sb", ReducedSpaceTwips(s, aZVStyle, true));
  AddWord(out, "\\sa", ReducedSpaceTwips(s, aZVStyle, false));
  WriteStrToStream(aStream, out);
}

}  // namespace vlx::formats
