/*
 * Indexes the installed fonts through fontconfig and hands out shared faces by name and style. The
 * constructor loads a configuration and LoadFamilies turns it into three structures: the entries
 * of each family, a lower-case lookup and the sorted name list. After that fontconfig is not asked
 * again: FindFace follows the alias, picks the entry with the lowest score and opens its file on
 * first use. Face builds on FindFace and adds the fallbacks, while the other queries go through
 * the same alias step, so all of them agree on what a name means.
 */
#include "platform/fonts/fontlibrary.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include <fontconfig/fontconfig.h>

namespace vlx::fonts {

namespace {

// Default and SetDefault share this one pointer, which stays empty until either of them fills it.
std::shared_ptr<TFontLibrary>& DefaultLibrary() {
  static std::shared_ptr<TFontLibrary> library;
  return library;
}

QString FcString(FcPattern* aPattern, const char* aObject, int aIndex = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(aPattern, aObject, aIndex, &value) != FcResultMatch || !value) return {};
  // The string belongs to the pattern, so it is copied here and outlives the font set.
  return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

int FcInt(FcPattern* aPattern, const char* aObject, int aDefault) {
  int value = aDefault;
  if (FcPatternGetInteger(aPattern, aObject, 0, &value) != FcResultMatch) return aDefault;
  return value;
}

}  // namespace

const std::vector<TFontAlias>& FontAliases() {
  static const std::vector<TFontAlias> aliases = {
      {"Arial", "Liberation Sans"},       {"Helvetica", "Liberation Sans"},   {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"}, {"Tahoma", "DejaVu Sans"},          {"Verdana", "DejaVu Sans"},
      {"Segoe UI", "DejaVu Sans"},        {"Arial Unicode MS", "DejaVu Sans"}};
  return aliases;
}

// The table is applied once, without following the result further, and takes precedence over the
// installed names.
QString FontAliasTarget(const QString& aName) {
  for (const TFontAlias& alias : FontAliases())
    if (aName.compare(QLatin1String(alias.Name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(alias.Family);
  return aName;
}

TFontLibrary::TFontLibrary(const QString& aConfigFile) {
  FcConfig* config = nullptr;
  if (aConfigFile.isEmpty()) {
    config = FcInitLoadConfigAndFonts();
  } else {
    config = FcConfigCreate();
    const QByteArray name = aConfigFile.toUtf8();
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(name.constData()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
      // The destructor does not run when a constructor throws, so the configuration has to be
      // released here.
      FcConfigDestroy(config);
      throw EFontError(QStringLiteral("The font configuration \"%1\" cannot be loaded").arg(aConfigFile));
    }
  }
  if (!config) throw EFontError(QStringLiteral("The system font configuration cannot be loaded"));
  FConfig = config;
  LoadFamilies();
}

TFontLibrary::~TFontLibrary() {
  // This drops only the library's own references; a face that a caller still holds stays alive, as
  // it keeps its file bytes itself.
  FFaces.clear();
  FFacesByFile.clear();
  if (FConfig) FcConfigDestroy(static_cast<FcConfig*>(FConfig));
}

// If building the system library throws, the pointer stays empty and the next call tries again.
TFontLibrary& TFontLibrary::Default() {
  auto& library = DefaultLibrary();
  if (!library) library = std::make_shared<TFontLibrary>();
  return *library;
}

// The previous library is released here unless someone else holds it, so a reference obtained
// earlier from Default must not be used after that.
void TFontLibrary::SetDefault(std::shared_ptr<TFontLibrary> aLibrary) { DefaultLibrary() = std::move(aLibrary); }

void TFontLibrary::LoadFamilies() {
  // An empty pattern matches every font; the object set names the properties each result carries.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FONTFORMAT, FC_OUTLINE, nullptr);
  FcFontSet* set = FcFontList(static_cast<FcConfig*>(FConfig), pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      const QString format = FcString(font, FC_FONTFORMAT);
      // Fonts in other formats are left out of the index altogether, so no lookup can return them.
      if (format != QLatin1String("TrueType") && format != QLatin1String("CFF")) continue;
      // Only the first family name a font lists is used as its key.
      const QString family = FcString(font, FC_FAMILY);
      const QString file = FcString(font, FC_FILE);
      if (family.isEmpty() || file.isEmpty()) continue;
      TEntry entry;
      entry.File = file;
      entry.Index = FcInt(font, FC_INDEX, 0);
      entry.Weight = FcInt(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
      entry.Slant = FcInt(font, FC_SLANT, FC_SLANT_ROMAN);
      entry.Width = FcInt(font, FC_WIDTH, FC_WIDTH_NORMAL);
      FEntries[family].append(entry);
      FFamilyByKey.insert(family.toLower(), family);
    }
    FcFontSetDestroy(set);
  }
  // Faces in a stable order whatever order fontconfig lists files in.
  for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
    std::sort(it->begin(), it->end(),
              [](const TEntry& a, const TEntry& b) { return std::tie(a.File, a.Index) < std::tie(b.File, b.Index); });
  QStringList names = FEntries.keys();
  for (const TFontAlias& alias : FontAliases())
    if (FEntries.contains(QString::fromLatin1(alias.Family)) &&
        !FFamilyByKey.contains(QString::fromLatin1(alias.Name).toLower()))
      names.append(QString::fromLatin1(alias.Name));
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Names that differ only in case fall back to an exact comparison; without it their order
    // would depend on the hash order of the keys.
    return c != 0 ? c < 0 : a < b;
  });
  FFamilies = names;
}

bool TFontLibrary::IsInstalled(const QString& aName) const {
  return FFamilyByKey.contains(FontAliasTarget(aName).toLower());
}

bool TFontLibrary::IsTrueType(const QString& aName) {
  // This opens the regular face, so the first question about a family reads its font file.
  auto face = FindFace(aName, false, false);
  return face && face->HasGlyfTable();
}

std::shared_ptr<TFontFace> TFontLibrary::FindFace(const QString& aName, bool aBold, bool aItalic) {
  const auto family = FFamilyByKey.constFind(FontAliasTarget(aName).toLower());
  if (family == FFamilyByKey.constEnd()) return nullptr;
  // The key is built from the installed family, so Arial and Helvetica share the entries of
  // Liberation Sans.
  const QString key = QStringLiteral("%1|%2|%3").arg(family->toLower()).arg(int(aBold)).arg(int(aItalic));
  if (auto it = FFaces.constFind(key); it != FFaces.constEnd()) return *it;

  // The nearest face: normal width first, then weight, then slant.
  const int wantWeight = aBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  const QList<TEntry>& entries = FEntries[*family];
  const TEntry* best = nullptr;
  long bestScore = 0;
  for (const TEntry& e : entries) {
    const bool slanted = e.Slant != FC_SLANT_ROMAN;
    // The factors keep the criteria apart: a slant mismatch costs at most 6, less than one step of
    // weight at 10, and one step of width outweighs any weight gap. For bold italic in a family
    // with only regular (80) and bold (200), regular scores 120 * 10 + 5 = 1205 and bold scores 5,
    // so bold is taken and its slant is synthesised.
    const long score = long(std::abs(e.Width - FC_WIDTH_NORMAL)) * 100000 + long(std::abs(e.Weight - wantWeight)) * 10 +
                       (slanted != aItalic ? 5 : 0) + (slanted && e.Slant != FC_SLANT_ITALIC ? 1 : 0);
    // The strict comparison gives a tie to the earlier entry, so the choice rests on the sort by
    // file and index in LoadFamilies.
    if (!best || score < bestScore) {
      best = &e;
      bestScore = score;
    }
  }
  if (!best) return nullptr;
  // Demibold already counts as bold, so a bold request met by such a face is not emboldened
  // further.
  const bool bold = best->Weight >= FC_WEIGHT_DEMIBOLD;
  const bool italic = best->Slant != FC_SLANT_ROMAN;
  const QString fileKey = QStringLiteral("%1#%2").arg(best->File).arg(best->Index);
  std::shared_ptr<TFontFace> face;
  if (bold == aBold && italic == aItalic) {
    face = FFacesByFile.value(fileKey);
    if (!face) {
      face = std::make_shared<TFontFace>(best->File, best->Index, *family, bold, italic);
      FFacesByFile.insert(fileKey, face);
    }
  } else {
    // A face of its own, so the synthetic marks do not reach the real style's users.
    face = std::make_shared<TFontFace>(best->File, best->Index, *family, aBold, aItalic);
    // Only a missing bold or slant is marked. A regular style asked of a family with only bold
    // faces gets the bold outlines and no mark.
    face->SyntheticBold = aBold && !bold;
    face->SyntheticItalic = aItalic && !italic;
  }
  FFaces.insert(key, face);
  return face;
}

void TFontLibrary::GetFontCharsets(const QString& aName, std::vector<int>& aList) {
  for (bool bold : {false, true})
    for (bool italic : {false, true}) {
      auto face = FindFace(aName, bold, italic);
      // FindFace returns null only for a name that is not installed, which holds for all four
      // styles alike. A style the family lacks yields its nearest face, whose repeated values the
      // search below filters out.
      if (!face) return;
      for (int charset : face->Charsets())
        if (std::find(aList.begin(), aList.end(), charset) == aList.end()) aList.push_back(charset);
    }
}

std::shared_ptr<TFontFace> TFontLibrary::Face(const QString& aName, bool aBold, bool aItalic) {
  if (auto face = FindFace(aName, aBold, aItalic)) return face;
  if (auto face = FindFace(QStringLiteral("Arial"), aBold, aItalic)) return face;
  // FFamilies is sorted, so the last resort is the same for the same set of installed fonts.
  for (const QString& family : FFamilies)
    if (auto face = FindFace(family, aBold, aItalic)) return face;
  throw EFontError(QStringLiteral("No font is installed"));
}

}  // namespace vlx::fonts
