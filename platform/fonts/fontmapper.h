// Which installed font draws a text: the requested name made a TrueType family, then the fallback
// chain for runs the font cannot draw (the fonts that already drew runs, newest first, then the
// installed families by name with "Arial Unicode MS" last). One mapper serves one document, so a
// fallback found for one line is tried first on the next.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/fonts/fontlibrary.h"

namespace vlx::fonts {

class TFontMapper {
 public:
  explicit TFontMapper(TFontLibrary& aLibrary = TFontLibrary::Default());

  TFontLibrary& Library() const { return FLibrary; }
  // Installed family names in fallback order ("Arial Unicode MS" moved to the end).
  const QStringList& SysFontList() const { return FSysFontList; }
  // Fonts that shaped runs, in order of first use.
  const QStringList& AllUsedFonts() const { return FAllUsedFonts; }
  void AddUsedFont(const QString& aName);

  // The TrueType name for aName: a recorded mapping ("Courier" -> "Courier New", "MS Sans Serif" ->
  // "Arial" when installed), the name itself when installed with TrueType outlines, else "Arial"
  // (and the mapping is recorded).
  QString TrueTypeName(const QString& aName);
  // The next fallback from the used fonts, newest first, skipping aRequested; advances aIndex.
  // Empty when none is left.
  QString NextFromUsed(const QString& aRequested, int& aIndex) const;
  // The next installed family at or after aIndex not yet used; advances aIndex past it. Empty when
  // aIndex is out of range or every remaining family is used.
  QString NextInstalled(int& aIndex) const;
  // The face has Basic Latin (OS/2 Unicode range bit 0), cached by name.
  bool IsLatinRangePresent(const QString& aName, bool aBold, bool aItalic);

 private:
  TFontLibrary& FLibrary;
  QStringList FSysFontList;
  QStringList FAllUsedFonts;
  QHash<QString, QString> FMappedFonts;  // lower-case name -> name to use
  QHash<QString, bool> FLatinRange;      // lower-case name -> answer
};

}  // namespace vlx::fonts
