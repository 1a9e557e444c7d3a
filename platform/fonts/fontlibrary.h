// The installed fonts: family names through an alias table first (the metric-compatible faces
// Debian ships stand in for the names documents use), then fontconfig; faces are opened once and
// shared. One library per process serves the layout, the canvases and the PDF writer.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/fonts/fontface.h"

namespace vlx::fonts {

// The name a document uses and the installed family that stands in for it.
struct TFontAlias {
  const char* Name;
  const char* Family;
};
// Arial, Helvetica -> Liberation Sans; Times New Roman -> Liberation Serif; Courier New -> Liberation
// Mono; Tahoma, Verdana, Segoe UI, Arial Unicode MS -> DejaVu Sans.
const std::vector<TFontAlias>& FontAliases();
// The family an alias stands for (case-insensitive), else aName unchanged.
QString FontAliasTarget(const QString& aName);

class TFontLibrary {
 public:
  // Fonts of the fontconfig file aConfigFile (a private fonts.conf pins the fonts tests see); an
  // empty name loads the system configuration. Throws EFontError when the file cannot be loaded.
  explicit TFontLibrary(const QString& aConfigFile = QString());
  ~TFontLibrary();
  TFontLibrary(const TFontLibrary&) = delete;
  TFontLibrary& operator=(const TFontLibrary&) = delete;

  // The process's library: the one installed by SetDefault, else the system's (made on first use).
  static TFontLibrary& Default();
  static void SetDefault(std::shared_ptr<TFontLibrary> aLibrary);

  // Family names as the platform lists installed fonts: every installed family and every alias
  // whose family is installed, sorted by name without case.
  const QStringList& Families() const { return FFamilies; }
  bool IsInstalled(const QString& aName) const;
  // Installed with TrueType outlines (its regular face has a "glyf" table).
  bool IsTrueType(const QString& aName);

  // The face of an installed family (aliases followed); nullptr when the name is not installed.
  // A style the family lacks is taken from its nearest face and marked synthetic.
  std::shared_ptr<TFontFace> FindFace(const QString& aName, bool aBold, bool aItalic);
  // Adds to aList, once each and in the order the faces give them, the character sets the family
  // of aName is installed in (every face of the family); nothing for a name not installed.
  void GetFontCharsets(const QString& aName, std::vector<int>& aList);
  // As FindFace, but an unknown name gets "Arial"'s face (then any installed face); throws
  // EFontError only when no font at all is installed.
  std::shared_ptr<TFontFace> Face(const QString& aName, bool aBold, bool aItalic);

 private:
  struct TEntry {
    QString File;
    int Index = 0;
    int Weight = 0;
    int Slant = 0;
    int Width = 100;
  };
  void LoadFamilies();
  void* FConfig = nullptr;  // FcConfig
  QStringList FFamilies;
  QHash<QString, QString> FFamilyByKey;               // lower-case name -> installed family
  QHash<QString, QList<TEntry>> FEntries;             // installed family -> its faces
  QHash<QString, std::shared_ptr<TFontFace>> FFaces;  // family|bold|italic
  QHash<QString, std::shared_ptr<TFontFace>> FFacesByFile;
};

}  // namespace vlx::fonts
