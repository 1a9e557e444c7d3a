// Signing: the signature widget with its dictionary reserved as blanks and its appearance, the
// signing pass over the finished file (byte range, detached CMS signature in the contents), and
// the signing services over OpenSSL.
#include "pdf/pwpdfsign.h"

#include <QFile>

#include "pdf/pwcrypto.h"
#include "pdf/pwpdfengine.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/environment.h"

namespace vlx::pdf {

using namespace content;

namespace {

// The time comes from the runtime's environment clock, not from Qt's own, so one clock drives the
// default signature date, the trial signature and the final signing time alike.
QDateTime LocalNow() { return vlx::rtl::DateTimeToQDateTime(vlx::rtl::Environment().Now()); }

// The widest byte-range number the cross-reference table allows (ten digits).
constexpr int kOffsetDigits = 10;

// BIO_CTRL_INFO on a memory BIO returns its length and points data at the BIO's own buffer. The
// QByteArray constructor copies those bytes, so the caller may free the BIO right after this call.
QByteArray ToByteArray(BIO* aBio) {
  char* data = nullptr;
  const long size = pwCrypto().BIO_ctrl(aBio, BIO_CTRL_INFO, 0, reinterpret_cast<char*>(&data));
  return size > 0 ? QByteArray(data, qsizetype(size)) : QByteArray();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings and the signing services

TpwSignature::TpwSignature() : DateTime(LocalNow()) {}

void WipeText(QString& aText) {
  if (!aText.isEmpty()) {
    QChar* data = aText.data();  // detaches: the shared copies keep their own characters
    // The characters are overwritten before the text is cleared, because clearing alone would
    // leave them in freed memory. OPENSSL_cleanse is used since a plain memset on a buffer about
    // to be released may be optimised away. The length is in bytes: 8 characters wipe 16 bytes.
    pwCrypto().OPENSSL_cleanse(data, std::size_t(aText.size()) * sizeof(QChar));
  }
  aText.clear();
}

// Takes over one reference to the certificate and one to the key, which the destructor gives back.
// A caller that keeps its own pointers must raise the counts first, as GetCertWithPvtKey does. The
// chain starts as an empty stack.
TpwCertContext::TpwCertContext(X509* aCert, EVP_PKEY* aKey)
    : Cert(aCert), Key(aKey), Chain(reinterpret_cast<STACK_OF(X509) *>(pwCrypto().OPENSSL_sk_new_null())) {}

TpwCertContext::~TpwCertContext() {
  pwCrypto().X509_free(Cert);
  pwCrypto().EVP_PKEY_free(Key);
  // Frees the stack together with one reference for each certificate in it, so whoever pushes a
  // certificate must have taken a reference for the stack.
  pwCrypto().OPENSSL_sk_pop_free(reinterpret_cast<OPENSSL_STACK*>(Chain),
                                 reinterpret_cast<OPENSSL_sk_freefunc>(pwCrypto().X509_free));
}

TpwCertStore::~TpwCertStore() {
  for (const TEntry& e : Entries) {
    pwCrypto().X509_free(e.Cert);
    // Entries without a private key hold a null key, and EVP_PKEY_free does nothing on null.
    pwCrypto().EVP_PKEY_free(e.Key);
  }
}

std::unique_ptr<TpwCertStore> TpwPKCS7::OpenCertificateStorage(const QString& aStoreName) const {
  QFile file(aStoreName);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray pem = file.readAll();
  // The BIO reads straight from the array's memory without copying it, so pem must live until the
  // BIO is freed.
  BIO* bio = pwCrypto().BIO_new_mem_buf(pem.constData(), int(pem.size()));
  auto store = std::make_unique<TpwCertStore>();
  while (X509* cert = pwCrypto().PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
    store->Entries.push_back({cert, nullptr});
  pwCrypto().BIO_free(bio);
  // The reading loop ends when no further certificate is found, and that leaves an error in
  // OpenSSL's queue. It is cleared here, or a later LastErrorText would report it as the reason of
  // some other failure.
  pwCrypto().ERR_clear_error();
  return store->Entries.empty() ? nullptr : std::move(store);
}

void TpwPKCS7::CloseCertificateStorage(std::unique_ptr<TpwCertStore> aStore) const { aStore.reset(); }

void TpwPKCS7::CloseCertificate(std::unique_ptr<TpwCertContext> aContext) const { aContext.reset(); }

std::unique_ptr<TpwCertStore> TpwPKCS7::GetPFXCertStore(const QString& aFileName, const QString& aPassword) const {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray der = file.readAll();
  const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
  PKCS12* p12 = pwCrypto().d2i_PKCS12(nullptr, &p, long(der.size()));
  if (!p12) return nullptr;
  QByteArray password = aPassword.toUtf8();
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* others = nullptr;
  const int parsed = pwCrypto().PKCS12_parse(p12, password.constData(), &key, &cert, &others);
  // The UTF-8 copy of the password is wiped right after parsing and before the result is tested,
  // so it is gone on the failure path as well.
  pwCrypto().OPENSSL_cleanse(password.data(), std::size_t(password.size()));
  pwCrypto().PKCS12_free(p12);
  if (!parsed) return nullptr;
  auto store = std::make_unique<TpwCertStore>();
  // The certificate that belongs to the key comes first.
  if (cert) store->Entries.push_back({cert, key});
  else pwCrypto().EVP_PKEY_free(key);
  // The remaining certificates of the file follow without a key. Their references move from the
  // stack into the entries, so the stack is then freed with OPENSSL_sk_free, which leaves its
  // elements alone; a pop_free there would release certificates that the store still owns.
  for (int i = 0; others && i < pwCrypto().OPENSSL_sk_num(reinterpret_cast<const OPENSSL_STACK*>(others)); ++i)
    store->Entries.push_back(
        {static_cast<X509*>(pwCrypto().OPENSSL_sk_value(reinterpret_cast<const OPENSSL_STACK*>(others), i)), nullptr});
  pwCrypto().OPENSSL_sk_free(reinterpret_cast<OPENSSL_STACK*>(others));
  return store;
}

// Searches in entry order and builds a context that is independent of the store: the references of
// certificate, key and chain are raised first, so the store may be destroyed while the context
// lives on. Gives null when no entry has a key.
std::unique_ptr<TpwCertContext> TpwPKCS7::GetCertWithPvtKey(const TpwCertStore& aStore) const {
  for (const TpwCertStore::TEntry& entry : aStore.Entries) {
    if (!entry.Key) continue;
    pwCrypto().X509_up_ref(entry.Cert);
    pwCrypto().EVP_PKEY_up_ref(entry.Key);
    auto context = std::make_unique<TpwCertContext>(entry.Cert, entry.Key);
    // The signer's own certificate stays out of the chain, because SignMessage adds it through
    // CMS_add1_signer and it would otherwise be handed over twice.
    for (const TpwCertStore::TEntry& other : aStore.Entries)
      if (other.Cert != entry.Cert) {
        pwCrypto().X509_up_ref(other.Cert);
        pwCrypto().OPENSSL_sk_push(reinterpret_cast<OPENSSL_STACK*>(context->Chain), other.Cert);
      }
    return context;
  }
  return nullptr;
}

std::unique_ptr<TpwCertContext> TpwPKCS7::GetPFXCertWithPvtKey(const QString& aFileName,
                                                               const QString& aPassword) const {
  // The store is released when this method returns; the context survives because it holds
  // references of its own.
  const std::unique_ptr<TpwCertStore> store = GetPFXCertStore(aFileName, aPassword);
  return store ? GetCertWithPvtKey(*store) : nullptr;
}

QString TpwPKCS7::GetCertificateName(const TpwCertContext& aContext) const {
  const X509_NAME* subject = pwCrypto().X509_get_subject_name(aContext.Cert);
  // The search starts after position -1, which is the beginning of the subject, so the first
  // common name counts. A negative index means there is none, and the whole subject is written as
  // one line instead. Both forms are cut to 256 characters.
  const int index = pwCrypto().X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (index >= 0) {
    const ASN1_STRING* value = pwCrypto().X509_NAME_ENTRY_get_data(pwCrypto().X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    const int size = pwCrypto().ASN1_STRING_to_UTF8(&utf8, value);
    if (size >= 0) {
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(utf8), size).left(256);
      pwCrypto().CRYPTO_free(utf8, OPENSSL_FILE, OPENSSL_LINE);
      return name;
    }
  }
  char line[512];
  pwCrypto().X509_NAME_oneline(subject, line, int(sizeof(line)));
  return QString::fromUtf8(line).left(256);
}

QByteArray TpwPKCS7::ComputeHash(const QByteArray& aData) const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!pwCrypto().EVP_Digest(aData.constData(), std::size_t(aData.size()), digest, &size, pwCrypto().EVP_sha256(),
                             nullptr))
    return {};
  return QByteArray(reinterpret_cast<const char*>(digest), int(size));
}

QByteArray TpwPKCS7::SignMessage(const TpwCertContext& aContext, const QByteArray& aData, bool aDetached,
                                 const QDateTime& aSigningTime) const {
  // CMS_BINARY keeps the bytes as they are, without converting line ends for MIME. CMS_PARTIAL
  // holds the signature back until CMS_final, so the signing time can still be added as a signed
  // attribute; added after that, it would not be covered by the signature.
  const unsigned flags = CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP | (aDetached ? CMS_DETACHED : 0u);
  QByteArray result;
  BIO* data = pwCrypto().BIO_new_mem_buf(aData.constData(), int(aData.size()));
  CMS_ContentInfo* cms = pwCrypto().CMS_sign(nullptr, nullptr, aContext.Chain, nullptr, flags);
  CMS_SignerInfo* signer =
      cms ? pwCrypto().CMS_add1_signer(cms, aContext.Cert, aContext.Key, pwCrypto().EVP_sha256(), flags) : nullptr;
  ASN1_TIME* when = pwCrypto().ASN1_TIME_set(nullptr, time_t(aSigningTime.toSecsSinceEpoch()));
  // The signing time of the engine's clock, so a fixed clock gives the same signature.
  if (signer && when && pwCrypto().CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_signingTime, when->type, when, -1) &&
      pwCrypto().CMS_final(cms, data, nullptr, flags)) {
    BIO* out = pwCrypto().BIO_new(pwCrypto().BIO_s_mem());
    if (pwCrypto().i2d_CMS_bio(out, cms)) result = ToByteArray(out);
    pwCrypto().BIO_free(out);
  }
  // These calls run on success and on failure alike. OpenSSL's free functions accept null, so a
  // step that gave no object needs no branch of its own, and result simply stays empty.
  pwCrypto().ASN1_TIME_free(when);
  pwCrypto().CMS_ContentInfo_free(cms);
  pwCrypto().BIO_free(data);
  return result;
}

// Takes the earliest entry of OpenSSL's error queue and drops the others, so the reason can be
// fetched once: a second call straight after gives "no reason given".
QString TpwPKCS7::LastErrorText() {
  const unsigned long code = pwCrypto().ERR_get_error();
  pwCrypto().ERR_clear_error();
  if (code == 0) return QStringLiteral("no reason given");
  char text[256];
  pwCrypto().ERR_error_string_n(code, text, sizeof(text));
  return QString::fromLatin1(text);
}

TpwDigitalIntf::TpwDigitalIntf() : FPKCS7(std::make_unique<TpwPKCS7>()) {}
TpwDigitalIntf::~TpwDigitalIntf() = default;
void TpwDigitalIntf::SetCertContext(std::unique_ptr<TpwCertContext> aContext) { FCertContext = std::move(aContext); }

// ---------------------------------------------------------------------------------------------
// The writer's side

void TpwCustomPDFEngine::SetSignatureRect(const TpwRect& aRect, int aPageNumber) {
  FRect = aRect;
  FSigPageNumber = aPageNumber;
}

// Used twice, by PrepareSigning to measure the texts and by SignDocument to write them. Both must
// see the same settings, or the region may outgrow its blanks. Empty texts leave out their key
// altogether.
QByteArray TpwCustomPDFEngine::SignatureDictionaryEntries(int aObjNo) const {
  QByteArray text = "/Type /Sig /Filter /" + EscapePDFName(FSignature->Filter) + " /SubFilter /" +
                    EscapePDFName(FSignature->SubFilter);
  const std::pair<const char*, QString> entries[] = {{" /Name ", FSignature->Author},
                                                     {" /Reason ", FSignature->Reason},
                                                     {" /Location ", FSignature->Location},
                                                     {" /ContactInfo ", FSignature->ContactInfo}};
  for (const auto& [key, value] : entries)
    if (!value.isEmpty()) text += key + PdfString(value, aObjNo);
  // The date is written without a time zone: 5 March 2024, 14:07:09 becomes D:20240305140709. An
  // invalid date leaves out the key.
  if (FSigDateTime.isValid())
    text += " /M " + PdfByteString("D:" + FSigDateTime.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1(), aObjNo);
  return text;
}

// Checks all that can be checked before output starts: the sub-filter, the output device, the
// length of the texts, the certificate and a trial signature. Each failure throws
// EPDFSignatureError. On success the engine knows how many blanks to reserve and holds the signer
// until ReleaseSigning.
void TpwCustomPDFEngine::PrepareSigning(TpwSignature& aSignature, const QString& aFieldName) {
  // The engine's copy of the password lives only until the certificate is read.
  struct TWiped {
    QString Text;
    ~TWiped() { WipeText(Text); }
  } password{std::exchange(aSignature.CertPassword, QString())};
  if (aSignature.SubFilter != QLatin1String("adbe.pkcs7.detached"))
    throw EPDFSignatureError(
        QStringLiteral("The PDF signature sub-filter \"%1\" is not supported: use adbe.pkcs7.detached")
            .arg(aSignature.SubFilter));
  // SignDocument jumps back into the finished output, overwrites the blanks and reads the bytes it
  // signs, which a write-only or sequential device cannot do.
  if (!FOutputStream || !FOutputStream->isReadable() || FOutputStream->isSequential())
    throw EPDFSignatureError(QStringLiteral("A signed PDF document needs an output that can be read back"));
  // The engine keeps a pointer, not a copy. The settings must outlive the signing pass, which also
  // stores the resulting byte range in them.
  FSignature = &aSignature;
  FSigFieldName = aFieldName;
  FSigDateTime = QDateTime();
  if (aSignature.DateTime.isValid()) {
    FSigDateTime = aSignature.DateTime;
    // A date without a time of day takes the time of signing.
    if (FSigDateTime.time().hour() == 0) FSigDateTime = QDateTime(FSigDateTime.date(), LocalNow().time());
  }
  // The texts must leave room for the contents and the byte range in the 3,501 blanks; the room
  // grows with the contents only.
  const qsizetype fixed =
      QByteArray(" /Contents<").size() + QByteArray(">/ByteRange [0 ").size() + 3 * kOffsetDigits + 2 + 1;
  // The fixed part is 11 + 15 + 30 + 2 + 1 = 59 characters, and the contents take 3000, so the
  // texts may use up to 442 of the 3501. Texts of 450 characters are refused as too long by 8.
  const qsizetype needed = SignatureDictionaryEntries(FLastObjNo + 1).size() + fixed + 3000;
  if (needed > 3501)
    throw EPDFSignatureError(QStringLiteral("The signature's name, reason, location and contact information are "
                                            "too long for the signature dictionary by %1 characters")
                                 .arg(needed - 3501));
  auto signer = std::make_unique<TpwDigitalIntf>();
  signer->SetCertContext(signer->PKCS7().GetPFXCertWithPvtKey(aSignature.CertFileName, password.Text));
  WipeText(password.Text);
  if (!signer->CertContext())
    throw EPDFSignatureError(QStringLiteral("The certificate file \"%1\" could not be opened: it is missing, it is "
                                            "not a PFX file, the password is wrong or it holds no private key")
                                 .arg(aSignature.CertFileName));
  // A trial signature gives the size of the contents: 3,000 digits unless it needs more.
  const QByteArray trial = signer->PKCS7().SignMessage(*signer->CertContext(), QByteArray(), true, LocalNow());
  if (trial.isEmpty())
    throw EPDFSignatureError(QStringLiteral("The PDF document could not be signed: %1").arg(TpwPKCS7::LastErrorText()));
  // The digest has a fixed length, so signing an empty text gives about the size of the real
  // signature. The 16 spare bytes cover encodings that vary slightly, as ECDSA's do. A trial of
  // 1400 bytes needs 2832 digits and keeps 3000; one of 1800 bytes needs 3632, and the placeholder
  // grows to 4133.
  FSigContentDigits = std::max(3000, int(trial.size() + 16) * 2);
  FSigPlaceholderSize = 3501 + (FSigContentDigits - 3000);
  // Signer and flag are set last, so an exception from a check above does not switch signing on.
  FSigner = std::move(signer);
  FSignDoc = true;
}

// Forgets the pointer to the settings and frees the signer with its private key. The two sizes
// return to their defaults as a pair: 3501 blanks belong to 3000 digits.
void TpwCustomPDFEngine::ReleaseSigning() {
  FSignDoc = false;
  FSignature = nullptr;
  FSigner.reset();
  FSigPageNumber = FSigObjNumber = FSigPageObjNumber = FSigDictObjNumber = 0;
  FTmpSigOffset1 = FTmpSigOffset2 = 0;
  FSigContentDigits = 3000;
  FSigPlaceholderSize = 3501;
  FRect = TpwRect();
  FSigFieldName.clear();
}

void TpwCustomPDFEngine::WriteSignaturePlaceholder(int aObjNo) {
  AddXRefEntry(FOutputSize, aObjNo);
  Output(QByteArray::number(aObjNo) + " 0 obj\r\n<<");
  // The offset is taken right after the opening brackets. Blanks are white space in PDF, so the
  // region can later be overwritten in place without moving an object or changing a
  // cross-reference offset.
  FTmpSigOffset1 = FOutputSize;
  Output(QByteArray(FSigPlaceholderSize, ' ') + ">>\r\nendobj\r\n");
}

QByteArray TpwCustomPDFEngine::SignatureAppearanceContent(double aWidth, double aHeight) {
  const TpwFieldProperties& field = DigitalSignature.FieldProperties;
  TFont font = field.Font;
  if (font.Name.isEmpty()) font.Name = QStringLiteral("Arial");
  const unsigned options = FSignature->SigFieldAppearenceOptions;
  const bool labels = options & sfaoShowLabels;
  QStringList lines;
  // A line is added for each chosen option even when its value is empty; with labels on, the label
  // then stands alone.
  const auto add = [&](unsigned aOption, const char* aLabel, const QString& aValue) {
    if (options & aOption) lines << (labels ? QLatin1String(aLabel) : QLatin1String()) + aValue;
  };
  add(sfaoShowName, "Digitally signed by: ", FSignature->Author);
  add(sfaoShowReason, "Reason: ", FSignature->Reason);
  add(sfaoShowLocation, "Location: ", FSignature->Location);
  QString date;
  if (FSigDateTime.isValid()) {
    date = FSigDateTime.toString(QStringLiteral("'D:'yyyy/MM/dd"));
    if (FSigDateTime.time().hour() != 0) date += FSigDateTime.toString(QStringLiteral("' T:'HH:mm:ss"));
  }
  add(sfaoShowDate, "Date: ", date);
  // Lines wider than the field less 4 points are filled word by word, words split at commas and
  // blanks.
  const double limit = std::round(aWidth) - 4;
  const auto width = [&](const QString& aText) { return GetTextSize(aText, font).cx * PixelToPointMultiplier(); };
  QStringList wrapped;
  for (const QString& line : lines) {
    if (width(line) <= limit) {
      wrapped << line;
      continue;
    }
    QString current;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
      if (i < line.size() && line.at(i) != u' ' && line.at(i) != u',') continue;
      // The word keeps the comma or blank that ends it, so joining words restores the line. At the
      // end of the line there is no such character, and the loop runs one step past the last index
      // to pick up that final word.
      const QString word = line.mid(start, i - start + (i < line.size() ? 1 : 0));
      start = i + 1;
      if (!current.isEmpty() && width(current + word) > limit) {
        wrapped << current.trimmed();
        current.clear();
      }
      current += word;
    }
    if (!current.trimmed().isEmpty()) wrapped << current.trimmed();
  }
  QString all;
  for (const QString& line : wrapped) all += line;
  const int fontIndex = SimpleFontIndex(font, all);
  const double size = std::abs(font.Size);
  // The text starts 1 point from the left and 2 points below the top. TD moves down by the font
  // size and also sets the leading, which the later T* operators use: with height 50 and size 10
  // the baselines lie at 38, 28 and so on.
  QByteArray text = "q " + GetCSForFill(Components(field.FillColor)) + " 0 0 " + N(aWidth) + ' ' + N(aHeight) +
                    " re f " + GetCSForStroke("0 0 0") + "\r\nBT /F" + QByteArray::number(fontIndex) + ' ' + N(size) +
                    " Tf " + GetCSForFill(Components(font.Color)) + " 1 0 0 1 " + N(1) + ' ' + N(aHeight - 2) +
                    " Tm 0 " + N(-size) + " TD\r\n";
  bool first = true;
  for (const QString& line : wrapped) {
    if (line.isEmpty()) continue;
    if (!first) text += "T*\r\n";
    first = false;
    QByteArray escaped;
    for (const char c : EncodeWinAnsi(line)) {
      if (c == '(' || c == ')' || c == '\\') escaped += '\\';
      escaped += c;
    }
    text += '(' + escaped + ") Tj\r\n";
  }
  return text + "ET Q";
}

void TpwCustomPDFEngine::WriteSignatureAppearance(int aObjNo) {
  const double w = ToPageX(FRect.Right) - ToPageX(FRect.Left);
  const double h = ToPageY(CurrentPage(), FRect.Top) - ToPageY(CurrentPage(), FRect.Bottom);
  const QByteArray content = SignatureAppearanceContent(w, h);
  WriteStreamObject(
      aObjNo,
      "/Type /XObject /Subtype /Form /BBox [0 0 " + N(w) + ' ' + N(h) + "] /Matrix [1 0 0 1 0 0] /Resources " + Ref(5),
      content, false);
}

void TpwCustomPDFEngine::WriteSignatureWidget() {
  const TpwFieldProperties& field = DigitalSignature.FieldProperties;
  // The widget's /V entry refers to the dictionary, so its number is drawn and its blanks are
  // written first. SignDocument later needs the same number and the offset recorded there.
  FSigDictObjNumber = NewObjectNumber();
  WriteSignaturePlaceholder(FSigDictObjNumber);
  QByteArray appearance;
  if (field.Visible) {
    const int appearanceNo = NewObjectNumber();
    WriteSignatureAppearance(appearanceNo);
    appearance = " /AP <</N " + Ref(appearanceNo) + " >> ";
  }
  FSigObjNumber = NewObjectNumber();
  const TpwPageInfo* page = PageInfo(CurrentPage());
  VLX_ASSERT(page);
  FSigPageObjNumber = page->ObjNo;
  const int p = CurrentPage();
  const QString name = FSigFieldName.isEmpty() ? QStringLiteral("Signature") : FSigFieldName;
  const QByteArray body = "/Type /Annot /Subtype /Widget /Rect [ " + N(ToPageX(FRect.Left)) + ' ' +
                          N(ToPageY(p, FRect.Top)) + ' ' + N(ToPageX(FRect.Right)) + ' ' + N(ToPageY(p, FRect.Bottom)) +
                          " ] /BS <</Type /Border /S /S /W 1 >> /MK <</BG [" + Components(field.FillColor) +
                          "] /BC [ 0 0 0 ] /R 0 >>" + appearance + " /FT /Sig /P " + Ref(FSigPageObjNumber) + " /V " +
                          Ref(FSigDictObjNumber) + " /T " + PdfString(name, FSigObjNumber) + " /Ff 0 /F 4\r\n";
  WriteObject(body, FSigObjNumber, true);
  AddPageAnnotation(FSigObjNumber);
}

// Must run once the whole document is written, since FOutputSize is taken as the end of the signed
// range. Offsets are absolute in the device, so the document has to start at its position 0.
void TpwCustomPDFEngine::SignDocument() {
  VLX_ASSERT(FSignature && FSigner && FSigner->CertContext());
  QIODevice& io = *FOutputStream;
  const qint64 end = FOutputSize;
  FTmpSigOffset2 = end;
  const QByteArray entries = SignatureDictionaryEntries(FSigDictObjNumber) + " /Contents<";
  // p is the offset of the first contents digit and g that of the closing bracket; the gap covers
  // both brackets. With the region at 1000, entries of 200, 3000 digits and an end at 10000, p is
  // 1200, g is 4200 and the byte range is [0 1199 4201 5799].
  const qint64 p = FTmpSigOffset1 + entries.size();
  const qint64 g = p + FSigContentDigits;
  QByteArray region = entries + QByteArray(FSigContentDigits, '0') + ">/ByteRange [0 " + QByteArray::number(p - 1) +
                      ' ' + QByteArray::number(g + 1) + ' ' + QByteArray::number(end - (g + 1)) + ']';
  // Measured when signing was set up: the texts and the byte range fit.
  VLX_ASSERT(region.size() <= FSigPlaceholderSize);
  region += QByteArray(FSigPlaceholderSize - region.size(), ' ');
  const auto writeAt = [&io](qint64 aOffset, const QByteArray& aBytes) {
    if (!io.seek(aOffset) || io.write(aBytes) != aBytes.size())
      throw EFileCreateError(QStringLiteral("The PDF file could not be written: %1").arg(io.errorString()));
  };
  const auto readAt = [&io](qint64 aOffset, qint64 aSize) {
    QByteArray bytes;
    if (io.seek(aOffset)) bytes = io.read(aSize);
    if (bytes.size() != aSize)
      throw EFileCreateError(
          QStringLiteral("The PDF file could not be read back for signing: %1").arg(io.errorString()));
    return bytes;
  };
  // The region goes to the device before anything is read back, because the byte range and the
  // texts are themselves part of the signed bytes. Changing them after signing would break the
  // signature.
  writeAt(FTmpSigOffset1, region);
  const QByteArray signedBytes = readAt(0, p - 1) + readAt(g + 1, end - (g + 1));
  const QByteArray signature = FSigner->PKCS7().SignMessage(*FSigner->CertContext(), signedBytes, true, LocalNow());
  if (signature.isEmpty() || signature.size() * 2 > FSigContentDigits)
    throw EPDFSignatureError(QStringLiteral("The PDF document could not be signed: %1")
                                 .arg(signature.isEmpty() ? TpwPKCS7::LastErrorText()
                                                          : QStringLiteral("the signature is larger than measured")));
  // Unused digits stay zeros. The DER encoding carries its own length, so a reader can tell where
  // the signature ends. The width does not change, which keeps the byte range valid.
  writeAt(p, signature.toHex().toUpper().leftJustified(FSigContentDigits, '0'));
  // Leaves the device at the end of the document, where it stood before the pass jumped around in
  // it.
  if (!io.seek(end))
    throw EFileCreateError(QStringLiteral("The PDF file could not be written: %1").arg(io.errorString()));
  FSignature->Offset1 = 0;
  FSignature->Offset2 = p - 1;
  FSignature->Offset3 = g + 1;
  FSignature->Offset4 = end - (g + 1);
}

// ---------------------------------------------------------------------------------------------
// The extended engine's set-up at document start

void TpwExPDFEngine::SetUpSignature() {
  const TpwFieldProperties& field = DigitalSignature.FieldProperties;
  const TpwSignature& source = DigitalSignature.SignatureProperties;
  TpwSigFieldBounds bounds = field.FieldBounds;
  // A visible field gets at least one unit of width and height: left 5 and right 5 become 5 and 6.
  // An invisible field keeps an empty rectangle, which the code below still moves to the content
  // band.
  if (field.Visible) {
    if (bounds.FLRight <= bounds.FLLeft) bounds.FLRight = bounds.FLLeft + 1;
    if (bounds.FLBotom <= bounds.FLTop) bounds.FLBotom = bounds.FLTop + 1;
  }
  if (bounds.FLRight == 0 && bounds.FLTop == 0) bounds = TpwSigFieldBounds();
  FSigFormField = std::make_unique<TpwPDFFormSignatureField>();
  FSigFormField->SetFieldName(field.FieldName);
  FSigFormField->SetBackgroundColor(field.FillColor);
  TpwRect rect;
  if (field.Visible) rect = ToNativeRect(TpwRect{bounds.FLLeft, bounds.FLTop, bounds.FLRight, bounds.FLBotom});
  FSigFormField->FPageNo = field.PageNumber;
  // The settings are copied into the form field, and PrepareSigning receives that copy. The engine
  // then points into FSigFormField, which must stay alive until signing is released.
  TpwSignature& signature = FSigFormField->FSignature;
  signature = source;
  signature.SigFieldAppearenceOptions = field.FieldAppearenceOptions;
  // BandRect is asked after the switch so that it describes the content band, whose corner is the
  // origin of the field's bounds.
  SwitchBandType(TpwBandType::btContent);
  const TpwRect band = BandRect();
  rect.Left += band.Left;
  rect.Right += band.Left;
  rect.Top += band.Top;
  rect.Bottom += band.Top;
  FSigFormField->SetRect(rect);
  SetSignatureRect(rect, field.PageNumber);
  PrepareSigning(signature, field.FieldName);
}

}  // namespace vlx::pdf
