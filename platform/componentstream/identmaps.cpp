/*
 * Converts between stored integers and the identifiers that stand for them in a component stream.
 * A map is a plain list of value and name pairs, searched from the front in both directions, so
 * the first match wins. The three tables are built once and handed out by reference. The property
 * reader and writer use such maps for enumerations, mapped integers and set members, and a failed
 * lookup is an ordinary result which the caller must handle.
 */
#include "platform/componentstream/componentstream.h"

#include "platform/rtl/strings.h"

namespace vlx::componentstream {

// Numbers the names from 0 in the order given, so the list must follow the order of the
// enumeration's members: three names get 0, 1 and 2. Inserting a name in the middle shifts the
// values after it.
TIdentMap TIdentMap::Ordinals(std::initializer_list<const char*> aNames) {
  TIdentMap map;
  std::int64_t ordinal = 0;
  for (const char* name : aNames) map.FEntries.push_back({ordinal++, name});
  return map;
}

// On a miss aName is left untouched, so the result must be tested before the name is used. The
// writer then falls back to the plain number.
bool TIdentMap::IntToIdent(std::int64_t aValue, QString& aName) const {
  for (const TEntry& entry : FEntries)
    if (entry.Value == aValue) {
      aName = QLatin1String(entry.Name);
      return true;
    }
  return false;
}

// The counterpart of IntToIdent; aValue likewise keeps its old content when no entry matches.
bool TIdentMap::IdentToInt(const QString& aName, std::int64_t& aValue) const {
  for (const TEntry& entry : FEntries)
    if (vlx::rtl::SameText(aName, QLatin1String(entry.Name))) {
      aValue = entry.Value;
      return true;
    }
  return false;
}

// Plain colours keep red in the low byte: clRed is 0x0000FF and clBlue is 0xFF0000. The system
// colours are entered as negative numbers, the signed reading of a 32-bit pattern: -16777206 is
// 0xFF00000A. A caller must therefore pass the sign-extended value, because the same bits widened
// as unsigned would be 4278190090 and find no entry.
const TIdentMap& ColorIdents() {
  static const TIdentMap map{{0x000000, "clBlack"},
                             {0x000080, "clMaroon"},
                             {0x008000, "clGreen"},
                             {0x008080, "clOlive"},
                             {0x800000, "clNavy"},
                             {0x800080, "clPurple"},
                             {0x808000, "clTeal"},
                             {0x808080, "clGray"},
                             {0xC0C0C0, "clSilver"},
                             {0x0000FF, "clRed"},
                             {0x00FF00, "clLime"},
                             {0x00FFFF, "clYellow"},
                             {0xFF0000, "clBlue"},
                             {0xFF00FF, "clFuchsia"},
                             {0xFFFF00, "clAqua"},
                             {0xFFFFFF, "clWhite"},
                             {0xC0DCC0, "clMoneyGreen"},
                             {0xF0CAA6, "clSkyBlue"},
                             {0xF0FBFF, "clCream"},
                             {0xA4A0A0, "clMedGray"},
                             {-16777206, "clActiveBorder"},
                             {-16777214, "clActiveCaption"},
                             {-16777204, "clAppWorkSpace"},
                             {-16777215, "clBackground"},
                             {-16777201, "clBtnFace"},
                             {-16777196, "clBtnHighlight"},
                             {-16777200, "clBtnShadow"},
                             {-16777198, "clBtnText"},
                             {-16777207, "clCaptionText"},
                             {0x20000000, "clDefault"},
                             {-16777189, "clGradientActiveCaption"},
                             {-16777188, "clGradientInactiveCaption"},
                             {-16777199, "clGrayText"},
                             {-16777203, "clHighlight"},
                             {-16777202, "clHighlightText"},
                             {-16777190, "clHotLight"},
                             {-16777205, "clInactiveBorder"},
                             {-16777213, "clInactiveCaption"},
                             {-16777197, "clInactiveCaptionText"},
                             {-16777192, "clInfoBk"},
                             {-16777193, "clInfoText"},
                             {-16777212, "clMenu"},
                             {-16777186, "clMenuBar"},
                             {-16777187, "clMenuHighlight"},
                             {-16777209, "clMenuText"},
                             {0x1FFFFFFF, "clNone"},
                             {-16777216, "clScrollBar"},
                             {-16777195, "cl3DDkShadow"},
                             {-16777194, "cl3DLight"},
                             {-16777211, "clWindow"},
                             {-16777210, "clWindowFrame"},
                             {-16777208, "clWindowText"}};
  return map;
}

// The values have gaps, so this table spells out each number and could not be made with Ordinals.
// A charset between the entries, such as 3, has no name.
const TIdentMap& CharsetIdents() {
  static const TIdentMap map{
      {0, "ANSI_CHARSET"},          {1, "DEFAULT_CHARSET"},      {2, "SYMBOL_CHARSET"},    {77, "MAC_CHARSET"},
      {128, "SHIFTJIS_CHARSET"},    {129, "HANGEUL_CHARSET"},    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},
      {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},      {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"},
      {177, "HEBREW_CHARSET"},      {178, "ARABIC_CHARSET"},     {186, "BALTIC_CHARSET"},  {204, "RUSSIAN_CHARSET"},
      {222, "THAI_CHARSET"},        {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"}};
  return map;
}

// Cursor numbers run downwards from 0, and -5 has no entry. A cursor outside the table, for
// example one an application numbers 5, makes IntToIdent return false and is then streamed as an
// integer.
const TIdentMap& CursorIdents() {
  static const TIdentMap map{{0, "crDefault"},     {-1, "crNone"},     {-2, "crArrow"},      {-3, "crCross"},
                             {-4, "crIBeam"},      {-6, "crSizeNESW"}, {-7, "crSizeNS"},     {-8, "crSizeNWSE"},
                             {-9, "crSizeWE"},     {-10, "crUpArrow"}, {-11, "crHourGlass"}, {-12, "crDrag"},
                             {-13, "crNoDrop"},    {-14, "crHSplit"},  {-15, "crVSplit"},    {-16, "crMultiDrag"},
                             {-17, "crSQLWait"},   {-18, "crNo"},      {-19, "crAppStart"},  {-20, "crHelp"},
                             {-21, "crHandPoint"}, {-22, "crSizeAll"}};
  return map;
}

}  // namespace vlx::componentstream
