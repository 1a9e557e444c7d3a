// Style references in ZVF header lines: a decimal style number, or with style names in use the
// style's name in double quotes (inner quotes doubled, UTF-8).
#pragma once

#include <QByteArray>
#include <QString>

namespace vlx::model {
class TZVStyle;
}

namespace vlx::formats {

// The index of the first text / paragraph style whose name equals aName exactly; 0 when none.
int FindTextStyleByName(const vlx::model::TZVStyle& aZVStyle, const QString& aName);
int FindParaStyleByName(const vlx::model::TZVStyle& aZVStyle, const QString& aName);
// The quoted name of text style aStyleNo when aUseNames and it names a style (never for the "no
// style" number 2147483647), else the number.
QByteArray ZvfTextStyleRef(const vlx::model::TZVStyle& aZVStyle, bool aUseNames, int aStyleNo);
// The quoted name of paragraph style aIndex when aUseNames and it names a style, else the number.
QByteArray ZvfParaStyleRef(const vlx::model::TZVStyle& aZVStyle, bool aUseNames, int aIndex);
// A number, or a quoted name (decoded from UTF-8 when aUTF8, else from the sheet's code page)
// looked up by name (0 when no style has it, aNameUsed set). False when the field is neither.
bool ParseZvfTextStyleRef(const vlx::model::TZVStyle& aZVStyle, const char*& p, int& aStyleNo, bool& aNameUsed,
                          bool aUTF8);
bool ParseZvfParaStyleRef(const vlx::model::TZVStyle& aZVStyle, const char*& p, int& aIndex, bool& aNameUsed,
                          bool aUTF8);

}  // namespace vlx::formats
