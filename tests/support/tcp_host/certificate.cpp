// Self-signed certificates for tests, made in memory with the crypto library.
#include "tests/support/tcp_host/certificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace vlx::test {

namespace {

// Deleter with the library's free function as a template argument, so the pointers carry no
// function pointer. The result is dropped, which lets BIO_free, returning int, fit beside the void
// ones.
template <auto Free>
struct TFree {
  template <class T>
  void operator()(T* aObject) const {
    Free(aObject);
  }
};
using TKey = std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY_free>>;
using TCertificate = std::unique_ptr<X509, TFree<X509_free>>;
using TBio = std::unique_ptr<BIO, TFree<BIO_free>>;
using TBigNumber = std::unique_ptr<BIGNUM, TFree<BN_free>>;
using TExtension = std::unique_ptr<X509_EXTENSION, TFree<X509_EXTENSION_free>>;

// Reports the oldest entry of the thread's error queue, or "unknown reason" when it is empty. The
// rest is cleared so a later failure does not report a stale cause.
[[noreturn]] void Fail(const char* aStep) {
  char reason[256] = "unknown reason";
  if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
  ERR_clear_error();
  throw rtl::Exception(rtl::Format(QStringLiteral("Cannot make a test certificate (%s): %s"),
                                   {QString::fromLatin1(aStep), QString::fromLatin1(reason)}));
}

void Check(bool aOk, const char* aStep) {
  if (!aOk) Fail(aStep);
}

// Subject and issuer are both the certificate itself. The "hash" value is computed from its public
// key, so the key must be set before this is called. X509_add_ext stores a copy, and the local
// extension is still freed here.
void AddExtension(X509* aCertificate, int aNid, const char* aValue) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, aCertificate, aCertificate, nullptr, nullptr, 0);
  TExtension extension(X509V3_EXT_conf_nid(nullptr, &context, aNid, aValue));
  Check(extension && X509_add_ext(aCertificate, extension.get(), -1) == 1, "extension");
}

// The pointer leads into the BIO's own buffer; the QByteArray copies the bytes, so the result
// outlives the BIO.
QByteArray Drain(BIO* aBio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(aBio, &data);
  return QByteArray(data, static_cast<qsizetype>(size));
}

}  // namespace

TVlxTestCertificate MakeSelfSignedCertificate(const QString& aCommonName) {
  TKey key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key");

  TCertificate certificate(X509_new());
  // Versions count from zero: 2 means X.509 v3, the version that permits extensions.
  Check(certificate && X509_set_version(certificate.get(), 2) == 1, "version");
  TBigNumber serial(BN_new());
  // At most 63 random bits keep the serial positive and within eight bytes.
  Check(serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
            BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())) != nullptr,
        "serial number");
  // Offsets are in seconds from now: 30 * 24 * 3600 = 2592000. The hour of backdating tolerates a
  // peer whose clock runs somewhat behind.
  Check(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 30L * 24 * 3600) != nullptr,
        "validity");
  Check(X509_set_pubkey(certificate.get(), key.get()) == 1, "public key");
  // This name belongs to the certificate and is edited in place, so it is not freed here. The
  // issuer is a copy of it and must be set after the CN is added. The library refuses an empty CN
  // or one over 64 characters, which ends in Fail.
  X509_NAME* name = X509_get_subject_name(certificate.get());
  const QByteArray commonName = aCommonName.toUtf8();
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.constData()), -1, -1, 0) == 1 &&
            X509_set_issuer_name(certificate.get(), name) == 1,
        "name");
  // Its own anchor: a CA that names the loopback host.
  AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(certificate.get(), NID_subject_key_identifier, "hash");
  AddExtension(certificate.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  // Signing comes after every field and extension, since a later change would not be covered by
  // the signature. X509_sign returns the signature's length, hence the test for more than 0.
  Check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signature");

  TBio certificatePem(BIO_new(BIO_s_mem()));
  TBio keyPem(BIO_new(BIO_s_mem()));
  Check(certificatePem && keyPem && PEM_write_bio_X509(certificatePem.get(), certificate.get()) == 1 &&
            PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "PEM");
  return {Drain(certificatePem.get()), Drain(keyPem.get())};
}

}  // namespace vlx::test
