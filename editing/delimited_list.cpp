/*
 * Turns a list of strings into one line of delimited text and back. The writer quotes an element
 * only when it must, and the reader undoes this in a single pass, so both calls need the same
 * delimiter and quote.
 */
#include "editing/delimited_list.h"

namespace vlx::editing {

QString WriteStrictDelimitedList(const QStringList& aElements, QChar aDelimiter, QChar aQuote) {
  QString result;
  for (qsizetype i = 0; i < aElements.size(); ++i) {
    if (i > 0) result += aDelimiter;
    const QString& element = aElements[i];
    if (element.contains(aDelimiter) || element.contains(aQuote)) {
      QString quoted = element;
      // Inner quotes are doubled before the outer pair is added, so that the reader can tell them
      // from the closing one: a"b becomes "a""b".
      quoted.replace(aQuote, QString(2, aQuote));
      result += aQuote + quoted + aQuote;
    } else {
      result += element;
    }
  }
  return result;
}

QStringList ReadStrictDelimitedList(const QString& aText, QChar aDelimiter, QChar aQuote) {
  QStringList result;
  if (aText.isEmpty()) return result;
  const qsizetype n = aText.size();
  qsizetype i = 0;
  for (;;) {
    QString element;
    if (i < n && aText[i] == aQuote) {
      ++i;
      while (i < n) {
        if (aText[i] == aQuote) {
          if (i + 1 < n && aText[i + 1] == aQuote) {
            element += aQuote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        element += aText[i++];
      }
      // Text after the closing quote up to the next delimiter is an element of its own.
      if (i < n && aText[i] != aDelimiter) {
        // For "a"b,c the quoted a is stored here and b is collected next, so three elements come
        // out.
        result << element;
        element.clear();
        while (i < n && aText[i] != aDelimiter) element += aText[i++];
      }
    } else {
      while (i < n && aText[i] != aDelimiter) element += aText[i++];
    }
    result << element;
    if (i >= n) break;
    ++i;  // the delimiter
    if (i >= n) {
      result << QString();  // a delimiter at the very end
      break;
    }
  }
  return result;
}

}  // namespace vlx::editing
