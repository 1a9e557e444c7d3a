// The settings file of a template folder, "template.info": an INI file with a [config] section
// and one [var_<id>] section per template variable (section and key names ignore letter case).
// Report templates keep further sections in the same file; the writer leaves them alone.
#pragma once

#include <QLatin1String>
#include <QString>
#include <memory>

#include "generation/generator_types.h"

namespace vlx::ini {
class TCustomIniFile;
class TMemIniFile;
}  // namespace vlx::ini

namespace vlx::generation {

inline constexpr QLatin1String kTemplateInfoFileName{"template.info"};

inline constexpr QLatin1String kTemplateInfoSectionConfig{"config"};
inline constexpr QLatin1String kTemplateInfoKeyName{"name"};
inline constexpr QLatin1String kTemplateInfoKeyCategory{"category"};
inline constexpr QLatin1String kTemplateInfoKeyExtension{"extension"};
inline constexpr QLatin1String kTemplateInfoKeyInherits{"inherits"};
inline constexpr QLatin1String kTemplateInfoKeyLinkFormatTopic{"linkformattopic"};
inline constexpr QLatin1String kTemplateInfoKeyLinkFormatAnchor{"linkformatanchor"};
inline constexpr QLatin1String kTemplateInfoDefaultLinkFormatTopic{"%helpid%.html"};
inline constexpr QLatin1String kTemplateInfoDefaultLinkFormatAnchor{"%helpid%.html#%anchorname%"};

// A variable's section is this prefix followed by its id.
inline constexpr QLatin1String kTemplateInfoVariablePrefix{"var_"};
inline constexpr QLatin1String kTemplateInfoKeyNameDE{"name.de"};
inline constexpr QLatin1String kTemplateInfoKeyNameFR{"name.fr"};
inline constexpr QLatin1String kTemplateInfoKeyNameES{"name.es"};
inline constexpr QLatin1String kTemplateInfoKeyDescription{"description"};
inline constexpr QLatin1String kTemplateInfoKeyDescriptionDE{"description.de"};
inline constexpr QLatin1String kTemplateInfoKeyDescriptionFR{"description.fr"};
inline constexpr QLatin1String kTemplateInfoKeyDescriptionES{"description.es"};
inline constexpr QLatin1String kTemplateInfoKeyKind{"kind"};
inline constexpr QLatin1String kTemplateInfoKeyDefault{"default"};
inline constexpr QLatin1String kTemplateInfoKeyValues{"values"};
inline constexpr QLatin1String kTemplateInfoKeyExtra{"extra"};

// Opens a template.info in memory; UpdateFile writes it back as UTF-8. The text is decoded by its
// byte-order mark, else as UTF-8 when valid, else as Windows-1252, so no character is lost. A
// missing file gives an empty content; an existing file that cannot be read raises EInOutError
// "Cannot open file "<name>". <reason>".
std::unique_ptr<vlx::ini::TMemIniFile> OpenTemplateInfoFile(const QString& aFileName);

// True for a section that declares a variable ("var_" prefix, any letter case).
bool IsTemplateVariableSection(const QString& aSection);

// Reads [config] into aInfo (name keeps its current value when the key is absent; category,
// extension and inherits become empty) and replaces aInfo.variables by the declared variables in
// the order of their sections. Translated names and descriptions fall back to the untranslated.
void ReadTemplateInfo(const vlx::ini::TCustomIniFile& aIni, TVlxTemplateInfo& aInfo);
// The variable declared in section "var_" + anId.
TVlxTemplateVariableInfo ReadTemplateVariable(const vlx::ini::TCustomIniFile& aIni, const QString& anId);

// Writes name, category, extension and inherits to [config] (other [config] keys stay), erases
// every variable section and writes aInfo.variables in order. Empty translations are not written.
void WriteTemplateInfo(vlx::ini::TCustomIniFile& aIni, const TVlxTemplateInfo& aInfo);
void WriteTemplateVariable(vlx::ini::TCustomIniFile& aIni, const TVlxTemplateVariableInfo& aVariable);

}  // namespace vlx::generation
