/*
 * Draws new row identifiers from the installed environment and checks only the length and
 * hexadecimal digits of a given one.
 */
#include "platform/rtl/ids.h"

#include "platform/rtl/environment.h"

namespace vlx::rtl {

QString CreateNewId() { return Environment().NewId(); }

bool IsValidId(const QString& s) {
  if (s.size() != 32) return false;
  for (QChar c : s) {
    char16_t u = c.unicode();
    if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))) return false;
  }
  return true;
}

}  // namespace vlx::rtl
