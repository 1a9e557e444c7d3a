/*
 * Gives out the font, colour and style numbers for a save. Fonts and colours are appended only
 * when a search finds no equal entry, and the position in the list is the number, so entries must
 * not be removed or reordered while numbers are in use. Registration has to come before the
 * lookups, which add nothing and answer -1 for an unknown entry.
 */
#include "document/formats/rtf/rtftables.h"

#include <algorithm>

#include "document/model/zvliststyles.h"
#include "document/model/zvtextstyles.h"

namespace vlx::formats {

using namespace vlx::model;

int TCustomZVRTFTables::AddFont(const TZVMarkerFont& aFont) {
  return AddFont(aFont.Name, static_cast<TFontCharset>(aFont.Charset));
}

int TCustomZVRTFTables::GetFontIndex(const TZVMarkerFont& aFont) const {
  return GetFontIndex(aFont.Name, static_cast<TFontCharset>(aFont.Charset));
}

int TZVRTFFontTable::Find(const QString& aFontName, TFontCharset aCharset) const {
  const QString lower = aFontName.toLower();
  // FItems and FLowerNames run in parallel, so one index serves both; AddUnique appends to the two
  // together.
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Charset == aCharset && FLowerNames[i] == lower) return static_cast<int>(i);
  return -1;
}

int TZVRTFFontTable::AddUnique(const QString& aFontName, TFontCharset aCharset) {
  const int found = Find(aFontName, aCharset);
  if (found >= 0) return found;
  FItems.push_back({aFontName, aCharset});
  FLowerNames.push_back(aFontName.toLower());
  return Count() - 1;
}

void TZVRTFTables::AddColor(TColor aColor) {
  if (aColor == clNone || GetColorIndex(aColor) >= 0) return;
  FColorList.push_back(aColor);
}

int TZVRTFTables::GetColorIndex(TColor aColor) const {
  const auto it = std::find(FColorList.begin(), FColorList.end(), aColor);
  return it == FColorList.end() ? -1 : static_cast<int>(it - FColorList.begin());
}

int TZVRTFTables::AddFontFromStyle(const TCustomZVFontInfo& aTextStyle) {
  return FFontTable.AddUnique(aTextStyle.FontName(), aTextStyle.Charset());
}

int TZVRTFTables::AddFontFromStyleEx(const TCustomZVFontInfo& aTextStyle, TZVFontInfoProperties aValidProperties,
                                     bool aRoot) {
  // A root template always gets a font. Another one gets it only if its name or charset is valid:
  // with just the charset valid, "Arial" is added with that charset.
  bool add = aRoot;
  QString name = QStringLiteral("Arial");
  TFontCharset charset = DEFAULT_CHARSET;
  if (aValidProperties.Contains(TZVFontInfoProperty::zvfiFontName)) {
    name = aTextStyle.FontName();
    add = true;
  }
  if (aValidProperties.Contains(TZVFontInfoProperty::zvfiCharset)) {
    charset = aTextStyle.Charset();
    add = true;
  }
  return add ? FFontTable.AddUnique(name, charset) : -1;
}

int TZVRTFTables::GetFontStyleIndex(const TCustomZVFontInfo& aTextStyle) const {
  return FFontTable.Find(aTextStyle.FontName(), aTextStyle.Charset());
}

int TZVRTFTables::GetStyleSheetIndex(int aStyleTemplateNo, bool aCharStyle) const {
  const int i = FStyleSheetMap.IndexOf(aStyleTemplateNo);
  if (i < 0) return -1;
  // A template with a linked character style fills two neighbouring entries. With the map 3, 3, 5,
  // template 3 gives 0, or 1 for the character style; template 5 gives 2 either way.
  if (aCharStyle && i + 1 < FStyleSheetMap.Count() && FStyleSheetMap[i + 1] == aStyleTemplateNo) return i + 1;
  return i;
}

}  // namespace vlx::formats
