/*
 * Turns a class name into a log tag by cutting the first prefix that matches:
 * "TVlxCliServiceApplication" gives "Application", and a name with no such prefix gives "Global".
 */
#include "shared/vlx_service.h"

#include "platform/rtl/strings.h"

namespace vlx {

QString ServiceNameFromClassName(const QString& aClassName) {
  static const QString prefixes[] = {QStringLiteral("TVlxService"), QStringLiteral("TVlxCliService"),
                                     QStringLiteral("TVlxSvrService")};
  QString result;
  for (const QString& prefix : prefixes) {
    if (rtl::StartsText(prefix, aClassName)) {
      result = aClassName.mid(prefix.size());
      break;
    }
  }
  return result.isEmpty() ? QStringLiteral("Global") : result;
}

}  // namespace vlx
