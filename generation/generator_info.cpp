#include "generation/generator_info.h"

#include "generation/html_utils.h"
#include "generation/project_link.h"
#include "platform/rtl/boolstr.h"
#include "platform/rtl/strings.h"

namespace vlx::generation {

TVlxGeneratorInfo::TVlxGeneratorInfo() = default;

void TVlxGeneratorInfo::SetCurrentFile(const QString& aValue) {
  qsizetype start = 0;
  while (start < aValue.size() && (aValue[start] == u'.' || aValue[start] == u'/' || aValue[start] == u'\\')) ++start;
  FCurrentFile = aValue.mid(start);
}

void TVlxGeneratorInfo::SetCurrentTopic(const QString& aValue) {
  FCurrentTopic = aValue;
  if (const auto& setCurrent = GenerationProjectLink().SetCurrentTopic) setCurrent(aValue);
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
  for (const TVlxTemplateVariableInfo& variable : FTemplateInfo.variables) {
    if (!SameText(aCustomSetting, variable.id) && !SameText(aCustomSetting, QStringLiteral("var_") + variable.id))
      continue;
    const std::optional<QString> meta = ProjectBuildMetaValue(FCurrentBuildId, aCustomSetting);
    const auto isKind = [&variable](const char* aKind) { return SameText(variable.kind, QLatin1String(aKind)); };
    if (isKind("string") || isKind("libpicture") || isKind("memo") || isKind("enum"))
      return meta ? *meta : variable.default_;
    if (isKind("int")) {
      int value = 0;
      if (meta && vlx::rtl::TryStrToInt(vlx::rtl::Trim(*meta), value)) return value;
      return vlx::rtl::StrToIntDef(vlx::rtl::Trim(variable.default_), 0);
    }
    if (isKind("bool")) {
      const bool fallback = vlx::rtl::StrToBoolDef(variable.default_, true);
      return meta ? vlx::rtl::StrToBoolDef(*meta, fallback) : fallback;
    }
    if (isKind("color")) {
      int value = 0;
      if (meta && vlx::rtl::TryStrToInt(vlx::rtl::Trim(*meta), value)) return value;
      return HexToTColor(variable.default_);
    }
    return QString();
  }
  return QVariant();
}

}  // namespace vlx::generation
