#include "data/running_generator.h"

#include <optional>

namespace vlx::data {

namespace {

// A setting's Boolean reading: a Boolean as it is, a number as non-zero, a text "true"/"false"
// (any case) or a number; nothing for an unassigned value or other text.
std::optional<bool> CustomSettingBoolean(const QVariant& aValue) {
  if (!aValue.isValid() || aValue.isNull()) return std::nullopt;
  if (aValue.typeId() == QMetaType::Bool) return aValue.toBool();
  const QString text = aValue.toString().trimmed();
  if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const qlonglong n = text.toLongLong(&ok);
  if (ok) return n != 0;
  return std::nullopt;
}

}  // namespace

bool IVlxRunningGenerator::CustomSettingIsTrue(const QString& aName) const {
  return CustomSettingBoolean(GetCustomSettingValue(aName)) == true;
}

bool IVlxRunningGenerator::CustomSettingIsFalse(const QString& aName) const {
  return CustomSettingBoolean(GetCustomSettingValue(aName)) == false;
}

}  // namespace vlx::data
