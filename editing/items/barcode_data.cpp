/*
 * Stores barcode settings as a list of key=value pairs separated by bars, reads them back, and
 * draws them through zint into a PNG. Reading is lenient: pairs it cannot use are passed over and
 * unreadable numbers and flags take their defaults. Rotation, size and error correction stay plain
 * text in the settings, and the index functions turn them into numbers when the picture is drawn.
 * A text that zint cannot encode gives an empty transparent picture, while an unknown rotation
 * raises an error.
 */
#include "editing/items/barcode_data.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "editing/delimited_list.h"
#include "editing/items/barcode_api.h"
#include "platform/rtl/warnings.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::editing {

namespace {

struct TSymbology {
  const char* Id;
  const char* DisplayName;
  int Zint;
};

// The ids are what documents store, so they must not change; the display names are translated
// before use. Both EAN entries share one zint symbology, which tells them apart by the number of
// digits, so an id cannot be found from the zint value.
constexpr TSymbology kSymbologies[] = {{"CodeEAN13", "EAN-13", BARCODE_EANX},   {"CodeEAN8", "EAN-8", BARCODE_EANX},
                                       {"CodeMSI", "MSI", BARCODE_MSI_PLESSEY}, {"QRCode", "QR Code", BARCODE_QRCODE},
                                       {"CodeUPCA", "UPC-A", BARCODE_UPCA},     {"CodeUPCE", "UPC-E", BARCODE_UPCE}};

const TSymbology* FindSymbology(const QString& anId) {
  for (const TSymbology& s : kSymbologies)
    if (anId == QLatin1String(s.Id)) return &s;
  return nullptr;
}

// Compares without regard to letter case. The caller picks the result for an unknown text: a
// usable position, or -1 to detect it.
int ListIndex(const QString& aValue, const QStringList& aList, int aDefault) {
  for (qsizetype k = 0; k < aList.size(); ++k)
    if (aList[k].compare(aValue, Qt::CaseInsensitive) == 0) return static_cast<int>(k);
  return aDefault;
}

const QStringList& Rotations() {
  // The order must match kAngles in RenderBarcodePNG, which is read with the same index.
  static const QStringList list{QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("-90"),
                                QStringLiteral("180")};
  return list;
}

const QStringList& SizeVersions() {
  static const QStringList list = [] {
    // "Auto" takes position 0, so each later position equals its version number: "Version 7" is
    // found at 7.
    QStringList l{QStringLiteral("Auto")};
    for (int v = 1; v <= 40; ++v) l << QStringLiteral("Version %1").arg(v);
    return l;
  }();
  return list;
}

bool ToBool(const QString& aValue, bool aDefault) {
  if (aValue.compare(u"true", Qt::CaseInsensitive) == 0) return true;
  if (aValue.compare(u"false", Qt::CaseInsensitive) == 0) return false;
  return aDefault;
}

int ToInt(const QString& aValue, int aDefault) {
  bool ok = false;
  const int v = aValue.trimmed().toInt(&ok);
  return ok ? v : aDefault;
}

// 0x00BBGGRR as "RRGGBB".
QByteArray ZintColour(int aColor) {
  // Red is in the lowest byte here but comes first in zint's text: 0x0000FF gives "FF0000".
  // Padding keeps leading zeros, so 0x080808 does not shrink to "80808".
  const int r = aColor & 0xFF, g = (aColor >> 8) & 0xFF, b = (aColor >> 16) & 0xFF;
  return QByteArray::number((r << 16) | (g << 8) | b, 16).rightJustified(6, '0').toUpper();
}

}  // namespace

const QStringList& BarcodeDataKeys() {
  static const QStringList keys{QStringLiteral("symbology"),      QStringLiteral("text"),
                                QStringLiteral("showtext"),       QStringLiteral("fontsize"),
                                QStringLiteral("color"),          QStringLiteral("rotation"),
                                QStringLiteral("modulesize"),     QStringLiteral("sizeversion"),
                                QStringLiteral("compactionmode"), QStringLiteral("errorcorrection")};
  return keys;
}

const QStringList& BarcodeSymbologyIds() {
  static const QStringList ids = [] {
    QStringList l;
    for (const TSymbology& s : kSymbologies) l << QString::fromLatin1(s.Id);
    return l;
  }();
  return ids;
}

QString BarcodeSymbologyDisplayName(const QString& aSymbologyId) {
  const TSymbology* s = FindSymbology(aSymbologyId);
  if (!s) throw EVlxBarcodeError(QStringLiteral("Internal Error: Unknown barcode Id \"%1\"").arg(aSymbologyId));
  return VlxTranslate(s->DisplayName);
}

QString BarcodeSymbologyIdFromDisplayName(const QString& aDisplayName) {
  for (const TSymbology& s : kSymbologies)
    if (VlxTranslate(s.DisplayName) == aDisplayName) return QString::fromLatin1(s.Id);
  throw EVlxBarcodeError(QStringLiteral("Internal Error: Unknown barcode Name \"%1\"").arg(aDisplayName));
}

QString BuildBarcodeData(const TVlxBarcodeSettings& aSettings) {
  // The values must stand in the order of BarcodeDataKeys, since the loop below pairs them by
  // position.
  const QStringList values{aSettings.Symbology,
                           aSettings.Text,
                           aSettings.ShowText ? QStringLiteral("True") : QStringLiteral("False"),
                           QString::number(aSettings.FontSize),
                           QString::number(aSettings.Color),
                           aSettings.Rotation,
                           QString::number(aSettings.ModuleSize),
                           aSettings.SizeVersion,
                           aSettings.CompactionMode,
                           aSettings.ErrorCorrection};
  QStringList pairs;
  for (qsizetype k = 0; k < values.size(); ++k) pairs << BarcodeDataKeys()[k] + u'=' + values[k];
  return WriteStrictDelimitedList(pairs, u'|');
}

TVlxBarcodeSettings LoadBarcodeData(const QString& aData, rtl::TReadWarnings* aWarnings) {
  // Starts from the defaults, so a key missing from the data keeps its default value.
  TVlxBarcodeSettings s;
  const TVlxBarcodeSettings defaults;
  for (const QString& pair : ReadStrictDelimitedList(aData, u'|')) {
    // Only the first equals sign separates, so a barcode text such as "a=b" is read back whole.
    const qsizetype eq = pair.indexOf(u'=');
    if (eq < 0) continue;
    const QString key = pair.left(eq).toLower(), value = pair.mid(eq + 1);
    if (key == u"symbology") {
      // An unknown symbology leaves the current one in place and is reported only if the caller
      // passed a warnings list.
      if (FindSymbology(value)) {
        s.Symbology = value;
      } else if (aWarnings) {
        aWarnings->Add(rtl::TReadWarningKind::Repaired, {},
                       QStringLiteral("Unknown barcode Id \"%1\": %2 used").arg(value, defaults.Symbology));
      }
    } else if (key == u"text") {
      s.Text = value;
    } else if (key == u"showtext") {
      s.ShowText = ToBool(value, defaults.ShowText);
    } else if (key == u"fontsize") {
      s.FontSize = ToInt(value, defaults.FontSize);
    } else if (key == u"color") {
      s.Color = ToInt(value, defaults.Color);
    } else if (key == u"rotation") {
      // Taken over without a check; RenderBarcodePNG raises an error if it is not one of the four
      // rotations.
      s.Rotation = value;
    } else if (key == u"modulesize") {
      s.ModuleSize = ToInt(value, defaults.ModuleSize);
    } else if (key == u"sizeversion") {
      s.SizeVersion = value;
    } else if (key == u"compactionmode") {
      s.CompactionMode = value;
    } else if (key == u"errorcorrection") {
      s.ErrorCorrection = value;
    }
  }
  return s;
}

int BarcodeRotationIndex(const QString& aRotation) { return ListIndex(aRotation, Rotations(), -1); }
int BarcodeSizeVersionIndex(const QString& aVersion) { return ListIndex(aVersion, SizeVersions(), 0); }
int BarcodeCompactionIndex(const QString& aMode) {
  // An unknown mode counts as position 2, "Byte".
  return ListIndex(aMode, {QStringLiteral("Numeric"), QStringLiteral("AlphaNumeric"), QStringLiteral("Byte")}, 2);
}
int BarcodeErrorCorrectionIndex(const QString& aLevel) {
  // An unknown level counts as position 1, "M".
  return ListIndex(aLevel, {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("Q"), QStringLiteral("H")}, 1);
}

bool BarcodeShowsFontSize(const QString& aSymbologyId) {
  return aSymbologyId == u"CodeMSI" || aSymbologyId == u"QRCode";
}
bool BarcodeShowsQrRows(const QString& aSymbologyId) { return aSymbologyId == u"QRCode"; }

QByteArray RenderBarcodePNG(const TVlxBarcodeSettings& aSettings, int aWidth, int aHeight) {
  // The angles by rotation index; "-90" at index 2 becomes 270.
  static const int kAngles[] = {0, 90, 270, 180};
  const int rotation = BarcodeRotationIndex(aSettings.Rotation);
  if (rotation < 0) throw EVlxBarcodeError(QStringLiteral("INTERNAL ERROR: Unhandled rotation for bar code editor"));
  const TSymbology* symbology = FindSymbology(aSettings.Symbology);
  if (!symbology) symbology = FindSymbology(TVlxBarcodeSettings().Symbology);
  // Black modules are drawn as 8,8,8: pure black is what stays transparent.
  const int colour = aSettings.Color == 0 ? 0x080808 : aSettings.Color;
  const QRgb fg = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);

  QImage symbol;
  // The smart pointer hands the symbol to ZBarcode_Delete however the function is left. If none
  // could be created, the drawing is skipped.
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> z(BarcodeApi().ZBarcode_Create(), BarcodeApi().ZBarcode_Delete);
  if (z) {
    z->symbology = symbology->Zint;
    z->input_mode = UNICODE_MODE;
    // The module size is limited to 1 to 20 and counts in halves: 3 gives a scale of 1.5.
    z->scale = std::clamp(aSettings.ModuleSize, 1, 20) / 2.0f;
    z->show_hrt = aSettings.ShowText ? 1 : 0;
    z->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray fgText = ZintColour(colour);
    qstrncpy(z->fgcolour, fgText.constData(), sizeof z->fgcolour);
    qstrncpy(z->bgcolour, "FFFFFF", sizeof z->bgcolour);
    if (symbology->Zint == BARCODE_QRCODE) {
      // Positions 0 to 3 become zint's levels 1 to 4, so "M" gives 2. The size version needs no
      // shift, as 0 already means automatic.
      z->option_1 = BarcodeErrorCorrectionIndex(aSettings.ErrorCorrection) + 1;
      z->option_2 = BarcodeSizeVersionIndex(aSettings.SizeVersion);
    }
    const QByteArray text = aSettings.Text.toUtf8();
    const int error =
        BarcodeApi().ZBarcode_Encode_and_Buffer(z.get(), reinterpret_cast<const unsigned char*>(text.constData()),
                                                static_cast<int>(text.size()), kAngles[rotation]);
    // Codes below ZINT_ERROR are success or mere warnings, for which the bitmap is still drawn.
    if (error < ZINT_ERROR && z->bitmap && z->bitmap_width > 0 && z->bitmap_height > 0) {
      symbol = QImage(z->bitmap_width, z->bitmap_height, QImage::Format_ARGB32);
      symbol.fill(Qt::transparent);
      // The bitmap holds three bytes per pixel. Each pixel that is not pure white takes the chosen
      // colour, and white ones stay transparent.
      const unsigned char* rgb = z->bitmap;
      const QRgb white = qRgb(255, 255, 255);
      for (int y = 0; y < z->bitmap_height; ++y)
        for (int x = 0; x < z->bitmap_width; ++x, rgb += 3)
          if (qRgb(rgb[0], rgb[1], rgb[2]) != white) symbol.setPixel(x, y, fg);
    }
  }
  // The picture grows to fit a larger symbol instead of scaling or cropping it: a symbol 120 wide
  // in a requested 100 gives 120, while in 200 it is centred with 40 on each side.
  const int width = std::max(aWidth, symbol.width()), height = std::max(aHeight, symbol.height());
  // At least one pixel each way, because a QImage of size zero is null and cannot be saved.
  QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  if (!symbol.isNull()) {
    // The painter lives only in this block, so it has finished with the picture before the picture
    // is saved.
    QPainter painter(&picture);
    painter.drawImage((picture.width() - symbol.width()) / 2, (picture.height() - symbol.height()) / 2, symbol);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

}  // namespace vlx::editing
