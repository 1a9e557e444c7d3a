// Self-signed certificates for tests of TLS connections, made in memory.
#pragma once

#include <QByteArray>
#include <QString>

namespace vlx::test {

struct TVlxTestCertificate {
  QByteArray CertificatePem;
  QByteArray PrivateKeyPem;  // PKCS#8, unencrypted
};

// A new EC (P-256) key and a self-signed certificate for CN=aCommonName whose alternative names
// are DNS:localhost and IP:127.0.0.1, valid from an hour ago for 30 days. Raises
// vlx::rtl::Exception when the crypto library fails.
TVlxTestCertificate MakeSelfSignedCertificate(const QString& aCommonName = QStringLiteral("localhost"));

}  // namespace vlx::test
