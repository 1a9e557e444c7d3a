// Readable GoogleTest output for Qt values; every test target includes this first.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& aValue, std::ostream* aStream) { *aStream << '"' << aValue.toStdString() << '"'; }
inline void PrintTo(const QByteArray& aValue, std::ostream* aStream) { *aStream << '"' << aValue.toStdString() << '"'; }
inline void PrintTo(const QStringList& aValue, std::ostream* aStream) {
  *aStream << '[';
  for (qsizetype i = 0; i < aValue.size(); ++i) *aStream << (i ? ", \"" : "\"") << aValue[i].toStdString() << '"';
  *aStream << ']';
}
