// The style sheet's stored settings as one table: name, value as an integer, default. The INI form
// and the model's text dump both walk it, so a new setting is added in one place.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace vlx::model {

class TZVStyle;

struct TZVStyleSetting {
  const char16_t* Key;
  std::function<int(const TZVStyle&)> Get;
  // Enumerations take values outside their range as the default.
  std::function<void(TZVStyle&, int)> Set;
  int Default;
  bool Boolean;
  QString Name() const { return QString::fromUtf16(Key); }
};

// In the stored order.
const std::vector<TZVStyleSetting>& StyleSheetSettings();

}  // namespace vlx::model
