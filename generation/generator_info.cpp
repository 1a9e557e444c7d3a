/*
 * Keeps the changing state of one generation run and turns template variables into typed values.
 * Setting the file name normalises it, and setting the topic also passes it to the project through
 * the session. The variable lookup relies on the template info and build id set beforehand: it
 * searches the first and reads stored values under the second.
 */
#include "generation/generator_info.h"

#include "generation/html_utils.h"
#include "generation/project_link.h"
#include "platform/rtl/boolstr.h"
#include "platform/rtl/strings.h"

namespace vlx::generation {

TVlxGeneratorInfo::TVlxGeneratorInfo(data::TVlxDataSession* aSession) : FSession(aSession) {}

void TVlxGeneratorInfo::SetCurrentFile(const QString& aValue) {
  // Leading "./", "../" and separators go; a name's own leading dot (".htaccess") stays.
  QString name = aValue;
  // Each pass strips one prefix and starts again, so mixed ones go too: "/.././a.htm" becomes
  // ".././a.htm", "./a.htm", then "a.htm". A "../" further inside the name stays.
  for (;;) {
    if (name.startsWith(u'/') || name.startsWith(u'\\')) name.remove(0, 1);
    else if (name.startsWith(QStringLiteral("./")) || name.startsWith(QStringLiteral(".\\"))) name.remove(0, 2);
    else if (name.startsWith(QStringLiteral("../")) || name.startsWith(QStringLiteral("..\\"))) name.remove(0, 3);
    else if (name == QStringLiteral(".") || name == QStringLiteral("..")) name.clear();
    else break;
  }
  FCurrentFile = name;
}

void TVlxGeneratorInfo::SetCurrentTopic(const QString& aValue) {
  FCurrentTopic = aValue;
  SetProjectCurrentTopic(FSession, aValue);
}

void TVlxGeneratorInfo::ResetLogCounts() {
  FLogInfoCount = 0;
  FLogWarningCount = 0;
  FLogErrorCount = 0;
}

void TVlxGeneratorInfo::CountLogLine(TVlxGeneratorLogType aLogType) {
  switch (aLogType) {
    case TVlxGeneratorLogType::ltInfo: ++FLogInfoCount; break;
    case TVlxGeneratorLogType::ltWarning: ++FLogWarningCount; break;
    case TVlxGeneratorLogType::ltError: ++FLogErrorCount; break;
    default: break;
  }
}

QVariant TVlxGeneratorInfo::GetCustomSettingValue(const QString& aCustomSetting) const {
  using vlx::rtl::SameText;
  // The first match in list order decides, as every path after a match returns.
  for (const TVlxTemplateVariableInfo& variable : FTemplateInfo.variables) {
    if (!SameText(aCustomSetting, variable.id) && !SameText(aCustomSetting, QStringLiteral("var_") + variable.id))
      continue;
    // The window stores a value under the bare id, so "var_" + id reads that row too.
    const std::optional<QString> meta = ProjectBuildMetaValue(FSession, FCurrentBuildId, variable.id);
    const auto isKind = [&variable](const char* aKind) { return SameText(variable.kind, QLatin1String(aKind)); };
    // Only a missing row brings the default; a stored empty string is returned as it is.
    if (isKind("string") || isKind("libpicture") || isKind("memo") || isKind("enum"))
      return meta ? *meta : variable.default_;
    if (isKind("int")) {
      int value = 0;
      // Stored text that is no integer counts as missing: "abc" with default "10" gives 10.
      if (meta && vlx::rtl::TryStrToInt(vlx::rtl::Trim(*meta), value)) return value;
      return vlx::rtl::StrToIntDef(vlx::rtl::Trim(variable.default_), 0);
    }
    if (isKind("bool")) {
      // A default that cannot be read as a boolean counts as true.
      const bool fallback = vlx::rtl::StrToBoolDef(variable.default_, true);
      return meta ? vlx::rtl::StrToBoolDef(*meta, fallback) : fallback;
    }
    if (isKind("color")) {
      int value = 0;
      if (meta && vlx::rtl::TryStrToInt(vlx::rtl::Trim(*meta), value)) return value;
      // Stored colours are parsed as integers, but the default as hex text.
      return HexToTColor(variable.default_);
    }
    return QString();
  }
  return QVariant();
}

}  // namespace vlx::generation
