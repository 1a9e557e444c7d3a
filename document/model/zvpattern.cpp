/*
 * Expands argument placeholders in one pass from left to right; inserted arguments are not scanned
 * again, so a percent sign inside an argument stays as it is.
 */
#include "document/model/zvpattern.h"

namespace vlx::model {

QString SubstitutePattern(const QString& aPattern, const QStringList& aArgs) {
  QString result;
  result.reserve(aPattern.size() + 16);
  qsizetype next = 0;
  const qsizetype n = aPattern.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = aPattern[i];
    // A percent sign at the very end has nothing to introduce and is copied.
    if (c != u'%' || i + 1 >= n) {
      result += c;
      continue;
    }
    const QChar d = aPattern[i + 1];
    if (d == u'%') {
      result += u'%';
      ++i;
      continue;
    }
    if (d == u's' || d == u'S') {
      if (next >= 0 && next < aArgs.size()) result += aArgs[next];
      ++next;
      ++i;
      continue;
    }
    // "%N:s": digits, a colon and "s".
    qsizetype j = i + 1;
    qint64 index = 0;
    while (j < n && aPattern[j].unicode() >= u'0' && aPattern[j].unicode() <= u'9') {
      if (index < 1000000000) index = index * 10 + (aPattern[j].unicode() - u'0');  // saturates
      ++j;
    }
    if (j > i + 1 && j + 1 < n && aPattern[j] == u':' && (aPattern[j + 1] == u's' || aPattern[j + 1] == u'S')) {
      if (index < aArgs.size()) result += aArgs[static_cast<qsizetype>(index)];
      // With arguments a, b, c the pattern "%1:s-%s" gives "b-c": index 1 is used and next becomes
      // 2.
      next = static_cast<qsizetype>(index) + 1;
      i = j + 1;
      continue;
    }
    result += c;
  }
  return result;
}

}  // namespace vlx::model
