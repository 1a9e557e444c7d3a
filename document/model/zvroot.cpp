/*
 * Holds what belongs to a document as a whole: page parameters, the saved layout record, headers
 * and footers, and the callbacks an application may install. Page parameters are written as
 * name=value lines without the defaults, so a reader has to start from reset values and apply the
 * lines it finds. The root properties create their larger parts on first use, and the event
 * methods supply a fallback result where no callback is set. The root document ties these together
 * and frees its items before the properties they refer to.
 */
#include "document/model/zvroot.h"

#include <cmath>
#include <cstring>

#include "document/model/zvitems.h"
#include "document/model/zvmathitem.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/streams.h"

namespace vlx::model {

namespace {

// The page defaults are in inches and match 210 by 297 mm: 210 / 25.4 = 8.2677 and 297 / 25.4 =
// 11.6929. ResetLayout scales them to other units.
constexpr long double kDefPageWidth = 8.2677165354L;
constexpr long double kDefPageHeight = 11.692913386L;
constexpr long double kDefLeftRight = 1.25L;
constexpr long double kDefTopBottom = 1.0L;
constexpr long double kDefHeaderFooter = 0.5L;

const QString kDefaultDelimiters = QString::fromUtf16(
    u" .;,:(){}\"/\\<>!?[]\u2018\u2019\u201C\u201D-+*=\u00A0\u201E\u00AB\u00BB\u2026\u200B\u2002\u2003\u2005");

// The tolerance is far finer than the 15 digits LengthToText writes, so in practice a length must
// equal its default to be left out.
bool Differs(long double aValue, long double aDefault) { return std::fabs(aValue - aDefault) > 1e-20L; }

// UTF-8 with CR as byte 1 and LF as byte 2, so that the text stays on one line.
QByteArray LineSafe(const QString& s) {
  QByteArray b = s.toUtf8();
  b.replace('\r', '\x01');
  b.replace('\n', '\x02');
  return b;
}

// The bytes are restored before decoding. Bytes 1 and 2 never occur inside a multi-byte UTF-8
// sequence, so the replacement cannot damage a character.
QString FromLineSafe(QByteArray b, bool aUTF8, TZVCodePage aCodePage) {
  b.replace('\x01', '\r');
  b.replace('\x02', '\n');
  return aUTF8 ? QString::fromUtf8(b) : AnsiToUnicodeCP(aCodePage, b);
}

// The whole text must be a number apart from surrounding spaces: " 12 " gives 12, while "12x" and
// an empty text raise EConvertError instead of passing as 0.
std::int32_t ParseInt(const QByteArray& s) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  if (!ok)
    throw vlx::rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(s)));
  return v;
}

}  // namespace

// --- page parameters ---

void TZVDocParameters::Reset() {
  PageWidth = kDefPageWidth;
  PageHeight = kDefPageHeight;
  // The constants are assigned unscaled, so the unit has to become inches in the same step.
  Units = TZVUnits::zvuInches;
  Orientation = TZVPrinterOrientation::poPortrait;
  LeftMargin = RightMargin = kDefLeftRight;
  TopMargin = BottomMargin = kDefTopBottom;
  HeaderY = FooterY = kDefHeaderFooter;
  ZoomPercent = 100;
  ZoomMode = TZVZoomMode::zvzmCustom;
  MirrorMargins = FacingPages = TitlePage = false;
  Author.clear();
  Title.clear();
  Comments.clear();
}

// Unlike Reset, keeps the unit, the zoom and the texts, and expresses the defaults in the current
// unit: in millimeters the left margin becomes 1.25 * 25.4 = 31.75.
void TZVDocParameters::ResetLayout() {
  const long double k = UnitsPerInch(Units);
  Orientation = TZVPrinterOrientation::poPortrait;
  PageWidth = kDefPageWidth * k;
  PageHeight = kDefPageHeight * k;
  LeftMargin = RightMargin = kDefLeftRight * k;
  TopMargin = BottomMargin = kDefTopBottom * k;
  HeaderY = FooterY = kDefHeaderFooter * k;
  MirrorMargins = TitlePage = FacingPages = false;
}

// The common base of all conversions here. Only pixels depend on the style object; without one, 96
// per inch is assumed.
double TZVDocParameters::UnitsPerInch(TZVUnits aUnits) const {
  switch (aUnits) {
    case TZVUnits::zvuInches: return 1;
    case TZVUnits::zvuCentimeters: return 2.54;
    case TZVUnits::zvuMillimeters: return 25.4;
    case TZVUnits::zvuPicas: return 6;
    case TZVUnits::zvuPixels: return FZVStyle ? FZVStyle->UnitsPixelsPerInch : 96;
    case TZVUnits::zvuPoints: return 72;
  }
  return 1;
}

void TZVDocParameters::ConvertToUnits(TZVUnits aUnits) {
  if (aUnits == Units) return;
  // The factor needs the old unit, so it is computed before Units changes. From inches to
  // centimeters it is 2.54 / 1 and a margin of 1.25 becomes 3.175.
  const long double k = static_cast<long double>(UnitsPerInch(aUnits)) / UnitsPerInch(Units);
  for (TZVLength* v :
       {&PageWidth, &PageHeight, &LeftMargin, &RightMargin, &TopMargin, &BottomMargin, &HeaderY, &FooterY})
    *v *= k;
  Units = aUnits;
}

// Reads aValue in the current unit, with 1440 twips to the inch, and rounds to the nearest whole
// twip: 1.27 cm gives 1.27 * 1440 / 2.54 = 720.
std::int32_t TZVDocParameters::ToTwips(TZVLength aValue) const {
  return static_cast<std::int32_t>(std::llround(aValue * 1440 / UnitsPerInch(Units)));
}

// The reverse of ToTwips, with a result in the current unit: 720 twips in millimeters are 25.4 *
// 720 / 1440 = 12.7.
TZVLength TZVDocParameters::FromTwips(std::int32_t aValue) const {
  return static_cast<TZVLength>(UnitsPerInch(Units)) * aValue / 1440;
}

void TZVDocParameters::Assign(const TZVDocParameters& aSource) {
  // The copy below overwrites every field, the style pointer included. This object must keep its
  // own, since UnitsPerInch reads the pixel density from it.
  const TZVStyle* style = FZVStyle;
  *this = aSource;
  FZVStyle = style;
}

// Asks the writer itself, so "default" means exactly that nothing would be saved. A unit other
// than inches already counts as a change.
bool TZVDocParameters::AreAllValuesDefault() const { return ZVFLines().isEmpty(); }

QByteArray TZVDocParameters::LengthToText(TZVLength aValue) {
  // "%.15Lg" in the C locale; a locale's separator never reaches the text.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15Lg", aValue);
  QByteArray s(buf);
  s.replace(',', '.');
  return s;
}

// Text is read with a point as separator whatever the locale, matching LengthToText. The value
// passes through a double; empty or malformed text raises EConvertError.
TZVLength TZVDocParameters::TextToLength(const QByteArray& s) {
  bool ok = false;
  const double v = QString::fromLatin1(s.trimmed()).toDouble(&ok);
  if (!ok)
    throw vlx::rtl::EConvertError(
        QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromLatin1(s)));
  return v;
}

QList<QByteArray> TZVDocParameters::ZVFLines() const {
  QList<QByteArray> lines;
  // Compares the bare number with the inch default whatever the unit is. This still reads back
  // correctly after Reset: a left margin of 1.25 cm is left out and 1.25 is already in the field,
  // while 3.175 cm is written.
  auto len = [&](const char* aName, TZVLength aValue, long double aDefault) {
    if (Differs(aValue, aDefault)) lines.append(QByteArray(aName) + '=' + LengthToText(aValue));
  };
  if (Units != TZVUnits::zvuInches) lines.append("Units=" + QByteArray::number(static_cast<int>(Units)));
  if (Orientation != TZVPrinterOrientation::poPortrait)
    lines.append("Orientation=" + QByteArray::number(static_cast<int>(Orientation)));
  len("PageHeight", PageHeight, kDefPageHeight);
  len("PageWidth", PageWidth, kDefPageWidth);
  len("LeftMargin", LeftMargin, kDefLeftRight);
  len("RightMargin", RightMargin, kDefLeftRight);
  len("TopMargin", TopMargin, kDefTopBottom);
  len("BottomMargin", BottomMargin, kDefTopBottom);
  len("HeaderY", HeaderY, kDefHeaderFooter);
  len("FooterY", FooterY, kDefHeaderFooter);
  // One zoom line at most is written. A percentage set while another mode is active is not saved.
  if (ZoomMode == TZVZoomMode::zvzmCustom) {
    if (ZoomPercent != 100) lines.append("ZoomPercent=" + QByteArray::number(ZoomPercent));
  } else {
    lines.append("ZoomMode=" + QByteArray::number(static_cast<int>(ZoomMode)));
  }
  if (MirrorMargins) lines.append("MirrorMargins=1");
  if (FacingPages) lines.append("FacingPages=1");
  if (TitlePage) lines.append("TitlePage=1");
  if (!Author.isEmpty()) lines.append("Author=" + LineSafe(Author));
  if (!Title.isEmpty()) lines.append("Title=" + LineSafe(Title));
  if (!Comments.isEmpty()) lines.append("Comments=" + LineSafe(Comments));
  return lines;
}

void TZVDocParameters::ReadProperyFromString(const QByteArray& s, bool aUTF8, TZVCodePage aCodePage) {
  // Splits at the first equals sign, so a title may contain more of them. Lines without one and
  // unknown names are skipped, while a malformed number raises an exception to the caller.
  const int eq = s.indexOf('=');
  if (eq < 0) return;
  const QByteArray name = s.left(eq);
  const QByteArray value = s.mid(eq + 1);
  struct TLen {
    const char* Name;
    TZVLength TZVDocParameters::*Field;
  };
  // Pointers to members let all eight lengths share one parsing step; a new length needs an entry
  // here and a line in ZVFLines.
  static const TLen kLengths[] = {
      {"PageHeight", &TZVDocParameters::PageHeight}, {"PageWidth", &TZVDocParameters::PageWidth},
      {"LeftMargin", &TZVDocParameters::LeftMargin}, {"RightMargin", &TZVDocParameters::RightMargin},
      {"TopMargin", &TZVDocParameters::TopMargin},   {"BottomMargin", &TZVDocParameters::BottomMargin},
      {"HeaderY", &TZVDocParameters::HeaderY},       {"FooterY", &TZVDocParameters::FooterY}};
  for (const TLen& l : kLengths)
    if (name == l.Name) {
      // Stored without conversion, so it makes no difference whether the Units line comes before
      // or after the lengths.
      this->*l.Field = TextToLength(value);
      return;
    }
  if (name == "Units") {
    const int v = ParseInt(value);
    // A number outside the enumeration leaves the current unit in place; ZoomMode below is treated
    // the same way.
    if (v >= 0 && v <= static_cast<int>(TZVUnits::zvuPoints)) Units = static_cast<TZVUnits>(v);
  } else if (name == "Orientation") {
    Orientation = ParseInt(value) == 1 ? TZVPrinterOrientation::poLandscape : TZVPrinterOrientation::poPortrait;
  } else if (name == "ZoomPercent") {
    ZoomPercent = ParseInt(value);
  } else if (name == "ZoomMode") {
    const int v = ParseInt(value);
    if (v >= 0 && v <= 2) ZoomMode = static_cast<TZVZoomMode>(v);
  } else if (name == "MirrorMargins") {
    // Everything but the exact text "0" switches the flag on, an empty value included.
    MirrorMargins = value != "0";
  } else if (name == "FacingPages") {
    FacingPages = value != "0";
  } else if (name == "TitlePage") {
    TitlePage = value != "0";
  } else if (name == "Author") {
    Author = FromLineSafe(value, aUTF8, aCodePage);
  } else if (name == "Title") {
    Title = FromLineSafe(value, aUTF8, aCodePage);
  } else if (name == "Comments") {
    Comments = FromLineSafe(value, aUTF8, aCodePage);
  }
}

// --- layout record ---

namespace {

// Writes the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine: 25 becomes 19 00 00 00 in hex.
void PutInt(QByteArray& b, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Checks that four bytes remain before touching them, and moves aPos only after a successful read.
std::int32_t GetInt(const QByteArray& b, qsizetype& aPos) {
  if (b.size() - aPos < 4) throw EZediVeruError(QStringLiteral("Invalid ZVF format"));
  std::uint32_t u = 0;
  // The cast to an unsigned byte comes first: where char is signed, a byte such as FF would
  // otherwise widen to a negative number and fill the higher bits.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[aPos + i])) << (8 * i);
  aPos += 4;
  return static_cast<std::int32_t>(u);
}

}  // namespace

QByteArray TZVLayoutInfo::SaveToBytes(bool aIncludeSize) const {
  // The two marker fields travel with the aborted paragraph fields and are not saved when both of
  // those are 0.
  const bool cont = FirstParaAborted != 0 || LastParaAborted != 0;
  // Six integers and the one-byte BiDiMode make 25, the four continuation integers 16. With Kind 0
  // and both parts the size is 41.
  const std::int32_t dataSize = (Kind == 0 ? 25 : 0) + (cont ? 16 : 0);
  QByteArray b;
  // Counts Kind, the data size field and the data, but not itself: 41 bytes of data give 49.
  if (aIncludeSize) PutInt(b, dataSize + 8);
  PutInt(b, Kind);
  PutInt(b, dataSize);
  if (Kind == 0) {
    for (std::int32_t v : {LeftMargin, RightMargin, TopMargin, BottomMargin, MinTextWidth, MaxTextWidth}) PutInt(b, v);
    b.append(static_cast<char>(BiDiMode));
  }
  if (cont)
    for (std::int32_t v : {FirstParaAborted, LastParaAborted, FirstMarkerListNo, FirstMarkerLevel}) PutInt(b, v);
  return b;
}

// Written without the leading size, as LoadText expects. A record of Kind 0 without continuation
// has 8 + 25 = 33 bytes and so 66 digits.
QByteArray TZVLayoutInfo::SaveText() const { return SaveToBytes(false).toHex().toUpper(); }

void TZVLayoutInfo::LoadBinary(const QByteArray& aBytes, bool aWithSize) {
  const QString kInvalid = QStringLiteral("Invalid ZVF format");
  qsizetype pos = 0;
  // Read only to move past it; the inner data size below decides how much is there.
  if (aWithSize) GetInt(aBytes, pos);
  const std::int32_t kind = GetInt(aBytes, pos);
  std::int32_t size = GetInt(aBytes, pos);
  // The declared size must fit into the bytes that are left. Together with the minimum for Kind 0,
  // this check comes before the first assignment, so a rejected record leaves the object
  // unchanged.
  if (size < 0 || size > aBytes.size() - pos) throw EZediVeruError(kInvalid);
  if (kind == 0) {
    if (size < 25) throw EZediVeruError(kInvalid);
    LeftMargin = GetInt(aBytes, pos);
    RightMargin = GetInt(aBytes, pos);
    TopMargin = GetInt(aBytes, pos);
    BottomMargin = GetInt(aBytes, pos);
    MinTextWidth = GetInt(aBytes, pos);
    MaxTextWidth = GetInt(aBytes, pos);
    const auto mode = static_cast<std::uint8_t>(aBytes[pos++]);
    // An unknown mode does not reject the record but falls back to unspecified.
    BiDiMode = mode <= 2 ? static_cast<TZVBiDiMode>(mode) : TZVBiDiMode::zvbdUnspecified;
    // From here size is what remains after the margins: 41 - 25 = 16 means a continuation part
    // follows, 25 - 25 = 0 means none.
    size -= 25;
  }
  // Without this part the four fields keep their previous values. Further data beyond the 16 bytes
  // is ignored.
  if (size >= 16) {
    FirstParaAborted = GetInt(aBytes, pos);
    LastParaAborted = GetInt(aBytes, pos);
    FirstMarkerListNo = GetInt(aBytes, pos);
    FirstMarkerLevel = GetInt(aBytes, pos);
  }
  Kind = kind;
  Loaded = true;
}

// The text is checked in full first, because QByteArray::fromHex skips characters that are not hex
// digits and would shift the rest. Empty text passes these checks but fails in LoadBinary, where
// the first integer is missing.
void TZVLayoutInfo::LoadText(const QByteArray& aHex) {
  const QByteArray hex = aHex.trimmed();
  if (hex.size() % 2 != 0) throw EZediVeruError(QStringLiteral("Invalid ZVF format"));
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) throw EZediVeruError(QStringLiteral("Invalid ZVF format"));
  LoadBinary(QByteArray::fromHex(hex), false);
}

// --- handler lists ---

void TZVEventHandlerList::RegisterHandler(TZVHandlerOwner aComponent, std::function<void(void*)> aEvent) {
  // Each owner has one entry. Registering again replaces the function in place and keeps the
  // owner's position in the calling order.
  const int i = Find(aComponent);
  if (i >= 0) FItems[static_cast<std::size_t>(i)].second = std::move(aEvent);
  else FItems.emplace_back(aComponent, std::move(aEvent));
}

void TZVEventHandlerList::UnregisterHandler(TZVHandlerOwner aComponent) {
  // An owner that was never registered is ignored, so unregistering twice does no harm.
  const int i = Find(aComponent);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

void TZVEventHandlerList::Execute(void* aSender) const {
  // Runs from the latest registration to the earliest and skips empty functions. Handlers must not
  // change the list meanwhile, because the loop holds iterators into it.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    if (it->second) it->second(aSender);
}

int TZVEventHandlerList::Find(TZVHandlerOwner aComponent) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].first == aComponent) return static_cast<int>(i);
  return -1;
}

// --- root properties ---

TZVDataRootProperties::TZVDataRootProperties(const TZVStyle* aZVStyle, int aScreenPixelsPerInch)
    : Delimiters(kDefaultDelimiters), ScreenPixelsPerInch(aScreenPixelsPerInch), FZVStyle(aZVStyle) {}

TZVDataRootProperties::~TZVDataRootProperties() = default;

// Keeps two records in step: the slot by type, which HasHeaderOrFooter reads, and the entry by
// name in the extra documents. Both hold plain pointers, so the documents stay owned by others.
void TZVDataRootProperties::SetHF(TCustomZVData* aZVData, TZVFullHeaderFooterType aType, const QString& aName) {
  FHeadersFooters[static_cast<int>(aType)] = aZVData;
  // Looks at the pointer directly, because ExtraDocumentsList would create the list even when a
  // header is only being removed.
  auto* list = FExtraDocuments.get();
  if (list)
    for (auto it = list->begin(); it != list->end(); ++it)
      if (it->first == aName) {
        // Null removes the entry. Erasing invalidates the iterator, which is why the method
        // returns right after it.
        if (aZVData) it->second = aZVData;
        else list->erase(it);
        return;
      }
  if (aZVData) ExtraDocumentsList().emplace_back(aName, aZVData);
}

// Each page type has a fixed name in the extra documents. Setting and removing must use the same
// one, or the old entry would stay behind; SetFooter follows the same scheme.
void TZVDataRootProperties::SetHeader(TCustomZVData* aZVData, TZVHFType aType) {
  switch (aType) {
    case TZVHFType::zvhftNormal:
      SetHF(aZVData, TZVFullHeaderFooterType::zvfhftNormalHeader, QStringLiteral("header"));
      break;
    case TZVHFType::zvhftFirstPage:
      SetHF(aZVData, TZVFullHeaderFooterType::zvfhftFirstPageHeader, QStringLiteral("headerf"));
      break;
    case TZVHFType::zvhftEvenPages:
      SetHF(aZVData, TZVFullHeaderFooterType::zvfhftEvenPagesHeader, QStringLiteral("headerr"));
      break;
  }
}

void TZVDataRootProperties::SetFooter(TCustomZVData* aZVData, TZVHFType aType) {
  switch (aType) {
    case TZVHFType::zvhftNormal:
      SetHF(aZVData, TZVFullHeaderFooterType::zvfhftNormalFooter, QStringLiteral("footer"));
      break;
    case TZVHFType::zvhftFirstPage:
      SetHF(aZVData, TZVFullHeaderFooterType::zvfhftFirstPageFooter, QStringLiteral("footerf"));
      break;
    case TZVHFType::zvhftEvenPages:
      SetHF(aZVData, TZVFullHeaderFooterType::zvfhftEvenPagesFooter, QStringLiteral("footerr"));
      break;
  }
}

// Looks only at the typed slots, so extra documents under other names do not count.
bool TZVDataRootProperties::HasHeaderOrFooter() const {
  for (auto* d : FHeadersFooters)
    if (d) return true;
  return false;
}

std::vector<std::pair<QString, TCustomZVData*>>& TZVDataRootProperties::ExtraDocumentsList() {
  if (!FExtraDocuments) FExtraDocuments = std::make_unique<std::vector<std::pair<QString, TCustomZVData*>>>();
  return *FExtraDocuments;
}

TZVGraphicCache& TZVDataRootProperties::GraphicCache() {
  if (!FGraphicCache) FGraphicCache = std::make_unique<TZVGraphicCache>();
  return *FGraphicCache;
}

QStringList& TZVDataRootProperties::DocProperties() {
  if (!FDocProperties) FDocProperties = std::make_unique<QStringList>();
  return *FDocProperties;
}

void TZVDataRootProperties::ClearDocProperties() {
  if (FDocProperties) FDocProperties->clear();
}

TZVDocParameters& TZVDataRootProperties::DocParameters() {
  // The style is handed over so that lengths in pixels convert with its density instead of the
  // fallback of 96.
  if (!FDocParameters) FDocParameters = std::make_unique<TZVDocParameters>(FZVStyle);
  return *FDocParameters;
}

void TZVDataRootProperties::SetDocParameters(const TZVDocParameters* aValue) {
  // Null discards the object, after which the parameters count as default. Otherwise the values
  // are copied and the own style pointer is kept.
  if (!aValue) FDocParameters.reset();
  else DocParameters().Assign(*aValue);
}

bool TZVDataRootProperties::AreAllDocParametersDefault() const {
  return !FDocParameters || FDocParameters->AreAllValuesDefault();
}

void TZVDataRootProperties::ResetDocParameters() {
  // Only the layout goes back to defaults; unit, zoom, author, title and comments survive. Nothing
  // is created when there are no parameters.
  if (FDocParameters) FDocParameters->ResetLayout();
}

int TZVDataRootProperties::GetRealDocumentPixelsPerInch() const {
  // A document value of 0 or less counts as not set and gives way to the screen value.
  return DocumentPixelsPerInch > 0 ? DocumentPixelsPerInch : ScreenPixelsPerInch;
}

// --- root events ---

void TZVDataRootEvents::ExecuteStyleTemplatesChange() {
  // The single callback runs before the registered handlers, which receive the owner of these
  // events as sender.
  if (OnStyleTemplatesChange) OnStyleTemplatesChange();
  StyleTemplatesChangeHandlers.Execute(FOwner);
}

void TZVDataRootEvents::DoProgress(TZVLongOperation aOperation, TZVProgressStage aStage, int aPercentDone) {
  if (OnProgress) OnProgress(aOperation, aStage, aPercentDone);
}

void TZVDataRootEvents::ReadHyperlink(TCustomZVData& aData, const QString& aTarget, const QString& aExtras,
                                      TZVLoadFormat aFormat, std::int32_t& aStyleNo, QString& aItemTag,
                                      QString& aItemName) {
  // The style is switched to its hyperlink form before the callback, which therefore sees the
  // final kind of item and may still change it. Text styles pass through untouched.
  if (aStyleNo == zvsBullet) aStyleNo = zvsHotspot;
  else if (aStyleNo == zvsPicture) aStyleNo = zvsHotPicture;
  if (OnReadHyperlink) OnReadHyperlink(aData, aTarget, aExtras, aFormat, aStyleNo, aItemTag, aItemName);
  else aItemTag = aTarget;
}

QString TZVDataRootEvents::GetExtraHTMLCode(TZVHTMLSaveArea aArea, bool aCSSVersion) const {
  return OnGetExtraHTMLCode ? OnGetExtraHTMLCode(aArea, aCSSVersion) : QString();
}

QString TZVDataRootEvents::GetParaHTMLCode(TCustomZVData& aData, int aItemNo, bool aParaStart, bool aCSSVersion) const {
  return OnGetParaHTMLCode ? OnGetParaHTMLCode(aData, aItemNo, aParaStart, aCSSVersion) : QString();
}

void TZVDataRootEvents::WriteHyperlink(int aId, TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat,
                                       QString& aTarget, QString& aExtras) {
  // The item's hint is the starting value offered to the callback. The item number must be valid,
  // as the item is used without a check.
  aExtras = aData.GetItem(aItemNo)->Hint;
  if (OnWriteHyperlink) {
    OnWriteHyperlink(aId, aData, aItemNo, aFormat, aTarget, aExtras);
  } else {
    // Extras are markup written as they are: without a handler there are none.
    aTarget = aData.GetItem(aItemNo)->Tag;
    aExtras.clear();
  }
}

bool TZVDataRootEvents::SaveItemToFile(const QString& aPath, TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat,
                                       QString& aText) {
  if (!OnSaveItemToFile) return false;
  bool doDefault = true;
  OnSaveItemToFile(aPath, aData, aItemNo, aFormat, aText, doDefault);
  // The callback clears the flag when it has written the item itself, so true means handled and
  // false leaves the saving to the caller. No callback also gives false.
  return !doDefault;
}

void TZVDataRootEvents::SaveImage2(TCustomZVData& aData, int aItemNo, const TZVGraphic& aGraphic, TZVSaveFormat aFormat,
                                   const QString& aPath, const QString& aImagePrefix, int& aImageSaveNo,
                                   QString& aLocation, bool& aDoDefault) {
  // Both results are reset first, so values left over in the caller's variables cannot pass for an
  // answer. Without a callback the caller does the default saving.
  aLocation.clear();
  aDoDefault = true;
  if (OnSaveImage2)
    OnSaveImage2(aData, aItemNo, aGraphic, aFormat, aPath, aImagePrefix, aImageSaveNo, aLocation, aDoDefault);
}

void TZVDataRootEvents::HTMLSaveImage(TCustomZVData& aData, int aItemNo, const QString& aPath, TColor aBackgroundColor,
                                      QString& aLocation, bool& aDoDefault) {
  aLocation.clear();
  aDoDefault = true;
  if (OnHTMLSaveImage) OnHTMLSaveImage(aData, aItemNo, aPath, aBackgroundColor, aLocation, aDoDefault);
}

IZVImageList* TZVDataRootEvents::ZVFImageListNeeded(int aImageListTag) {
  return OnZVFImageListNeeded ? OnZVFImageListNeeded(aImageListTag) : nullptr;
}

std::unique_ptr<TZVGraphic> TZVDataRootEvents::ImportPicture(const QString& aLocation, int aWidth, int aHeight,
                                                             bool& aInvalid) {
  // Set before the call so that a null result without a callback is not reported as an invalid
  // picture.
  aInvalid = false;
  return OnImportPicture ? OnImportPicture(aLocation, aWidth, aHeight, aInvalid) : nullptr;
}

QString TZVDataRootEvents::GetImageFileName(const QString& aFileName) {
  return OnAssignImageFileName ? OnAssignImageFileName(aFileName) : aFileName;
}

std::unique_ptr<TZVGraphic> TZVDataRootEvents::ZVFPictureNeeded(const QString& aItemName, TCustomZVItemInfo* aItem,
                                                                int aIndex1, int aIndex2, bool aPictureInsideZVF) {
  return OnZVFPictureNeeded ? OnZVFPictureNeeded(aItemName, aItem, aIndex1, aIndex2, aPictureInsideZVF) : nullptr;
}

void TZVDataRootEvents::DoOnInsertControl(TZVControlData& aControl) {
  if (OnInsertControl) OnInsertControl(aControl);
}

void TZVDataRootEvents::GetObjectPropertiesForSaving(TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat,
                                                     TZVObjectExportProperties& aProps) {
  if (OnWriteObjectProperties) OnWriteObjectProperties(aData, aItemNo, aFormat, aProps);
}

void TZVDataRootEvents::ReadMergeField(TCustomZVData& aData, const QString& aFieldName, const QString& aExtras,
                                       TZVLoadFormat aFormat, std::int32_t& aStyleNo, QString& aItemTag,
                                       QString& aItemName) {
  if (OnReadMergeField) OnReadMergeField(aData, aFieldName, aExtras, aFormat, aStyleNo, aItemTag, aItemName);
}

QString TZVDataRootEvents::SaveComponentToFile(const QString& aPath, const TZVControlData& aControl,
                                               TCustomZVData& aData, int aItemNo, TZVSaveFormat aFormat) {
  return OnSaveComponentToFile ? OnSaveComponentToFile(aPath, aControl, aData, aItemNo, aFormat) : QString();
}

std::unique_ptr<TZVControlData> TZVDataRootEvents::ZVFControlNeeded(const QString& aItemName, const QString& aItemTag) {
  return OnZVFControlNeeded ? OnZVFControlNeeded(aItemName, aItemTag) : nullptr;
}

QByteArray TZVDataRootEvents::GetExtraRTFCode(TZVRTFSaveArea aArea, const void* aObject, int aIndex1, int aIndex2,
                                              bool aInStyleSheet, TZVCodePage aCodePage) {
  if (!OnSaveRTFExtra) return {};
  QString code;
  OnSaveRTFExtra(aArea, aObject, aIndex1, aIndex2, aInStyleSheet, code);
  // RTF text goes out in the requested code page, whereas the DocX counterpart below always
  // returns UTF-8.
  return UnicodeToAnsiCP(aCodePage, code);
}

QByteArray TZVDataRootEvents::GetExtraDocXCode(TZVDocXSaveArea aArea, const void* aObject, int aIndex1, int aIndex2) {
  if (!OnSaveDocXExtra) return {};
  QString code;
  OnSaveDocXExtra(aArea, aObject, aIndex1, aIndex2, code);
  return code.toUtf8();
}

// --- the root document ---

TZVRootData::TZVRootData(TZVStyle* aZVStyle, IZVEditorHost* aHost)
    : FZVStyle(aZVStyle), FHost(aHost), FRootProperties(aZVStyle), FRootEvents(this) {
  // Adds to the flags already present instead of replacing them.
  SetFlags(GetFlags() + TZVFlags{TZVFlag::zvflRoot});
}

TZVRootData::~TZVRootData() {
  // Items refer to the graphic cache of the root properties: free them first.
  Clear();
}

TZVDocParameters* TZVRootData::GetDocParameters(bool aAllowCreate) {
  // Null is returned only when creation is not allowed and no parameters exist. The object stays
  // owned by the root properties.
  if (!aAllowCreate && !FRootProperties.IsDocParametersAssigned()) return nullptr;
  return &FRootProperties.DocParameters();
}

namespace {
TZVRTFReaderPropertiesFactory& RTFReaderPropertiesFactory() {
  // A local static is built on first use, so a factory can be installed during static
  // initialization in any order of source files.
  static TZVRTFReaderPropertiesFactory factory;
  return factory;
}
}  // namespace

void SetRTFReaderPropertiesFactory(TZVRTFReaderPropertiesFactory aFactory) {
  // Affects only documents that have no reader properties yet; those already made are kept.
  RTFReaderPropertiesFactory() = std::move(aFactory);
}

TZVRTFReaderPropertiesBase* TZVRootData::GetRTFProperties() {
  // Made once and then kept. Without a factory the result is null, but nothing is remembered, so a
  // later call succeeds once a factory is installed.
  if (!FRTFProperties && RTFReaderPropertiesFactory()) FRTFProperties = RTFReaderPropertiesFactory()(this);
  return FRTFProperties.get();
}

// False for a file that cannot be opened. Only the opening is guarded: exceptions raised while the
// content is read reach the caller.
bool TZVRootData::LoadRTF(const QString& aFileName, vlx::rtl::TReadWarnings& aWarnings) {
  std::unique_ptr<vlx::rtl::TFileStream> file;
  try {
    file = std::make_unique<vlx::rtl::TFileStream>(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
  } catch (const vlx::rtl::EAssertionFailed&) {
    // Handlers are tried in order, so this one has to stand before the general one, or a failed
    // assertion would be reported as an unreadable file.
    throw;
  } catch (const vlx::rtl::Exception&) {
    return false;
  }
  return DocumentFormats().LoadRTF(*this, *file, aFileName, aWarnings);
}

bool TZVRootData::LoadRTFFromStream(vlx::rtl::TStream& aStream, vlx::rtl::TReadWarnings& aWarnings) {
  return DocumentFormats().LoadRTF(*this, aStream, QString(), aWarnings);
}

void TZVRootData::ItemAction(TZVItemAction aAction, TCustomZVItemInfo* aItem, QString& aText, TCustomZVData* aZVData) {
  if (OnItemAction) OnItemAction(aAction, aItem, aText, aZVData);
}

vlx::componentstream::TClassRegistry& DocObjectClasses() {
  // Filled once, on the first call, and shared by all callers afterwards. A further document
  // object class is made known by another Register call here.
  static vlx::componentstream::TClassRegistry registry = [] {
    vlx::componentstream::TClassRegistry r;
    r.Register(TZVMathDocObject::Info());
    return r;
  }();
  return registry;
}

}  // namespace vlx::model
