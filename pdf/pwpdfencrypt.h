// The standard security handler: RC4 with revision 2 (40-bit) and revision 3 (128-bit) keys, and
// AES-128 (V 4, R 4, crypt filter AESV2) through OpenSSL. Keys are computed once from the
// passwords (in PDFDocEncoding), the permissions and the file identifier; every string and stream
// is encrypted with the key of the object that holds it.
#pragma once

#include <QByteArray>

#include "pdf/pwpdfprefs.h"

namespace vlx::pdf {

// ARCFOUR; the key is 1 to 256 bytes ("RC4: Invalid key length" otherwise).
class TpwRC4 {
 public:
  explicit TpwRC4(const QByteArray& aKey);
  // Encrypts (or decrypts) the next bytes of the key stream.
  QByteArray Crypt(const QByteArray& aData);

 private:
  std::uint8_t FState[256];
  std::uint8_t FI = 0, FJ = 0;
};

class TpwPDFEncryption {
 public:
  // aFileName: the output name with its extension; aCreationTime: the document's "D:" date.
  // EPDFEncryptionError when a password holds a character PDFDocEncoding lacks.
  TpwPDFEncryption(const QByteArray& aFileName, const QByteArray& aCreationTime,
                   const TpwPDFEncryptionSettings& aSettings);

  TpwPDFEncryptionLevel Level() const { return FLevel; }
  QByteArray FileID() const { return FFileID; }
  QByteArray OwnerKey() const { return FOwnerKey; }
  QByteArray UserKey() const { return FUserKey; }
  QByteArray FileKey() const { return FFileKey; }
  // The signed 32-bit /P value.
  std::int32_t Permissions() const { return PermissionValue(FLevel, FUserPermissions); }
  // The per-object key: RC4 min(n + 5, 16) bytes; AES 16 bytes.
  QByteArray ObjectKey(int aObjNo, int aGenNo) const;
  // RC4: the same length; AES: a random 16-byte IV, then CBC with PKCS#7 padding.
  QByteArray EncryptData(const QByteArray& aData, int aObjNo, int aGenNo) const;

  static QByteArray ComputeFileID(const QByteArray& aFileName, const QByteArray& aCreationTime);
  static std::int32_t PermissionValue(TpwPDFEncryptionLevel aLevel, unsigned aPermissions);
  // Cut to 32 bytes, or completed with the start of the published padding string.
  static QByteArray PadPassword(const QByteArray& aPassword);
  // EPDFEncryptionError naming the first character that PDFDocEncoding cannot hold.
  static QByteArray ToPDFDocEncoding(const QString& aText);
  // Decrypts AES data written by EncryptData (for tests); empty on a bad length or padding.
  static QByteArray DecryptAES(const QByteArray& aData, const QByteArray& aKey);

 private:
  int KeyLength() const { return FLevel == TpwPDFEncryptionLevel::elRC4_40Bit ? 5 : 16; }
  TpwPDFEncryptionLevel FLevel;
  unsigned FUserPermissions;
  QByteArray FFileID, FOwnerKey, FUserKey, FFileKey;
};

}  // namespace vlx::pdf
