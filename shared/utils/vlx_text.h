// Text filters: line breaks, captions, ASCII, duplicate strings.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vlx {

// Runs of CR CR and of CR LF CR LF collapsed, line breaks at both ends removed.
QString CleanLineBreaks(const QString& aText);
// TAB, LF, FF and CR removed; no-break spaces become spaces.
QString FilterCaption(const QString& aText);
// Whether the text holds a character XML cannot carry: a C0 control other than TAB, LF and CR.
bool HasXmlForbiddenControl(const QString& aText);
// The text without those characters.
QString RemoveXmlForbiddenControls(const QString& aText);
// Only the characters 32 to 127, CR and LF kept.
QString FilterNonAscii(const QString& aText);
// Sorted without regard to case; of entries equal without regard to case only the first stays.
void RemoveDuplicateStrings(QStringList& aList);
QStringList StringArrayToStringList(const QList<QString>& aArray);

}  // namespace vlx
