/*
 * Reads text as a Boolean by trying it first as a number, then as one of two words; when neither
 * fits, aValue is left untouched.
 */
#include "platform/rtl/boolstr.h"

#include <QLocale>

#include "platform/rtl/strings.h"

namespace vlx::rtl {

bool TryStrToBool(const QString& s, bool& aValue) {
  const QString text = Trim(s);
  bool isNumber = false;
  const double number = QLocale::c().toDouble(text, &isNumber);
  if (isNumber) {
    // "0.5" and "-1" give true, "0.00" gives false.
    aValue = number != 0.0;
    return true;
  }
  if (AnsiSameText(text, QStringLiteral("True"))) {
    aValue = true;
    return true;
  }
  if (AnsiSameText(text, QStringLiteral("False"))) {
    aValue = false;
    return true;
  }
  return false;
}

bool StrToBoolDef(const QString& s, bool aDefault) {
  bool value = aDefault;
  return TryStrToBool(s, value) ? value : aDefault;
}

}  // namespace vlx::rtl
