// The holder objects of the page content writer: the drawing state of a page, the runs of a text
// line waiting for output, the written variants of a picture and the page thumbnails.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "pdf/pwglyphinfo.h"
#include "pdf/pwitems.h"

namespace vlx::pdf {

enum class TpwPathStatus { psNoPath, psPathBegins, psPathEnds };

// One run of a text line: characters or shaped glyphs in one mapped font.
class TpwRunStore {
 public:
  QString RunText;
  TFont Font;
  TpwGlyphInfoList GlyphInfoList;
  TpwRunInfo RunInfo;
  TpwWordArray LogClust;
  int Angle = 0;
};

// One written image object of a picture: the settings it was made with and its sizes.
class TpwPDFImageSettings : public TpwImageSettings {
 public:
  TpwPDFImageSettings() = default;
  explicit TpwPDFImageSettings(const TpwImageSettings& aSettings) { Assign(aSettings); }
  int ObjNo = 0;
  double ImageWidth = 0, ImageHeight = 0;
  double DisplayWidth = 0, DisplayHeight = 0;
  // Whether this object can stand for aObject, whose picture has the given pixel size.
  bool IsEqual(const TpwImageItem& aObject, int aOriginalWidth, int aOriginalHeight) const;
};

// A page's thumbnail: a picture of the image resources with the output settings it is written in.
class TpwPDFThumbnailItem {
 public:
  TpwOutputImageFormat OutputImageFormat = TpwOutputImageFormat::ifBMP;
  int ImagePixelFormat = 24;
  int JPEGQuality = 100;
  int IndexNo = -1;
  int ObjNo = 0;
  bool IsEqual(const TpwPDFThumbnailItem& aOther) const;
};

// Shared texts of the content writer's files.
namespace content {
inline const QByteArray kCrLf = QByteArrayLiteral("\r\n");
// A number in the writer's fixed-point form.
QByteArray N(double aValue);
// A colour's three components "r g b".
QByteArray Components(std::int32_t aColor);
// Windows-1252 bytes of a text, "?" for a character it lacks.
QByteArray EncodeWinAnsi(const QString& aText);
}  // namespace content

// "#" and two upper-case hexadecimal digits for every byte (UTF-8) of a name that is a delimiter,
// "#", or outside "!" to "~".
QByteArray EscapePDFName(const QString& aName);

}  // namespace vlx::pdf
