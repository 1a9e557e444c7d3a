/*
 * Chooses font names for the text of one document, relying on TFontLibrary for what is installed.
 * The constructor fixes the fallback order and two preset mappings. NextFromUsed and NextInstalled
 * are cursors whose position the caller keeps, starting at 0, and both depend on the list that
 * AddUsedFont fills.
 */
#include "platform/fonts/fontmapper.h"

namespace vlx::fonts {

TFontMapper::TFontMapper(TFontLibrary& aLibrary) : FLibrary(aLibrary) {
  const QString unicodeMs = QStringLiteral("Arial Unicode MS");
  for (const QString& name : FLibrary.Families())
    if (name.compare(unicodeMs, Qt::CaseInsensitive) != 0) FSysFontList.append(name);
  if (FLibrary.IsInstalled(unicodeMs)) FSysFontList.append(unicodeMs);
  if (FLibrary.IsInstalled(QStringLiteral("Courier New")))
    FMappedFonts.insert(QStringLiteral("courier"), QStringLiteral("Courier New"));
  if (FLibrary.IsInstalled(QStringLiteral("Arial")))
    FMappedFonts.insert(QStringLiteral("ms sans serif"), QStringLiteral("Arial"));
}

void TFontMapper::AddUsedFont(const QString& aName) {
  if (!FAllUsedFonts.contains(aName)) FAllUsedFonts.append(aName);
}

QString TFontMapper::TrueTypeName(const QString& aName) {
  const QString key = aName.toLower();
  if (auto it = FMappedFonts.constFind(key); it != FMappedFonts.constEnd()) return *it;
  if (!FLibrary.IsInstalled(aName) || !FLibrary.IsTrueType(aName)) {
    // The substitute is recorded under the requested name, so the library is asked only once.
    FMappedFonts.insert(key, QStringLiteral("Arial"));
    return QStringLiteral("Arial");
  }
  FMappedFonts.insert(key, aName);
  return aName;
}

QString TFontMapper::NextFromUsed(const QString& aRequested, int& aIndex) const {
  const int count = int(FAllUsedFonts.size());
  while (aIndex < count) {
    // The index counts back from the end: with three used fonts, 0 reads position 2, the newest.
    const QString& name = FAllUsedFonts.at(count - aIndex - 1);
    ++aIndex;
    if (name != aRequested) return name;
  }
  return {};
}

QString TFontMapper::NextInstalled(int& aIndex) const {
  const int count = int(FSysFontList.size());
  if (aIndex < 0 || aIndex >= count) return {};
  while (aIndex < count) {
    const QString& name = FSysFontList.at(aIndex);
    ++aIndex;
    // Used fonts are skipped because NextFromUsed already offers them.
    if (!FAllUsedFonts.contains(name)) return name;
  }
  return {};
}

bool TFontMapper::IsLatinRangePresent(const QString& aName, bool aBold, bool aItalic) {
  const QString key = aName.toLower();
  // The key leaves out the style, so the first style asked for settles the answer for the others.
  if (auto it = FLatinRange.constFind(key); it != FLatinRange.constEnd()) return *it;
  auto face = FLibrary.Face(aName, aBold, aItalic);
  const bool latin = face->UnicodeRangeBit(0);
  FLatinRange.insert(key, latin);
  return latin;
}

}  // namespace vlx::fonts
