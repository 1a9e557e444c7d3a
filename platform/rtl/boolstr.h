// Text to Boolean with the run-time library's rules: a number is true unless it is zero, and the
// words "True" and "False" (any letter case) stand for themselves; blanks around are ignored.
// Numbers are read in the C locale.
#pragma once

#include <QString>

namespace vlx::rtl {

bool TryStrToBool(const QString& s, bool& aValue);
bool StrToBoolDef(const QString& s, bool aDefault);

}  // namespace vlx::rtl
