// The stored form of short lists such as hyperlink strings: elements separated by one delimiter
// only (spaces belong to the elements). An element that holds the delimiter or the quote is written
// between quotes with each inner quote doubled; every other element is written as it is. Reading
// splits at delimiters; an element that begins with a quote runs to its closing quote (a doubled
// quote inside stands for one, a missing close runs to the end), and text after the closing quote
// up to the next delimiter is an element of its own; a delimiter at the very end gives a last empty
// element, and the empty text gives no element.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx::editing {

QString WriteStrictDelimitedList(const QStringList& aElements, QChar aDelimiter = u',', QChar aQuote = u'"');
QStringList ReadStrictDelimitedList(const QString& aText, QChar aDelimiter = u',', QChar aQuote = u'"');

}  // namespace vlx::editing
