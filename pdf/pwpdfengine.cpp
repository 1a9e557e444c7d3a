/*
 * Produces a PDF file front to back while a document is drawn. Starting a document opens the
 * stream and writes the header; each page start resets the page buffers, and each page end appends
 * the page object, its content stream and its buffered images; closing adds the shared objects,
 * the cross-reference table and the trailer. FOutputSize, the running byte count, supplies the
 * object offsets, so output has to pass through Output. A number taken from NewObjectNumber must
 * be written before the table is built. A failure at start or close releases the document state
 * and is rethrown.
 */
#include "pdf/pwpdfengine.h"

#include <zlib.h>
#include <QDateTime>
#include <QFileDevice>
#include <QTimeZone>

#include <cmath>

#include "pdf/pwdocutils.h"
#include "pdf/pwpdfencrypt.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/environment.h"
#include "platform/rtl/version.h"

namespace vlx::pdf {

namespace {

// More than a line end: WriteObject takes its presence in a body as the sign that the body is a
// dictionary.
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

QDateTime LocalNow() { return vlx::rtl::DateTimeToQDateTime(vlx::rtl::Environment().Now()); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Plain-sheet layer

TpwCustomPlainSheetEngine::TpwCustomPlainSheetEngine() {
  auto preferences = std::make_unique<TpwPlainSheetPreferences>();
  // The qualified call copies the base-class settings alone, and it runs before the new object
  // takes the place of the one being read.
  preferences->TpwPreferences::Assign(Preferences());
  SetPreferencesObject(std::move(preferences));
}

int TpwCustomPlainSheetEngine::AddTOCItem(const QString& aTitle, int aParentNode, int aPageNumber, double aTop) {
  // A parent must already be in the list, so parents precede their children and no cycle can form.
  // With two entries stored, the accepted parents are -1 (top level), 0 and 1.
  if (!IsDocumentStarted() || aParentNode < -1 || aParentNode >= int(FTOCItems.size())) return -1;
  if (aPageNumber < 1 || aPageNumber > PageCount()) return -1;
  FTOCItems.push_back({aTitle, aParentNode, aPageNumber, 0, aTop, QString()});
  return int(FTOCItems.size()) - 1;
}

int TpwCustomPlainSheetEngine::AddTOCItem(const QString& aTitle, int aParentNode, const QString& aURL) {
  if (!IsDocumentStarted() || aParentNode < -1 || aParentNode >= int(FTOCItems.size())) return -1;
  // Page number 0 marks a web link, since the page overload accepts numbers from 1 up.
  FTOCItems.push_back({aTitle, aParentNode, 0, 0, 0, aURL});
  return int(FTOCItems.size()) - 1;
}

void TpwCustomPlainSheetEngine::EndDoc() {
  // The entries must outlive this call, because the outline is built from them while the document
  // is being finished. They are dropped afterwards, and only if the document has really ended.
  TpwCustomDocumentEngine::EndDoc();
  if (!IsDocumentStarted()) FTOCItems.clear();
}

// ---------------------------------------------------------------------------------------------
// PDF engine: set-up and helpers

TpwCustomPDFEngine::TpwCustomPDFEngine() {
  auto preferences = std::make_unique<TpwPDFPreferences>();
  preferences->TpwPreferences::Assign(Preferences());
  SetPreferencesObject(std::move(preferences));
  SetFileExtension(QStringLiteral("pdf"));
  SetFileDescription(QStringLiteral("Adobe PDF Files"));
  // Points per pixel: at 96 pixels per inch this is 72 / 96 = 0.75.
  FPixelToPointMultiplier = PixelsToPoints(1.0);
  using K = TpwCapabilityKind;
  SetCapabilities(
      {K::ckText, K::ckImage, K::ckShape, K::ckImageStretch, K::ckImageFrame, K::ckInputRes, K::ckImageReusable});
}

TpwCustomPDFEngine::~TpwCustomPDFEngine() { ReleaseDocument(); }

bool TpwCustomPDFEngine::IsPDFA() const {
  return PDFVersion == TpwPDFVersion::PDFA_VER1B || PDFVersion == TpwPDFVersion::PDFA_VER2B ||
         PDFVersion == TpwPDFVersion::PDFA_VER3B;
}

QString TpwCustomPDFEngine::ProducerText() {
  using namespace vlx::rtl;
  return QStringLiteral("Vellarix %1.%2.%3.%4")
      .arg(VlxVersionMajor)
      .arg(VlxVersionMinor)
      .arg(VlxVersionRelease)
      .arg(VlxVersionBuild);
}

// Generation 0 fits every object here, because the file is written once and no number is reused.
QByteArray TpwCustomPDFEngine::Ref(int aObjNo) { return QByteArray::number(aObjNo) + " 0 R"; }

QByteArray TpwCustomPDFEngine::FormatPdfNumber(double aValue) {
  // PDF has no notation for infinity or NaN, so such a value is written as 0.
  if (!std::isfinite(aValue)) aValue = 0;
  QByteArray text = QByteArray::number(aValue, 'f', 4);
  // A tiny negative such as -0.00001 rounds to "-0.0000"; the sign is removed.
  if (text == "-0.0000") text = "0.0000";
  return text;
}

QByteArray TpwCustomPDFEngine::FormatUtcOffset(const QDateTime& aLocalTime, char aSeparator, bool aClosing) {
  // The offset of that moment, daylight saving included.
  const int minutes = aLocalTime.offsetFromUtc() / 60;
  // The sign is handled apart from the digits, or an offset of -30 minutes would lose it in its
  // zero hour part. For -12600 seconds: minutes -210, magnitude 210, giving "-03" and "30".
  const int magnitude = std::abs(minutes);
  QByteArray text = (minutes < 0 ? "-" : "+") + QByteArray::number(magnitude / 60).rightJustified(2, '0') + aSeparator +
                    QByteArray::number(magnitude % 60).rightJustified(2, '0');
  if (aClosing) text += aSeparator;
  return text;
}

QByteArray TpwCustomPDFEngine::FormatCreationTime(const QDateTime& aLocalTime) {
  return "D:" + aLocalTime.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
         FormatUtcOffset(aLocalTime, '\'', true);
}

QByteArray TpwCustomPDFEngine::GetIdASstring(const QString& aFileName, const QString& aCurrentTime) {
  // Used for unencrypted files. Both halves of the ID are equal, as is usual for a newly created
  // file that has not been updated.
  const QByteArray id = TpwPDFEncryption::ComputeFileID(aFileName.toUtf8(), aCurrentTime.toUtf8());
  const QByteArray hex = id.toHex().toUpper();
  return "/ID [<" + hex + "><" + hex + ">]";
}

QByteArray TpwCustomPDFEngine::GetCSForStroke(const QByteArray& aComponents) const {
  // Upper-case operators set the stroke colour, lower-case ones the fill colour. CS0 resolves
  // through the shared resource dictionary, which lists it once WriteDocumentBody has created the
  // colour space object.
  return IsPDFA() ? "/CS0 CS " + aComponents + " SCN" : aComponents + " RG";
}

QByteArray TpwCustomPDFEngine::GetCSForFill(const QByteArray& aComponents) const {
  return IsPDFA() ? "/CS0 cs " + aComponents + " scn" : aComponents + " rg";
}

std::unique_ptr<QByteArray> TpwCustomPDFEngine::EncodeMonochromeImage(const QImage&, TpwOutputImageFormat) {
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Writing

void TpwCustomPDFEngine::Output(const QByteArray& aBytes) {
  VLX_ASSERT(FOutputStream);
  const qint64 written = FOutputStream->write(aBytes);
  // A short write counts as a failure, because one lost byte would shift the offset of every later
  // object.
  if (written != aBytes.size())
    throw EFileCreateError(QStringLiteral("The PDF file could not be written: %1").arg(FOutputStream->errorString()));
  // Counts from the first header byte, not from the stream's own position; the cross-reference
  // offsets are relative to that point.
  FOutputSize += written;
}

void TpwCustomPDFEngine::WriteRaw(const QByteArray& aBytes) { Output(aBytes); }

void TpwCustomPDFEngine::AddXRefEntry(qint64 aOffset, int aObjNo) {
  FXRefTable.emplace_back(aOffset, aObjNo);
  // try_emplace ignores a second record for the same number, so the first offset is the one the
  // table uses.
  FXRefByObject.try_emplace(aObjNo, aOffset);
}

void TpwCustomPDFEngine::WriteObject(const QByteArray& aBody, int aObjNo, bool aClose) {
  // The offset must be taken before Output moves FOutputSize past the object's first byte.
  AddXRefEntry(FOutputSize, aObjNo);
  QByteArray text = QByteArray::number(aObjNo) + " 0 obj" + kCrLf;
  // Callers choose the form through the line end: dictionary bodies end with one and get wrapped,
  // while arrays and plain numbers such as a stream length are passed without it. A non-dictionary
  // body that contained CR LF would be wrapped by mistake.
  if (aBody.contains(kCrLf)) text += "<<" + kCrLf + aBody + ">>";
  else text += aBody;
  text += kCrLf;
  if (aClose) text += "endobj" + kCrLf;
  Output(text);
}

qint64 TpwCustomPDFEngine::WriteStreamObject(int aObjNo, const QByteArray& aDictionary, const QByteArray& aData,
                                             bool aCompress, int aLengthObjNo) {
  const bool deflate = aCompress && Compression.Enabled;
  // Compression comes before encryption: encrypted bytes hardly shrink, and a reader decrypts
  // first and then applies the filter.
  const QByteArray data = EncryptStreamData(deflate ? CompressData(aData) : aData, aObjNo);
  // The length is that of the final bytes, after deflating and encrypting. The line end written
  // before "endstream" is not part of it.
  QByteArray body = aDictionary + "/Length " + (aLengthObjNo > 0 ? Ref(aLengthObjNo) : QByteArray::number(data.size()));
  if (deflate) body += "/Filter /FlateDecode";
  WriteObject(body + kCrLf, aObjNo, false);
  Output("stream" + kCrLf + data + kCrLf + "endstream" + kCrLf + "endobj" + kCrLf);
  // A separate length object has to wait until the stream object is closed with "endobj", since
  // indirect objects cannot be nested.
  if (aLengthObjNo > 0) WriteObject(QByteArray::number(data.size()), aLengthObjNo, true);
  return data.size();
}

QByteArray TpwCustomPDFEngine::CompressStream(const QByteArray& aSource, TpwCompressionLevel aLevel, bool aEnabled) {
  if (!aEnabled) return aSource;
  // The default level serves every setting not named below. Level 0 stores the data without
  // shrinking it, but still in zlib format, so /FlateDecode stays correct for it.
  int level = Z_DEFAULT_COMPRESSION;
  if (aLevel == TpwCompressionLevel::clFastest) level = 0;
  else if (aLevel == TpwCompressionLevel::clNormal) level = 1;
  // compressBound gives the worst-case size, so the buffer cannot be too small. compress2 then
  // replaces size with the real length, to which the array is cut.
  uLongf size = compressBound(uLong(aSource.size()));
  QByteArray dest(qsizetype(size), Qt::Uninitialized);
  const int rc = compress2(reinterpret_cast<Bytef*>(dest.data()), &size,
                           reinterpret_cast<const Bytef*>(aSource.constData()), uLong(aSource.size()), level);
  VLX_ASSERT(rc == Z_OK);
  dest.resize(qsizetype(size));
  return dest;
}

QByteArray TpwCustomPDFEngine::EncryptStreamData(const QByteArray& aData, int aObjNo, int aGenNo) const {
  // The object number matters because the standard PDF security handler derives a key per object:
  // data must be encrypted under the number of the object that holds it, or a reader cannot
  // decrypt it.
  return FPDFEncrypt ? FPDFEncrypt->EncryptData(aData, aObjNo, aGenNo) : aData;
}

QByteArray TpwCustomPDFEngine::EncryptStringData(const QByteArray& aData, int aObjNo, int aGenNo) const {
  return FPDFEncrypt ? FPDFEncrypt->EncryptData(aData, aObjNo, aGenNo) : aData;
}

QByteArray TpwCustomPDFEngine::EncryptedHex(const QByteArray& aBytes, int aObjNo) const {
  return EncryptStringData(aBytes, aObjNo).toHex().toUpper();
}

QByteArray TpwCustomPDFEngine::EncodeTextString(const QString& aText, int aObjNo, int aGenNo) const {
  // The byte-order mark tells a reader that the string is UTF-16BE. Unencrypted, "A" becomes
  // FEFF0041; a character outside the basic plane is written as its two surrogates.
  QByteArray bytes("\xFE\xFF", 2);
  for (const QChar c : aText) {
    bytes.append(char(c.unicode() >> 8));
    bytes.append(char(c.unicode() & 0xFF));
  }
  return EncryptStringData(bytes, aObjNo, aGenNo).toHex().toUpper();
}

QByteArray TpwCustomPDFEngine::NormalizeUri(const QString& aUri) {
  QString uri = aUri.trimmed();
  // A Windows path ("C:\docs\a.pdf") or an absolute Unix path becomes a file URI.
  const bool drivePath =
      uri.size() >= 3 && uri.at(0).isLetter() && uri.at(1) == u':' && (uri.at(2) == u'\\' || uri.at(2) == u'/');
  if (drivePath) uri = QStringLiteral("file:///") + QString(uri).replace(u'\\', u'/');
  else if (uri.startsWith(u'/') && !uri.startsWith(QStringLiteral("//"))) uri = QStringLiteral("file://") + uri;
  const QByteArray utf8 = uri.toUtf8();
  QByteArray result;
  result.reserve(utf8.size());
  for (const char ch : utf8) {
    // Where char is signed, a byte such as 0xC3 is negative; the cast makes both the range test
    // and the hexadecimal digits come out right.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte <= 0x20 || byte >= 0x7F) {
      result += '%';
      result += QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    } else {
      result += ch;
    }
  }
  return result;
}

QByteArray TpwCustomPDFEngine::UriHex(const QString& aUri, int aObjNo) const {
  return EncryptedHex(NormalizeUri(aUri), aObjNo);
}

QByteArray TpwCustomPDFEngine::PdfByteString(const QByteArray& aBytes, int aObjNo) const {
  // Encryption forces the hexadecimal form, since encrypted bytes may take any value.
  bool printable = !FPDFEncrypt;
  // Bytes from 0x80 up fail one of the two tests on either kind of char: as negative values the
  // first, as unsigned values the second.
  for (const char c : aBytes)
    if (c < 0x20 || c > 0x7E) printable = false;
  if (!printable) return '<' + EncryptedHex(aBytes, aObjNo) + '>';
  QByteArray text = "(";
  for (const char c : aBytes) {
    // These three characters would otherwise end, nest or escape the literal: a(b) is written as
    // (a\(b\)).
    if (c == '(' || c == ')' || c == '\\') text += '\\';
    text += c;
  }
  return text + ')';
}

QByteArray TpwCustomPDFEngine::PdfString(const QString& aText, int aObjNo) const {
  // A single character outside printable ASCII switches the whole string to UTF-16, so the Latin-1
  // conversion below cannot lose anything.
  for (const QChar c : aText)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return '<' + EncodeTextString(aText, aObjNo) + '>';
  return PdfByteString(aText.toLatin1(), aObjNo);
}

void TpwCustomPDFEngine::FailDocument() {
  // ReleaseDocument tolerates repeated calls: after the first one FDocumentOpen is false and the
  // content hook is skipped.
  ReleaseDocument();
  if (IsDocumentStarted()) AbandonDocument();
}

void TpwCustomPDFEngine::AbandonOutput() { FailDocument(); }

// ---------------------------------------------------------------------------------------------
// Page state

void TpwCustomPDFEngine::AddPageImageObject(int aObjNo, const QByteArray& aObjectText) {
  // The offset is relative to the image buffer and is taken before the append. EndPageOutput adds
  // the file position: an object at 500 in a buffer written at 12000 is recorded at 12500.
  FImageXRefList.emplace_back(FImageStream.size(), aObjNo);
  FImageStream.append(aObjectText);
}

void TpwCustomPDFEngine::AddPageAnnotation(int aObjNo) { FAnnots += " " + Ref(aObjNo); }

bool TpwCustomPDFEngine::PopClipState() {
  if (FOpenClipStates == 0) return false;
  --FOpenClipStates;
  return true;
}

const TpwCustomPDFEngine::TpwPageInfo* TpwCustomPDFEngine::PageInfo(int aPage) const {
  if (aPage < 1 || aPage > int(FPageList.size())) return nullptr;
  const TpwPageInfo& info = FPageList[std::size_t(aPage - 1)];
  // An object number of 0 marks a slot that was created by resizing but has no page. The returned
  // pointer goes into FPageList and may dangle once a later page start enlarges the list.
  return info.ObjNo > 0 ? &info : nullptr;
}

int TpwCustomPDFEngine::PageObjectCount() const {
  int count = 0;
  for (const TpwPageInfo& info : FPageList)
    if (info.ObjNo > 0) ++count;
  return count;
}

// Undoes the scaling "cm" that opens each page. With a screen resolution of 96 and an input
// resolution of 192, x = 100 becomes 75 points and is written as 150; the page's factor 0.5 brings
// it back to 75.
double TpwCustomPDFEngine::ToPdfX(double aX) const { return double(InputXRes()) / ScreenPPI() * ToPageX(aX); }

double TpwCustomPDFEngine::ToPdfY(int aPage, double aY) const {
  const double k = double(InputYRes()) / ScreenPPI();
  const TpwPageInfo* info = PageInfo(aPage);
  const double y = aY * FPixelToPointMultiplier;
  // Without a known page height there is nothing to flip against, so y is only scaled.
  if (!info || info->Height == 0) return k * y;
  // PDF measures y upwards from the bottom edge. On a page 792 points high with factor 2, y = 100
  // gives 1584 - 150 = 1434, which the page's scaling turns into 717.
  return k * info->Height - k * y;
}

// No resolution factor here: annotations and destinations lie outside the content stream, so its
// opening "cm" does not affect them.
double TpwCustomPDFEngine::ToPageX(double aX) const { return aX * FPixelToPointMultiplier; }

double TpwCustomPDFEngine::ToPageY(int aPage, double aY) const {
  const TpwPageInfo* info = PageInfo(aPage);
  const double y = aY * FPixelToPointMultiplier;
  if (!info || info->Height == 0) return y;
  return info->Height - y;
}

// ---------------------------------------------------------------------------------------------
// Resources

void TpwCustomPDFEngine::RegisterResource(TpwResourceKind aKind, const QByteArray& aName, const QByteArray& aValue) {
  // All pages share one resource dictionary, so a name must mean the same thing throughout the
  // document.
  if (HasResource(aKind, aName)) return;
  FResources[std::size_t(aKind)].push_back({aName, aValue});
}

void TpwCustomPDFEngine::RegisterResource(TpwResourceKind aKind, const QByteArray& aName, int aObjNo) {
  RegisterResource(aKind, aName, Ref(aObjNo));
}

bool TpwCustomPDFEngine::HasResource(TpwResourceKind aKind, const QByteArray& aName) const {
  for (const TResource& r : FResources[std::size_t(aKind)])
    if (r.Name == aName) return true;
  return false;
}

int TpwCustomPDFEngine::ResourceObjNo(TpwResourceKind aKind, const QByteArray& aName) const {
  for (const TResource& r : FResources[std::size_t(aKind)])
    if (r.Name == aName && r.Value.endsWith(" 0 R")) return r.Value.left(r.Value.indexOf(' ')).toInt();
  return 0;
}

QByteArray TpwCustomPDFEngine::ResourceDictionary() {
  const auto& patterns = FResources[std::size_t(TpwResourceKind::rkPattern)];
  const auto& spaces = FResources[std::size_t(TpwResourceKind::rkColorSpace)];
  QByteArray text;
  // One /ColorSpace entry: the pattern space, the PDF/A ICC space and any others.
  QByteArray colorSpaces;
  // Pairing /Pattern with /DeviceRGB lets uncoloured patterns take an RGB colour when they are
  // used, so the entry is needed only if patterns exist.
  if (!patterns.empty()) colorSpaces += "/CSP [/Pattern /DeviceRGB]";
  const auto add = [&colorSpaces](const QByteArray& aEntry) {
    if (!colorSpaces.isEmpty()) colorSpaces += ' ';
    colorSpaces += aEntry;
  };
  if (FColourSpaceObject > 0) add("/CS0 " + Ref(FColourSpaceObject));
  for (const TResource& r : spaces) add("/" + r.Name + " " + r.Value);
  if (!colorSpaces.isEmpty()) text += "/ColorSpace <<" + colorSpaces + ">>" + kCrLf;
  if (!patterns.empty()) {
    text += "/Pattern <<";
    for (const TResource& r : patterns) text += "/" + r.Name + " " + r.Value;
    text += ">>" + kCrLf;
  }
  const auto& fonts = FResources[std::size_t(TpwResourceKind::rkFont)];
  if (!fonts.empty()) {
    text += "/Font <<";
    for (const TResource& r : fonts) text += "/" + r.Name + " " + r.Value + " ";
    text += ">>" + kCrLf;
  }
  text += "/ProcSet " + Ref(4);
  const auto& images = FResources[std::size_t(TpwResourceKind::rkXObject)];
  if (!images.empty()) {
    text += "/XObject <<";
    for (const TResource& r : images) text += " /" + r.Name + " " + r.Value;
    text += " >>";
  }
  const auto& states = FResources[std::size_t(TpwResourceKind::rkExtGState)];
  if (!states.empty()) {
    text += "/ExtGState <<";
    for (const TResource& r : states) text += "/" + r.Name + " " + r.Value;
    text += ">>";
  }
  // The closing line end also makes WriteObject wrap the text as a dictionary, even when /ProcSet
  // is the only entry.
  return text + kCrLf;
}

// ---------------------------------------------------------------------------------------------
// Document and pages

void TpwCustomPDFEngine::StartDocumentOutput() {
  TpwCustomPlainSheetEngine::StartDocumentOutput();
  // Clears whatever an earlier document left behind before any new state is set up.
  ReleaseDocument();
  FWarnings.clear();
  try {
    // One time text serves both the encryption set-up and the dates of the information dictionary.
    FCreationTime = FormatCreationTime(LocalNow());
    // The keys first: a password the handler refuses leaves no file behind.
    if (Encryption.Enabled())
      FPDFEncrypt =
          std::make_unique<TpwPDFEncryption>((FileName() + FileExtension()).toUtf8(), FCreationTime, Encryption);
    if (Preferences().OutputToUserStream()) {
      // A user stream is borrowed: FFile stays empty, so this class neither closes nor deletes it.
      // Otherwise FFile owns the device and FOutputStream merely points to it.
      FOutputStream = UserStream();
    } else {
      const QString name = FileName() + QLatin1Char('.') + FileExtension();
      FFile = CreateOutputFile(name);
      FOutputStream = FFile.get();
      AddEngineFileName(name);
    }
    if (!FOutputStream) throw EFileCreateError(QStringLiteral("No output stream is set for the PDF file."));
    // Set before the header is written, because the header step starts the content writer and
    // ReleaseDocument calls its release hook only while this flag is set.
    FDocumentOpen = true;
    WriteFileHeader();
  } catch (...) {
    FailDocument();
    throw;
  }
}

void TpwCustomPDFEngine::WriteFileHeader() {
  // Numbers 1 to 5 are reserved, so the first one handed out is 6.
  FLastObjNo = 5;
  FOutputSize = 0;
  QByteArray version = "1.7";
  switch (PDFVersion) {
    case TpwPDFVersion::PDF_VER14: version = "1.4"; break;
    case TpwPDFVersion::PDF_VER15: version = "1.5"; break;
    case TpwPDFVersion::PDF_VER16: version = "1.6"; break;
    default: break;
  }
  // AES-128 crypt filters came with PDF 1.6.
  if (FPDFEncrypt && FPDFEncrypt->Level() == TpwPDFEncryptionLevel::elAES_128Bit && version < "1.6") version = "1.6";
  // The comment line with four bytes above 0x7F makes transfer tools treat the file as binary.
  Output("%PDF-" + version + kCrLf + "%\xE2\xE3\xCF\xD3" + kCrLf);
  ContentDocumentStarted();
}

void TpwCustomPDFEngine::StartPageOutput() {
  if (!FDocumentOpen) return;
  FOpenClipStates = 0;
  FImageXRefList.clear();
  FImageStream.clear();
  FContentStream.clear();
  // Opens the state that EndPageOutput closes, and scales input resolution to screen resolution:
  // 96 / 192 gives 0.5000. ToPdfX and ToPdfY rely on this matrix.
  FContentStream += "q " + FormatPdfNumber(double(ScreenPPI()) / InputXRes()) + " 0 0 " +
                    FormatPdfNumber(double(ScreenPPI()) / InputYRes()) + " 0 0 cm" + kCrLf;
  // Page items are counted from 0, CurrentPage from 1.
  const TpwPageItem* page = GetPageItem(CurrentPage() - 1);
  TpwPageInfo info;
  info.ObjNo = NewObjectNumber();
  if (page) {
    info.Width = page->Settings.NativeWidth() * FPixelToPointMultiplier;
    info.Height = page->Settings.NativeHeight() * FPixelToPointMultiplier;
  }
  // Slots of pages skipped by the resize keep object number 0 and are later left out of the page
  // tree.
  if (int(FPageList.size()) < CurrentPage()) FPageList.resize(std::size_t(CurrentPage()));
  FPageList[std::size_t(CurrentPage() - 1)] = info;
  FContentsObjNo = NewObjectNumber();
  FAnnots.clear();
  FLengthObjNo = NewObjectNumber();
  // Comes after the page record is stored and FAnnots is cleared; an annotation added earlier
  // would be wiped.
  if (FSignDoc && CurrentPage() == FSigPageNumber) WriteSignatureWidget();
  ContentPageStarted();
}

QByteArray TpwCustomPDFEngine::GetPageEntries(int aPageObjNo) {
  const TpwPageInfo* info = PageInfo(CurrentPage());
  VLX_ASSERT(info && info->ObjNo == aPageObjNo);
  QByteArray text = "/Type/Page/Parent " + Ref(2) + "/MediaBox [0 0 " + FormatPdfNumber(info->Width) + " " +
                    FormatPdfNumber(info->Height) + "]" + "/Resources " + Ref(5) + "/Contents " + Ref(FContentsObjNo);
  // AddPageAnnotation puts a space before each reference, hence the trim. FAnnots must be complete
  // by now, as the page object is written from this text.
  const QByteArray annots = FAnnots.trimmed();
  if (!annots.isEmpty()) text += "/Annots [" + annots + "]";
  text += TpwViewerPreferences::GetTransitionEffectAndDuration(ViewerPreferences.PresentationMode.Duration,
                                                               ViewerPreferences.PresentationMode.TransitionEffect);
  return text;
}

void TpwCustomPDFEngine::EndPageOutput() {
  if (!FDocumentOpen) return;
  const QByteArray thumbnail = ContentPageEnding();
  // Must precede GetPageEntries, which reads the collected references.
  CollectPageAnnotations();
  const TpwPageInfo* info = PageInfo(CurrentPage());
  VLX_ASSERT(info);
  WriteObject(GetPageEntries(info->ObjNo) + thumbnail + kCrLf, info->ObjNo, true);
  QByteArray dictionary = "/Length " + Ref(FLengthObjNo);
  // Tests the same switch as CompressData below; the filter entry and the data have to agree.
  if (Compression.Enabled) dictionary += "/Filter /FlateDecode";
  WriteObject(dictionary + kCrLf, FContentsObjNo, false);
  // Every "q" of the page is closed: the clips still open, then the page's scaling state.
  FContentStream += kCrLf;
  // The loop runs once more than the number of open clips: two clips give three "Q", the last
  // matching the "q" from the page start.
  for (int i = 0; i <= FOpenClipStates; ++i) FContentStream += "Q" + kCrLf;
  FOpenClipStates = 0;
  const QByteArray data = EncryptStreamData(CompressData(FContentStream), FContentsObjNo);
  Output("stream" + kCrLf + data + kCrLf + "endstream" + kCrLf + "endobj" + kCrLf);
  WriteObject(QByteArray::number(data.size()), FLengthObjNo, true);
  // FOutputSize is now the position where the image buffer will begin, so the offsets are recorded
  // before the buffer is written.
  for (const auto& [offset, objNo] : FImageXRefList) AddXRefEntry(FOutputSize + offset, objNo);
  if (!FImageStream.isEmpty()) Output(FImageStream);
  FImageXRefList.clear();
  FImageStream.clear();
  FContentStream.clear();
}

QByteArray TpwCustomPDFEngine::GetCatalogEntries() {
  QByteArray text = "/Type/Catalog/Pages " + Ref(2);
  if (!FAttachments.empty()) text += WriteAttachments();
  if (IsPDFA()) {
    // Besides giving object numbers for the entries, this step must leave the profile's number in
    // FDestinationProfileObj, which WriteDocumentBody uses for the PDF/A colour space.
    const QByteArray metadata = GetMatafileDictionaryObjStr();
    const QByteArray profile = GetDestinationProfileObjStr();
    text += "/Metadata " + metadata + " 0 R" + "/OutputIntents[<</OutputCondition()/DestOutputProfile " + profile +
            " 0 R/Type/OutputIntent/S" + "/GTS_PDFA1/OutputConditionIdentifier(Custom)/Info(sRGB IEC61966-2.1)/" +
            "RegistryName(http://www.color.org)>>]";
  }
  if (!TOCItems().empty()) {
    // Only the number is reserved here, so that the catalog can refer to it; WriteOutlines follows
    // once the catalog is out.
    FOutlines = NewObjectNumber();
    text += "/Outlines " + Ref(FOutlines);
  }
  return text + ViewerPreferences.GetViewerPreferences();
}

QByteArray TpwCustomPDFEngine::GetTrailerEntries() {
  QByteArray id;
  if (FPDFEncrypt) {
    // An encrypted file must carry the handler's own ID, because the standard handler mixes it
    // into the key; a freshly computed one would make the file unreadable.
    const QByteArray hex = FPDFEncrypt->FileID().toHex().toUpper();
    id = "/ID [<" + hex + "><" + hex + ">]";
  } else {
    id = GetIdASstring(FileName(), LocalNow().toString(QStringLiteral("HH:mm:ss")));
  }
  // /Size is one more than the highest number, as it counts the free entry 0 too.
  QByteArray text = "/Root " + Ref(1) + id + "/Info " + Ref(3) + "/Size " + QByteArray::number(FLastObjNo + 1);
  if (FPDFEncrypt) text += "/Encrypt " + Ref(FEncryptionObjNo);
  return text;
}

void TpwCustomPDFEngine::WriteEncryptDictionary() {
  FEncryptionObjNo = NewObjectNumber();
  QByteArray text;
  switch (FPDFEncrypt->Level()) {
    case TpwPDFEncryptionLevel::elRC4_40Bit: text = "/V 1/R 2"; break;
    case TpwPDFEncryptionLevel::elRC4_128Bit: text = "/V 2/R 3"; break;
    case TpwPDFEncryptionLevel::elAES_128Bit: text = "/V 4/R 4"; break;
  }
  text += "/P " + QByteArray::number(FPDFEncrypt->Permissions());
  // This length is in bits, while the 16 inside the crypt filter below is in bytes; both describe
  // a 128-bit key.
  if (FPDFEncrypt->Level() != TpwPDFEncryptionLevel::elRC4_40Bit) text += "/Length 128";
  if (FPDFEncrypt->Level() == TpwPDFEncryptionLevel::elAES_128Bit)
    text += "/CF <</StdCF <</AuthEvent/DocOpen/CFM/AESV2/Length 16>>>>/StmF/StdCF/StrF/StdCF";
  // The two keys are written as plain hexadecimal, not through EncryptedHex, since a reader needs
  // them before it can decrypt anything.
  text += "/Filter/Standard/O <" + FPDFEncrypt->OwnerKey().toHex().toUpper() + ">/U <" +
          FPDFEncrypt->UserKey().toHex().toUpper() + ">" + kCrLf;
  WriteObject(text, FEncryptionObjNo, true);
}

void TpwCustomPDFEngine::WriteDocumentBody() {
  WriteObjectsBeforeCatalog();
  // The argument is built before WriteObject records the offset, so objects written while
  // collecting the entries are complete before object 1 begins.
  WriteObject(GetCatalogEntries() + kCrLf, 1, true);
  WriteContentThumbnails();
  if (!TOCItems().empty()) WriteOutlines();

  QByteArray kids;
  int count = 0;
  for (const TpwPageInfo& info : FPageList) {
    // Skipping empty slots keeps /Count equal to the number of references in /Kids.
    if (info.ObjNo <= 0) continue;
    if (count++ > 0) kids += " ";
    kids += Ref(info.ObjNo);
  }
  WriteObject("/Type/Pages/Count " + QByteArray::number(count) + "/Kids [" + kids + "]" + kCrLf, 2, true);

  // Must run before ResourceDictionary, which lists only what is registered by then.
  PrepareContentResources();
  if (IsPDFA()) {
    FColourSpaceObject = NewObjectNumber();
    WriteObject("[/ICCBased " + Ref(FDestinationProfileObj) + "]", FColourSpaceObject, true);
  }
  WriteObject(ResourceDictionary(), 5, true);

  QByteArray procSet = "[/PDF";
  if (ItemsToRender(TpwItemsToRenderKind::irText)) procSet += " /Text";
  if (ItemsToRender(TpwItemsToRenderKind::irImage)) procSet += " /ImageC";
  WriteObject(procSet + "]", 4, true);

  // The dictionary already refers to these objects; forward references are fine because readers
  // find objects through the cross-reference table.
  WriteContentResources();
  if (FPDFEncrypt) WriteEncryptDictionary();

  QByteArray info;
  if (!IsPDFA()) {
    // Strings of the information dictionary are encrypted for object 3, the number it is written
    // under.
    const QByteArray date = EncryptedHex(FCreationTime, 3);
    info +=
        "/CreationDate <" + date + ">/ModDate <" + date + ">/Producer <" + EncodeTextString(ProducerText(), 3) + ">";
  }
  const std::pair<const char*, QString> fields[] = {{"/Author <", DocInfo().Author()},
                                                    {"/Keywords <", DocInfo().Keywords()},
                                                    {"/Creator <", DocInfo().Creator()},
                                                    {"/Title <", DocInfo().Title()},
                                                    {"/Subject <", DocInfo().Subject()}};
  for (const auto& [key, value] : fields)
    if (!value.trimmed().isEmpty()) info += key + EncodeTextString(value, 3) + ">";
  // The line end keeps the object a valid dictionary, "<<" and ">>", even when no field is filled.
  WriteObject(info + kCrLf, 3, true);

  const qint64 xrefOffset = FOutputSize;
  // FLastObjNo must be final here: a number handed out later would have no entry. Entry 0 heads
  // the list of free objects.
  QByteArray xref = "xref" + kCrLf + "0 " + QByteArray::number(FLastObjNo + 1) + kCrLf + "0000000000 65535 f" + kCrLf;
  for (int objNo = 1; objNo <= FLastObjNo; ++objNo) {
    const auto it = FXRefByObject.find(objNo);
    // Every number handed out is written: a missing one is a bug of the writer.
    VLX_ASSERT(it != FXRefByObject.end());
    // Each entry must be exactly 20 bytes, as readers compute its position: 10 digits, a space, 5
    // digits, a space, "n" and CR LF.
    xref += QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n" + kCrLf;
  }
  Output(xref);
  Output("trailer" + kCrLf + "<<" + kCrLf + GetTrailerEntries() + kCrLf + ">>" + kCrLf + "startxref" + kCrLf +
         QByteArray::number(xrefOffset) + kCrLf + "%%EOF");
  // Runs last because a signature covers the finished bytes, trailer included.
  if (DigitalSignature.Enabled && FSigDictObjNumber > 0) SignDocument();
}

void TpwCustomPDFEngine::EndDocumentOutput() {
  try {
    if (FDocumentOpen) {
      WriteDocumentBody();
      if (auto* file = qobject_cast<QFileDevice*>(FFile.get())) {
        // Closing flushes buffered data, so a full disk may show up only now; hence the error
        // check after it. A user stream is left open.
        file->close();
        if (file->error() != QFileDevice::NoError)
          throw EFileCreateError(QStringLiteral("The PDF file could not be written: %1").arg(file->errorString()));
      }
    }
  } catch (...) {
    // A file that was not written to its end, or not signed, is not left behind as if it were
    // complete.
    FailDocument();
    throw;
  }
  ReleaseDocument();
  TpwCustomPlainSheetEngine::EndDocumentOutput();
}

void TpwCustomPDFEngine::ReleaseDocument() {
  // The content writer is released first, while the rest of the document state still exists. The
  // warnings are not cleared here, so they can be read after the document ends.
  if (FDocumentOpen) ContentDocumentReleased();
  FDocumentOpen = false;
  FFile.reset();
  FOutputStream = nullptr;
  FPDFEncrypt.reset();
  FXRefTable.clear();
  FXRefByObject.clear();
  FContentStream.clear();
  FImageStream.clear();
  FImageXRefList.clear();
  FPageList.clear();
  for (auto& list : FResources) list.clear();
  FOutlines = FDestinationProfileObj = FMetadataObject = FColourSpaceObject = FEncryptionObjNo = 0;
  FAnnots.clear();
  FOpenClipStates = 0;
  FAttachments.clear();
  ReleaseSigning();
}

// ---------------------------------------------------------------------------------------------
// Extended engine: annotations (the other extras are in pwpdfforms.cpp)

bool TpwExPDFEngine::PlaceInContentBand(TpwRect& aRect) {
  TpwRect r = ToNativeRect(aRect);
  // The content band's rectangle, whatever band is being drawn.
  const TpwBandType saved = BandType();
  // The band is switched just to read the content band's rectangle and is then restored, so
  // drawing carries on in the band the caller was using.
  SwitchBandType(TpwBandType::btContent);
  const TpwRect band = BandRect();
  SwitchBandType(saved);
  r.Left += band.Left;
  r.Right += band.Left;
  r.Top += band.Top;
  r.Bottom += band.Top;
  // Only the top-left corner is tested, edges included, so a rectangle may reach past the right or
  // bottom edge. On refusal aRect is left unchanged.
  if (r.Left < band.Left || r.Left > band.Right || r.Top < band.Top || r.Top > band.Bottom) return false;
  aRect = r;
  return true;
}

void TpwExPDFEngine::AddAnnotItem(std::unique_ptr<TpwPDFAnnot> aAnnotation) {
  if (!aAnnotation || !IsDocumentStarted()) return;
  // The annotation is held by value, so each early return frees it.
  if (!PlaceInContentBand(aAnnotation->Rect)) return;
  aAnnotation->PageNo = CurrentPage();
  // The number is reserved now, so the object must be written before the document ends, or the
  // check in the cross-reference loop fails.
  const int objNo = NewObjectNumber();
  FAnnotList.emplace_back(objNo, std::move(aAnnotation));
}

}  // namespace vlx::pdf
