/*
 * Splits delimited text into fields in one forward scan and joins fields back, quoting just those
 * that need it.
 */
#include "editing/items/strict_list.h"

namespace vlx::editing {

QStringList SplitStrictList(const QString& aText, QChar aDelimiter) {
  QStringList fields;
  const qsizetype n = aText.size();
  qsizetype p = 0;
  while (p < n) {
    QString field;
    if (aText[p] == u'"') {
      ++p;
      while (p < n) {
        if (aText[p] == u'"') {
          ++p;
          // A second quote directly after the first falls through and is added once; a lone quote
          // ends the field with p already past it.
          if (p >= n || aText[p] != u'"') break;
        }
        field += aText[p++];
      }
    } else {
      const qsizetype start = p;
      while (p < n && aText[p] != aDelimiter) ++p;
      field = aText.mid(start, p - start);
    }
    fields << field;
    if (p < n && aText[p] == aDelimiter) {
      ++p;
      // Without this the loop would end on "a|" with one field, not "a" and an empty one.
      if (p == n) fields << QString();
    }
  }
  return fields;
}

QString JoinStrictList(const QStringList& aFields, QChar aDelimiter) {
  QString result;
  for (qsizetype k = 0; k < aFields.size(); ++k) {
    if (k > 0) result += aDelimiter;
    const QString& field = aFields[k];
    if (field.contains(aDelimiter) || field.contains(u'"')) {
      QString doubled = field;
      doubled.replace(u'"', QStringLiteral("\"\""));
      result += u'"' + doubled + u'"';
    } else {
      result += field;
    }
  }
  return result;
}

}  // namespace vlx::editing
