// The INI forms of the style sheet and everything in it: text and paragraph styles (with their
// borders, backgrounds and tab stops), list styles, style templates, the style template file
// (ZVST: section "Styles" with the "Units" of its sizes) and the sheet as an INI section, an INI
// file or a registry key. Value conventions: document/formats/ini/styleini.h.
//
// Keys are a pattern with one "%s" replaced by the property name ("Font%s0" and "Name" give
// "FontName0"). Integers and booleans are written only when they differ from their defaults.
// Loading replaces what the object held; counts are capped by the process-wide list limit.
#pragma once

#include <QString>

#include "document/model/zvcolors.h"
#include "document/model/zvstyletypes.h"

namespace vlx::ini {
class TCustomIniFile;
}
namespace vlx::settings {
class TVlxSettingsStore;
}
namespace vlx::model {
class TCustomFontOrParaZVInfo;
class TCustomZVFontInfo;
class TCustomZVParaInfo;
class TFontInfos;
class TParaInfos;
class TZVRect;
class TZVBooleanRect;
class TZVBorder;
class TZVBackgroundRect;
class TZVTabInfos;
struct TZVMarkerFont;
class TZVListLevel;
class TZVListInfo;
class TZVListInfos;
class TZVStyleTemplate;
class TZVStyleTemplateCollection;
class TZVStyle;
}  // namespace vlx::model

namespace vlx::formats {

using vlx::ini::TCustomIniFile;

// StyleName, BaseStyleNo, Standard and (unless the sheet ignores templates) StyleTemplateId.
void SaveBaseToINI(const vlx::model::TCustomFontOrParaZVInfo& s, TCustomIniFile& aIni, const QString& aSection,
                   const QString& aPattern);
void LoadBaseFromINI(vlx::model::TCustomFontOrParaZVInfo& s, const TCustomIniFile& aIni, const QString& aSection,
                     const QString& aPattern, const QString& aDefaultName);

// Each side only when its flag is set.
void SaveToINI(const vlx::model::TZVRect& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
               bool aLeft, bool aRight, bool aTop, bool aBottom);
void LoadFromINI(vlx::model::TZVRect& s, const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern);
void SaveToINI(const vlx::model::TZVBooleanRect& s, TCustomIniFile& aIni, const QString& aSection,
               const QString& aPattern, bool aLeft, bool aRight, bool aTop, bool aBottom);
void LoadFromINI(vlx::model::TZVBooleanRect& s, const TCustomIniFile& aIni, const QString& aSection,
                 const QString& aPattern);
// The members of aProperties.
void SaveToINI(const vlx::model::TZVBorder& s, TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
               vlx::model::TZVParaInfoProperties aProperties);
void LoadFromINI(vlx::model::TZVBorder& s, const TCustomIniFile& aIni, const QString& aSection,
                 const QString& aPattern);
void SaveToINI(const vlx::model::TZVBackgroundRect& s, TCustomIniFile& aIni, const QString& aSection,
               const QString& aPattern, vlx::model::TZVParaInfoProperties aProperties);
void LoadFromINI(vlx::model::TZVBackgroundRect& s, const TCustomIniFile& aIni, const QString& aSection,
                 const QString& aPattern);
// "TabCount", then each stop under "Tab%s<i>".
void SaveToINI(const vlx::model::TZVTabInfos& s, TCustomIniFile& aIni, const QString& aSection,
               const QString& aPattern);
void LoadFromINI(vlx::model::TZVTabInfos& s, const TCustomIniFile& aIni, const QString& aSection,
                 const QString& aPattern);

// The members in aProperties; a style sheet entry (TFontInfo) adds Jump, NextStyleNo and Unicode.
void SaveToINI(const vlx::model::TCustomZVFontInfo& s, TCustomIniFile& aIni, const QString& aSection,
               const QString& aPattern, vlx::model::TZVFontInfoProperties aProperties);
// Reads every key; for an entry aJumpByDefault and aDefJumpCursor apply when the "Jump" key is
// missing (the key is then written back).
void LoadFromINI(vlx::model::TCustomZVFontInfo& s, TCustomIniFile& aIni, const QString& aSection,
                 const QString& aPattern, bool aJumpByDefault, vlx::model::TCursor aDefJumpCursor);
// "FontsCount", then each style with the pattern "Font%s<index>"; loading: "FontsCount" (default 6)
// styles, styles 4 and 5 hypertext by default.
void SaveToINI(const vlx::model::TFontInfos& s, TCustomIniFile& aIni, const QString& aSection);
void LoadFromINI(vlx::model::TFontInfos& s, TCustomIniFile& aIni, const QString& aSection,
                 vlx::model::TCursor aDefJumpCursor);

// The members in aProperties; a sheet entry (TParaInfo) adds NextParaNo and DefStyleNo.
void SaveToINI(const vlx::model::TCustomZVParaInfo& s, TCustomIniFile& aIni, const QString& aSection,
               const QString& aPattern, vlx::model::TZVParaInfoProperties aProperties);
void LoadFromINI(vlx::model::TCustomZVParaInfo& s, const TCustomIniFile& aIni, const QString& aSection,
                 const QString& aPattern);
// "ParasCount" (default 2 when reading), then each style with the pattern "Para%s<index>".
void SaveToINI(const vlx::model::TParaInfos& s, TCustomIniFile& aIni, const QString& aSection);
void LoadFromINI(vlx::model::TParaInfos& s, const TCustomIniFile& aIni, const QString& aSection);

// "name,height,style letters,pitch,colour,charset"; the colour as a colour name or "$" and eight
// hexadecimal digits.
QString MarkerFontToText(const vlx::model::TZVMarkerFont& aFont);
// Takes the fields in that order, as many as are present. A height, pitch, charset or colour that
// does not convert raises EConvertError; the fields before it stay applied.
void TextToMarkerFont(const QString& aText, vlx::model::TZVMarkerFont& aFont);

void SaveToINI(const vlx::model::TZVListLevel& s, TCustomIniFile& aIni, const QString& aSection,
               const QString& aPattern);
void LoadFromINI(vlx::model::TZVListLevel& s, const TCustomIniFile& aIni, const QString& aSection,
                 const QString& aPattern);
// The style's keys and its levels under "Lvl%s<j>".
void SaveToINI(const vlx::model::TZVListInfo& s, TCustomIniFile& aIni, const QString& aSection,
               const QString& aPattern);
void LoadFromINI(vlx::model::TZVListInfo& s, const TCustomIniFile& aIni, const QString& aSection,
                 const QString& aPattern);
// "ListCount", then each style under "List%s<i>".
void SaveToINI(const vlx::model::TZVListInfos& s, TCustomIniFile& aIni, const QString& aSection);
void LoadFromINI(vlx::model::TZVListInfos& s, const TCustomIniFile& aIni, const QString& aSection);

void SaveToINI(const vlx::model::TZVStyleTemplate& s, TCustomIniFile& aIni, const QString& aSection,
               const QString& aPattern);
void LoadFromINI(vlx::model::TZVStyleTemplate& s, TCustomIniFile& aIni, const QString& aSection,
                 const QString& aPattern);
// "STItemCount", then template i under "ST%s<i>". Loading clears first; the caller calls
// UpdateReferences.
void SaveToINI(const vlx::model::TZVStyleTemplateCollection& s, TCustomIniFile& aIni, const QString& aSection);
void LoadFromINI(vlx::model::TZVStyleTemplateCollection& s, TCustomIniFile& aIni, const QString& aSection);
// Style template files: section "Styles" with "Units". Loading resolves the references and converts
// the sizes from the stored units to aUnits (through aZVStyle, else the collection's sheet).
void SaveToZVSTIni(const vlx::model::TZVStyleTemplateCollection& s, TCustomIniFile& aIni,
                   vlx::model::TZVStyleUnits aUnits);
void LoadFromZVSTIni(vlx::model::TZVStyleTemplateCollection& s, TCustomIniFile& aIni, vlx::model::TZVStyleUnits aUnits,
                     const vlx::model::TZVStyle* aZVStyle);
// Over a file: false, without raising, when anything fails.
bool SaveToZVST(const vlx::model::TZVStyleTemplateCollection& s, const QString& aFileName,
                vlx::model::TZVStyleUnits aUnits);
bool LoadFromZVST(vlx::model::TZVStyleTemplateCollection& s, const QString& aFileName, vlx::model::TZVStyleUnits aUnits,
                  const vlx::model::TZVStyle* aZVStyle);
// Templates of the file replace those of the same name, others are added; parents and next
// templates are then matched by name.
bool InsertFromZVST(vlx::model::TZVStyleTemplateCollection& s, const QString& aFileName,
                    vlx::model::TZVStyleUnits aUnits, const vlx::model::TZVStyle* aZVStyle);

// Erases the section, then the settings that differ from their defaults and the collections.
void SaveToINI(const vlx::model::TZVStyle& s, TCustomIniFile& aIni, const QString& aSection);
// Units first (as stored), every setting, then the collections; the references are resolved.
void LoadFromINI(vlx::model::TZVStyle& s, TCustomIniFile& aIni, const QString& aSection);
// Over an INI file (EIniFileException when it cannot be written).
void SaveINI(const vlx::model::TZVStyle& s, const QString& aFileName, const QString& aSection);
void LoadINI(vlx::model::TZVStyle& s, const QString& aFileName, const QString& aSection);
// Over the registry key aBaseKey of a settings store (the user's by default), the section being its
// sub-key "ZVStyle".
void SaveReg(const vlx::model::TZVStyle& s, const QString& aBaseKey,
             vlx::settings::TVlxSettingsStore* aStore = nullptr);
void LoadReg(vlx::model::TZVStyle& s, const QString& aBaseKey, vlx::settings::TVlxSettingsStore* aStore = nullptr);

}  // namespace vlx::formats
