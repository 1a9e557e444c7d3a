#include "platform/rtl/ids.h"

#include <QUuid>

namespace vlx::rtl {

QString CreateNewId() {
  return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex().toUpper());
}

bool IsValidId(const QString& s) {
  if (s.size() != 32) return false;
  for (QChar c : s) {
    char16_t u = c.unicode();
    if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))) return false;
  }
  return true;
}

}  // namespace vlx::rtl
