// The CSS forms of the style sheet and its text and paragraph styles.
#pragma once

#include <QByteArray>
#include <QString>

#include "document/model/zvstyle.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TCustomZVFontInfo;
class TCustomZVParaInfo;
}  // namespace vlx::model

namespace vlx::formats {

using vlx::model::TZVStyleLength;

// A length of the sheet: "20px" in pixel units; in twips and EMU the length in points ("12pt",
// "12.5pt").
QByteArray GetCSSSize(const vlx::model::TZVStyle& s, TZVStyleLength aValue);
QString GetCSSSizeW(const vlx::model::TZVStyle& s, TZVStyleLength aValue);
QByteArray GetCSSSizeInPoints(const vlx::model::TZVStyle& s, TZVStyleLength aValue);
// The whole sheet as CSS (8-bit lines ending CR LF): text styles, paragraph styles, list classes.
void SaveCSSToStream(const vlx::model::TZVStyle& s, vlx::rtl::TStream& aStream, vlx::model::TZVSaveCSSOptions aOptions);
// False when the file cannot be created or written.
bool SaveCSS(const vlx::model::TZVStyle& s, const QString& aFileName, vlx::model::TZVSaveCSSOptions aOptions);

// A text style's CSS declarations, each beginning with a space (CR LF after each when aMultiline);
// with a base style only what differs from it.
void SaveCSSToStream(const vlx::model::TCustomZVFontInfo& s, vlx::rtl::TStream& aStream,
                     const vlx::model::TCustomZVFontInfo* aBaseStyle, bool aMultiline, bool aUTF8, bool aJump);
// "border-bottom: <line>[ <colour>]": the underline of a style drawn as a bottom border (used when
// an underline kind or colour is given), with aColor as its colour (clNone: none written).
QByteArray UnderlineBorderDeclaration(const vlx::model::TCustomZVFontInfo& aStyle, vlx::model::TColor aColor);
// The text-decoration value of a hypertext style under the mouse.
QByteArray HoverTextDecorationValue(const vlx::model::TCustomZVFontInfo& aStyle);

// A paragraph style's CSS declarations (each beginning with a space, CR LF after each when
// aMultiline); with a base style only what differs from it.
void SaveCSSToStream(const vlx::model::TCustomZVParaInfo& s, vlx::rtl::TStream& aStream,
                     const vlx::model::TCustomZVParaInfo* aBaseStyle, bool aMultiline, bool aIgnoreLeftAlignment,
                     bool aIgnoreStartIndents, vlx::model::TZVBiDiMode aMainBiDiMode);

}  // namespace vlx::formats
