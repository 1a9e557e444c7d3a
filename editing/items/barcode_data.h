// The barcode data of a barcode library item (meta value "barcode"): the settings that made its
// picture, as "key=value" pairs joined by "|" (a pair holding "|" or a double quote is quoted):
//   symbology=QRCode|text=Hello|showtext=False|fontsize=13|color=0|rotation=0|modulesize=2|
//   sizeversion=Auto|compactionmode=Byte|errorcorrection=M
// and the rendering of those settings as a PNG on libzint.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/rtl/exception.h"

namespace vlx::rtl {
class TReadWarnings;
}

namespace vlx::editing {

// A display name or rotation the editor does not know.
VLX_DECLARE_EXCEPTION(EVlxBarcodeError, rtl::Exception)

struct TVlxBarcodeSettings {
  // The stored symbology id ("CodeEAN13", "CodeEAN8", "CodeMSI", "QRCode", "CodeUPCA", "CodeUPCE").
  QString Symbology = QStringLiteral("QRCode");
  QString Text;
  bool ShowText = false;
  int FontSize = 13;
  // 0x00BBGGRR.
  int Color = 0;
  // "0", "90", "-90", "180".
  QString Rotation = QStringLiteral("0");
  int ModuleSize = 2;
  // "Auto", "Version 1" ... "Version 40".
  QString SizeVersion = QStringLiteral("Auto");
  // "Numeric", "AlphaNumeric", "Byte".
  QString CompactionMode = QStringLiteral("Byte");
  // "L", "M", "Q", "H".
  QString ErrorCorrection = QStringLiteral("M");
  bool operator==(const TVlxBarcodeSettings&) const = default;
};

// The ten keys in writing order.
const QStringList& BarcodeDataKeys();
// The six stored ids in table order, and their display names ("EAN-13" ... "UPC-E", translated).
const QStringList& BarcodeSymbologyIds();
QString BarcodeSymbologyDisplayName(const QString& aSymbologyId);
// "Internal Error: Unknown barcode Name "%s"" for a name not in the table.
QString BarcodeSymbologyIdFromDisplayName(const QString& aDisplayName);

// All ten pairs.
QString BuildBarcodeData(const TVlxBarcodeSettings& aSettings);
// Keys match ignoring case; a value is everything after the first "="; absent keys take their
// defaults. A symbology id not in the table (ids match exactly) reads as the default with a
// warning in aWarnings; numbers that are not numbers read as their defaults.
TVlxBarcodeSettings LoadBarcodeData(const QString& aData, rtl::TReadWarnings* aWarnings = nullptr);

// The list positions the editor uses (ignoring case; the default position when not found).
int BarcodeRotationIndex(const QString& aRotation);  // -1 when unknown
int BarcodeSizeVersionIndex(const QString& aVersion);
int BarcodeCompactionIndex(const QString& aMode);
int BarcodeErrorCorrectionIndex(const QString& aLevel);
// Whether the editor shows the "Font size" row and the QR rows for a symbology id.
bool BarcodeShowsFontSize(const QString& aSymbologyId);
bool BarcodeShowsQrRows(const QString& aSymbologyId);

// A 32-bit PNG of aWidth x aHeight pixels (the barcode's own size where it is larger, or when 0):
// the modules in the colour (black drawn as RGB 8,8,8) on transparent pixels, the human-readable
// text when asked, rotated; QR codes with their version and error-correction level. A text the
// symbology cannot encode gives the transparent picture alone. EVlxBarcodeError
// "INTERNAL ERROR: Unhandled rotation for bar code editor" for an unknown rotation.
QByteArray RenderBarcodePNG(const TVlxBarcodeSettings& aSettings, int aWidth, int aHeight);

}  // namespace vlx::editing
