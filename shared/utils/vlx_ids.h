// Identifiers, versions and numbers.
#pragma once

#include <QString>

namespace vlx {

// A new identifier of 32 upper-case hexadecimal digits, cut to aLength.
QString CreateNewId(int aLength);
// -1, 0 or 1: dotted versions compared part by part as integers (missing or non-numeric parts count 0).
int CompareVersions(const QString& aVersionA, const QString& aVersionB);
// The number formed by the trailing digits (only the last nine count); -1 without trailing digits.
int GetTrailingNumber(const QString& aText);
// aSize given for 96 pixels per inch scaled to aPPI (96 when aPPI <= 0), rounded.
int ScaleToPPI(int aSize, int aPPI);

}  // namespace vlx
