/*
 * Converts between the INI text of a template's settings and TVlxTemplateInfo. Reading starts with
 * OpenTemplateInfoFile, whose in-memory INI object is then passed to ReadTemplateInfo;
 * WriteTemplateInfo puts the values back into such an object, and they reach the disk only when
 * the caller has it write its file. One table of keys and fields drives both directions for a
 * variable, so a key is read and written under the same name.
 */
#include "generation/template_info_file.h"

#include <QFile>
#include <QFileInfo>

#include "platform/ini/inifile.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::generation {

using vlx::ini::TCustomIniFile;

namespace {

// The keys of a variable with its fields, in the order the writer writes them.
struct TVariableKey {
  QLatin1String key;
  // A pointer to member, so one loop can reach a different field of whichever variable it is
  // given.
  QString TVlxTemplateVariableInfo::*field;
  bool optional;  // a translation: not written when empty
};

// A new plain field needs only a row here; a new translation also needs its fallBack call in
// ReadTemplateVariable.
const TVariableKey kVariableKeys[] = {
    {kTemplateInfoKeyName, &TVlxTemplateVariableInfo::name, false},
    {kTemplateInfoKeyNameDE, &TVlxTemplateVariableInfo::name_de, true},
    {kTemplateInfoKeyNameFR, &TVlxTemplateVariableInfo::name_fr, true},
    {kTemplateInfoKeyNameES, &TVlxTemplateVariableInfo::name_es, true},
    {kTemplateInfoKeyDescription, &TVlxTemplateVariableInfo::description, false},
    {kTemplateInfoKeyDescriptionDE, &TVlxTemplateVariableInfo::description_de, true},
    {kTemplateInfoKeyDescriptionFR, &TVlxTemplateVariableInfo::description_fr, true},
    {kTemplateInfoKeyDescriptionES, &TVlxTemplateVariableInfo::description_es, true},
    {kTemplateInfoKeyKind, &TVlxTemplateVariableInfo::kind, false},
    {kTemplateInfoKeyDefault, &TVlxTemplateVariableInfo::default_, false},
    {kTemplateInfoKeyValues, &TVlxTemplateVariableInfo::values, false},
    {kTemplateInfoKeyExtra, &TVlxTemplateVariableInfo::extra, false},
};

}  // namespace

std::unique_ptr<vlx::ini::TMemIniFile> OpenTemplateInfoFile(const QString& aFileName) {
  auto ini = std::make_unique<vlx::ini::TMemIniFile>(aFileName);
  if (QFileInfo::exists(aFileName)) {
    QFile file(aFileName);
    // An existing file that cannot be opened must not pass for a missing one: the caller would get
    // empty content, and writing that back would lose the settings.
    if (!file.open(QIODevice::ReadOnly))
      throw vlx::rtl::EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, file.errorString()));
    ini->SetText(vlx::rtl::DecodeTextBytes(file.readAll()));
  }
  return ini;
}

bool IsTemplateVariableSection(const QString& aSection) {
  return vlx::rtl::StartsText(kTemplateInfoVariablePrefix, aSection);
}

TVlxTemplateVariableInfo ReadTemplateVariable(const TCustomIniFile& aIni, const QString& anId) {
  const QString section = kTemplateInfoVariablePrefix + anId;
  TVlxTemplateVariableInfo variable;
  variable.id = anId;
  // Fills the untranslated name and description too, which the fallbacks below copy, so this loop
  // has to come first.
  for (const TVariableKey& key : kVariableKeys) variable.*key.field = aIni.ReadString(section, key.key, QString());
  // Tests whether the key is present, not whether its value is empty: with name=Color and no
  // name.de, name_de becomes "Color", while a present but empty name.de stays empty.
  const auto fallBack = [&](QString& aTranslated, QLatin1String aKey, const QString& aValue) {
    if (!aIni.ValueExists(section, aKey)) aTranslated = aValue;
  };
  fallBack(variable.name_de, kTemplateInfoKeyNameDE, variable.name);
  fallBack(variable.name_fr, kTemplateInfoKeyNameFR, variable.name);
  fallBack(variable.name_es, kTemplateInfoKeyNameES, variable.name);
  fallBack(variable.description_de, kTemplateInfoKeyDescriptionDE, variable.description);
  fallBack(variable.description_fr, kTemplateInfoKeyDescriptionFR, variable.description);
  fallBack(variable.description_es, kTemplateInfoKeyDescriptionES, variable.description);
  return variable;
}

void ReadTemplateInfo(const TCustomIniFile& aIni, TVlxTemplateInfo& aInfo) {
  aInfo.name = aIni.ReadString(kTemplateInfoSectionConfig, kTemplateInfoKeyName, aInfo.name);
  aInfo.category = aIni.ReadString(kTemplateInfoSectionConfig, kTemplateInfoKeyCategory, QString());
  aInfo.extension = aIni.ReadString(kTemplateInfoSectionConfig, kTemplateInfoKeyExtension, QString());
  aInfo.inherits = aIni.ReadString(kTemplateInfoSectionConfig, kTemplateInfoKeyInherits, QString());
  aInfo.variables.clear();
  // Only the prefix's length is cut off, so the id keeps the section's spelling: "VAR_Color" gives
  // "Color".
  for (const QString& section : aIni.ReadSections())
    if (IsTemplateVariableSection(section))
      aInfo.variables.append(ReadTemplateVariable(aIni, section.mid(kTemplateInfoVariablePrefix.size())));
}

void WriteTemplateVariable(TCustomIniFile& aIni, const TVlxTemplateVariableInfo& aVariable) {
  const QString section = kTemplateInfoVariablePrefix + aVariable.id;
  for (const TVariableKey& key : kVariableKeys) {
    const QString& value = aVariable.*key.field;
    // Skipping does not remove a key already in the section; WriteTemplateInfo erases the section
    // beforehand, so there no older translation survives.
    if (key.optional && value.isEmpty()) continue;
    aIni.WriteString(section, key.key, value);
  }
}

void WriteTemplateInfo(TCustomIniFile& aIni, const TVlxTemplateInfo& aInfo) {
  aIni.WriteString(kTemplateInfoSectionConfig, kTemplateInfoKeyName, aInfo.name);
  aIni.WriteString(kTemplateInfoSectionConfig, kTemplateInfoKeyCategory, aInfo.category);
  aIni.WriteString(kTemplateInfoSectionConfig, kTemplateInfoKeyExtension, aInfo.extension);
  aIni.WriteString(kTemplateInfoSectionConfig, kTemplateInfoKeyInherits, aInfo.inherits);
  // Erased before the variables are written, so that removed or renamed ones do not linger. Keys
  // in those sections that the table does not list go too.
  for (const QString& section : aIni.ReadSections())
    if (IsTemplateVariableSection(section)) aIni.EraseSection(section);
  for (const TVlxTemplateVariableInfo& variable : aInfo.variables) WriteTemplateVariable(aIni, variable);
}

}  // namespace vlx::generation
