// Lists of text fields with strict delimiting: only the delimiter separates, spaces belong to the
// fields, and a field holding the delimiter or a double quote is written in double quotes with its
// inner quotes doubled. The form of hyperlink strings (","), image-map texts and barcode data ("|").
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace vlx::editing {

// A field starting with a double quote runs to its closing quote (a doubled quote stands for one;
// an unclosed quote runs to the end); text after a closing quote before the next delimiter is a
// field of its own; a delimiter at the very end adds an empty last field; "" gives no field.
QStringList SplitStrictList(const QString& aText, QChar aDelimiter);
QString JoinStrictList(const QStringList& aFields, QChar aDelimiter);

}  // namespace vlx::editing
