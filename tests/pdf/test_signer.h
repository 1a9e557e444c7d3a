// A signer for tests: a PFX file with a new self-signed RSA certificate and its private key,
// made with the crypto library, optionally with a second certificate without a key.
#pragma once

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <QByteArray>
#include <QFile>
#include <QString>

namespace vlx::testing {

namespace detail {

// The caller owns the certificate returned. It is signed with the key whose public half it
// carries.
inline X509* SelfSigned(EVP_PKEY* aKey, const QString& aCommonName) {
  X509* cert = X509_new();
  // Versions count from zero, so 2 means X.509 version 3.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago, so a small clock difference does not make it not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3650L * 24 * 3600);
  X509_set_pubkey(cert, aKey);
  // This name belongs to the certificate: changing it changes the certificate, and it must not be
  // freed.
  X509_NAME* name = X509_get_subject_name(cert);
  const QByteArray cn = aCommonName.toUtf8();
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1,
                             0);
  // The issuer equals the subject, as self-signing requires. It is set before signing because the
  // signature covers it.
  X509_set_issuer_name(cert, name);
  X509_sign(cert, aKey, EVP_sha256());
  return cert;
}

}  // namespace detail

// True when the file was written.
inline bool MakeSelfSignedPfx(const QString& aPath, const QString& aPassword, int aBits = 2048,
                              const QString& aCommonName = QStringLiteral("Vellarix Test Signer"),
                              bool aWithOtherCertificate = false) {
  EVP_PKEY* key = EVP_RSA_gen(unsigned(aBits));
  if (!key) return false;
  X509* cert = detail::SelfSigned(key, aCommonName);
  STACK_OF(X509)* others = nullptr;
  EVP_PKEY* otherKey = nullptr;
  if (aWithOtherCertificate) {
    otherKey = EVP_RSA_gen(1024);
    others = sk_X509_new_null();
    // The stack takes over the certificate and frees it below; its key is not put into the file.
    sk_X509_push(others, detail::SelfSigned(otherKey, QStringLiteral("Other Certificate")));
  }
  const QByteArray password = aPassword.toUtf8();
  // The zeros select the library's default algorithms and iteration counts.
  PKCS12* p12 = PKCS12_create(password.constData(), "signer", key, cert, others, 0, 0, 0, 0, 0);
  bool written = false;
  if (p12) {
    unsigned char* der = nullptr;
    // With a null pointer the library allocates the output itself, hence OPENSSL_free.
    const int size = i2d_PKCS12(p12, &der);
    QFile file(aPath);
    written =
        size > 0 && file.open(QIODevice::WriteOnly) && file.write(reinterpret_cast<const char*>(der), size) == size;
    OPENSSL_free(der);
    PKCS12_free(p12);
  }
  sk_X509_pop_free(others, X509_free);
  EVP_PKEY_free(otherKey);
  X509_free(cert);
  EVP_PKEY_free(key);
  return written;
}

}  // namespace vlx::testing
