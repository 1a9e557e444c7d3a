// Digital signatures: the settings of the signature field and of the signer, and the signing
// services over OpenSSL (the certificate with its private key from a PFX file, SHA-256, and a
// detached CMS signature with the signer's certificate included).
#pragma once

#include <openssl/types.h>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

#include "pdf/pwfont.h"
#include "platform/rtl/exception.h"

struct stack_st_X509;

namespace vlx::pdf {

VLX_DECLARE_EXCEPTION(EPDFSignatureError, vlx::rtl::Exception)

enum class TpwSigCertLevel { clNoChange, clFillFormFields, clInsertAnnots };
// What the visible signature shows: bits of TpwSigFieldAppearenceOptions.
enum TpwSigFieldAppearenceOption : unsigned {
  sfaoShowName = 1,
  sfaoShowReason = 2,
  sfaoShowLocation = 4,
  sfaoShowDate = 8,
  sfaoShowLabels = 16
};
using TpwSigFieldAppearenceOptions = unsigned;
constexpr TpwSigFieldAppearenceOptions kAllSigFieldAppearenceOptions = 31;

// The field's bounds in the engine's measurement unit, relative to the content band.
struct TpwSigFieldBounds {
  double FLLeft = 0, FLTop = 0, FLRight = 0, FLBotom = 0;
};

class TpwSignature {
 public:
  TpwSignature();
  QString Author, Reason, Location, ContactInfo;
  QString CertFileName;
  // Kept in memory only: never logged, wiped from the engine's copies after use.
  QString CertPassword;
  QString Filter = QStringLiteral("Adobe.PPKLite");
  QString SubFilter = QStringLiteral("adbe.pkcs7.detached");
  TpwSigCertLevel CirtificationLevel = TpwSigCertLevel::clFillFormFields;
  TpwSigFieldAppearenceOptions SigFieldAppearenceOptions = kAllSigFieldAppearenceOptions;
  // The byte range of the last signing pass.
  qint64 Offset1 = 0, Offset2 = 0, Offset3 = 0, Offset4 = 0;
  // The local time at creation; an invalid value gives no date.
  QDateTime DateTime;
};

class TpwFieldProperties {
 public:
  bool Visible = true;
  QString FieldName;
  TpwSigFieldBounds FieldBounds;
  std::int32_t FillColor = 0xFFFFFF;
  int PageNumber = 1;
  TpwSigFieldAppearenceOptions FieldAppearenceOptions = kAllSigFieldAppearenceOptions;
  TFont Font;
};

class TpwDigitalSignature {
 public:
  bool Enabled = false;
  TpwFieldProperties FieldProperties;
  TpwSignature SignatureProperties;
};

// A set of certificates, each with its private key when it has one; owns them.
class TpwCertStore {
 public:
  struct TEntry {
    X509* Cert;
    EVP_PKEY* Key;
  };
  TpwCertStore() = default;
  ~TpwCertStore();
  TpwCertStore(const TpwCertStore&) = delete;
  TpwCertStore& operator=(const TpwCertStore&) = delete;
  std::vector<TEntry> Entries;
};

// A certificate with its private key and the other certificates of its file; owns them.
class TpwCertContext {
 public:
  TpwCertContext(X509* aCert, EVP_PKEY* aKey);
  ~TpwCertContext();
  TpwCertContext(const TpwCertContext&) = delete;
  TpwCertContext& operator=(const TpwCertContext&) = delete;
  X509* Cert;
  EVP_PKEY* Key;
  ::stack_st_X509* Chain;
};

// The signing operations. They report no errors: a failure gives an empty result or no handle.
class TpwPKCS7 {
 public:
  // The certificates of a file of PEM certificates.
  std::unique_ptr<TpwCertStore> OpenCertificateStorage(const QString& aStoreName) const;
  void CloseCertificateStorage(std::unique_ptr<TpwCertStore> aStore) const;
  void CloseCertificate(std::unique_ptr<TpwCertContext> aContext) const;
  // The certificates of a PFX (PKCS #12) file; none when the file cannot be read, is no PFX file
  // or the password is wrong. The password's bytes are wiped after use.
  std::unique_ptr<TpwCertStore> GetPFXCertStore(const QString& aFileName, const QString& aPassword) const;
  // The first certificate of the PFX file that has its private key.
  std::unique_ptr<TpwCertContext> GetPFXCertWithPvtKey(const QString& aFileName, const QString& aPassword) const;
  // The first certificate of a store that has its private key.
  std::unique_ptr<TpwCertContext> GetCertWithPvtKey(const TpwCertStore& aStore) const;
  // The subject's common name, or the whole subject when it has none.
  QString GetCertificateName(const TpwCertContext& aContext) const;
  // SHA-256 of the bytes (32 bytes); empty on failure.
  QByteArray ComputeHash(const QByteArray& aData) const;
  // A DER-encoded CMS signed message over the bytes with SHA-256, the signer's certificate and
  // its file's other certificates included, signing time aSigningTime; with aDetached the bytes
  // are not enclosed. Empty on failure.
  QByteArray SignMessage(const TpwCertContext& aContext, const QByteArray& aData, bool aDetached,
                         const QDateTime& aSigningTime) const;
  // The last failure's text from the crypto library (never holds a password).
  static QString LastErrorText();
};

class TpwDigitalIntf {
 public:
  TpwDigitalIntf();
  ~TpwDigitalIntf();
  TpwPKCS7& PKCS7() { return *FPKCS7; }
  TpwCertContext* CertContext() const { return FCertContext.get(); }
  void SetCertContext(std::unique_ptr<TpwCertContext> aContext);

 private:
  std::unique_ptr<TpwPKCS7> FPKCS7;
  std::unique_ptr<TpwCertContext> FCertContext;
};

// Overwrites the characters of a text in place and empties it.
void WipeText(QString& aText);

}  // namespace vlx::pdf
