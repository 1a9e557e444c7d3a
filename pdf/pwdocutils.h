// Small routines and exception classes of the PDF document engine.
#pragma once

#include <QByteArray>
#include <QString>

#include "pdf/pwfont.h"
#include "platform/rtl/exception.h"

namespace vlx::pdf {

VLX_DECLARE_EXCEPTION(EInvalidPageNumber, vlx::rtl::Exception)
VLX_DECLARE_EXCEPTION(EFileCreateError, vlx::rtl::Exception)
VLX_DECLARE_EXCEPTION(EUnsupportedGraphics, vlx::rtl::Exception)
VLX_DECLARE_EXCEPTION(EInvalidEngineState, vlx::rtl::Exception)

enum class TpwUnitType { muPixels, muInches, muMM, muPoints, muTwips };

// Process-wide: the native unit's resolution (GetMonitorPixelsPerInch at first) and
// PixelsPerPoint = ScreenPPI / 72; each engine sets them again when it is made.
int ScreenPPI();
double PixelsPerPoint();
void SetScreenPPI(int aPixelsPerInch);

// Native pixels per unit: inches 72, millimetres 2.83464, points 1 and twips 0.05 times
// PixelsPerPoint; pixels (and any other value) 1.
double PixelsPerUnit(TpwUnitType aUnit);
QString ReverseText(const QString& aText);
// aText with spaces inserted so that it fills aWidth (native pixels) in aFont: between words, or
// between characters when there is one word.
QString JustifyText(const QString& aText, const TFont& aFont, double aWidth);
// aText without a final CR LF (when longer than one character).
QByteArray TrimTrailingCRLF(const QByteArray& aText);
// The 1-based position of the first space, quotation mark, "*", "?" or "|" after the first "."
// that follows the last backslash; length + 1 when none follows; 0 without a backslash or a "."
// after it.
int FindPathEnd(const QString& aText);
// Width of aText in aFont in native pixels, unshaped (one glyph per character).
double TextExtent(const QString& aText, const TFont& aFont);

}  // namespace vlx::pdf
