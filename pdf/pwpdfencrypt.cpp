/*
 * Derives the key material of a password-protected PDF and encrypts its strings and streams. The
 * constructor does the whole derivation: it encodes and pads both passwords, then computes the
 * file ID, the owner entry, the file key and the user entry, in an order where later values take
 * in earlier ones. After that the members are only read. EncryptData asks ObjectKey for a key
 * mixed from the file key and the object's numbers, then runs RC4 or AES-128-CBC depending on the
 * level.
 */
#include "pdf/pwpdfencrypt.h"

#include <memory>

#include "pdf/pwcrypto.h"
#include "platform/rtl/environment.h"

namespace vlx::pdf {

namespace {

const std::uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                   0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                   0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// The explicit length of 32 matters because the table holds a zero byte at index 9, where a C
// string conversion would stop.
QByteArray PaddingString() { return QByteArray(reinterpret_cast<const char*>(kPadding), 32); }

QByteArray MD5(const QByteArray& aData) {
  TpwMD5 md5;
  MD5Digest digest;
  md5.GetHash(aData, digest);
  return QByteArray(reinterpret_cast<const char*>(digest.data()), 16);
}

// A value of 0 returns the key unchanged, so the first of the 20 RC4 passes in the constructor
// uses the plain key and the other 19 use variants of it.
QByteArray XorKey(const QByteArray& aKey, int aValue) {
  QByteArray key = aKey;
  for (char& c : key) c = char(static_cast<std::uint8_t>(c) ^ aValue);
  return key;
}

QByteArray RandomBytes(int aCount) {
  QByteArray bytes(aCount, Qt::Uninitialized);
  for (char& c : bytes) c = char(vlx::rtl::Environment().Random(256));
  return bytes;
}

// Code points of PDFDocEncoding bytes 0x18 to 0x1F and 0x80 to 0xA0 that differ from Latin-1.
struct TDocCode {
  char16_t Unicode;
  std::uint8_t Byte;
};
const TDocCode kDocCodes[] = {
    {0x02D8, 0x18}, {0x02C7, 0x19}, {0x02C6, 0x1A}, {0x02D9, 0x1B}, {0x02DD, 0x1C}, {0x02DB, 0x1D}, {0x02DA, 0x1E},
    {0x02DC, 0x1F}, {0x2022, 0x80}, {0x2020, 0x81}, {0x2021, 0x82}, {0x2026, 0x83}, {0x2014, 0x84}, {0x2013, 0x85},
    {0x0192, 0x86}, {0x2044, 0x87}, {0x2039, 0x88}, {0x203A, 0x89}, {0x2212, 0x8A}, {0x2030, 0x8B}, {0x201E, 0x8C},
    {0x201C, 0x8D}, {0x201D, 0x8E}, {0x2018, 0x8F}, {0x2019, 0x90}, {0x201A, 0x91}, {0x2122, 0x92}, {0xFB01, 0x93},
    {0xFB02, 0x94}, {0x0141, 0x95}, {0x0152, 0x96}, {0x0160, 0x97}, {0x0178, 0x98}, {0x017D, 0x99}, {0x0131, 0x9A},
    {0x0142, 0x9B}, {0x0153, 0x9C}, {0x0161, 0x9D}, {0x017E, 0x9E}, {0x20AC, 0xA0}};

// Frees the context on every way out of the scope, including a throw. Ctx may be null after
// construction, so users test it before the first call.
struct TCipherCtx {
  EVP_CIPHER_CTX* Ctx = pwCrypto().EVP_CIPHER_CTX_new();
  ~TCipherCtx() { pwCrypto().EVP_CIPHER_CTX_free(Ctx); }
};

}  // namespace

TpwRC4::TpwRC4(const QByteArray& aKey) {
  // The empty check also protects the modulo by aKey.size() below.
  if (aKey.isEmpty() || aKey.size() > 256) throw EPDFEncryptionError(QStringLiteral("RC4: Invalid key length"));
  for (int i = 0; i < 256; ++i) FState[i] = std::uint8_t(i);
  std::uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    // A short key is repeated: with 5 bytes, i = 5 uses byte 0 again. The cast keeps j within 0 to
    // 255.
    j = std::uint8_t(j + FState[i] + static_cast<std::uint8_t>(aKey[i % aKey.size()]));
    std::swap(FState[i], FState[j]);
  }
}

QByteArray TpwRC4::Crypt(const QByteArray& aData) {
  QByteArray result = aData;
  for (char& c : result) {
    // FI, FJ and FState live on between calls, so a second Crypt continues the key stream.
    // Decrypting needs a new object with the same key, which repeats the stream from its start and
    // undoes the XOR.
    FI = std::uint8_t(FI + 1);
    FJ = std::uint8_t(FJ + FState[FI]);
    std::swap(FState[FI], FState[FJ]);
    c = char(static_cast<std::uint8_t>(c) ^ FState[std::uint8_t(FState[FI] + FState[FJ])]);
  }
  return result;
}

QByteArray TpwPDFEncryption::ComputeFileID(const QByteArray& aFileName, const QByteArray& aCreationTime) {
  return MD5(aFileName + aCreationTime);
}

std::int32_t TpwPDFEncryption::PermissionValue(TpwPDFEncryptionLevel aLevel, unsigned aPermissions) {
  const bool revision2 = aLevel == TpwPDFEncryptionLevel::elRC4_40Bit;
  // The base value has the reserved high bits set and the grantable bits clear. Revision 2 also
  // keeps bits 8 to 11 set, as it has no separate flags for them. With AllowPrint alone, revision
  // 2 gives 0xFFFFFFC4 (-60) and the 128-bit levels give 0xFFFFF0C4 (-3900).
  std::uint32_t value = revision2 ? 0xFFFFFFC0u : 0xFFFFF0C0u;
  if (aPermissions & AllowPrint) value |= 1u << 2;
  if (aPermissions & AllowModify) value |= 1u << 3;
  if (aPermissions & AllowCopy) value |= 1u << 4;
  if (aPermissions & AllowAnnotation) value |= 1u << 5;
  if (!revision2) {
    if (aPermissions & AllowFormFill) value |= 1u << 8;
    if (aPermissions & AllowAccessibility) value |= 1u << 9;
    if (aPermissions & AllowDocAssembly) value |= 1u << 10;
    // High-resolution printing counts only together with AllowPrint; alone it leaves the value
    // unchanged.
    if ((aPermissions & AllowHighResPrint) && (aPermissions & AllowPrint)) value |= 1u << 11;
  }
  return static_cast<std::int32_t>(value);
}

QByteArray TpwPDFEncryption::PadPassword(const QByteArray& aPassword) {
  QByteArray padded = aPassword.left(32);
  // A 5-byte password gets the first 27 padding bytes, an empty one becomes the whole padding
  // string, and one of 32 bytes or more gets none.
  padded += PaddingString().left(32 - padded.size());
  return padded;
}

QByteArray TpwPDFEncryption::ToPDFDocEncoding(const QString& aText) {
  QByteArray result;
  for (const QChar ch : aText) {
    const char16_t u = ch.unicode();
    int byte = -1;
    // These code points equal their byte values. 0xA0 is left out because that byte means the euro
    // sign here; U+00A0 and U+00AD are not in the table either, so both are rejected.
    if (u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0x7E) || (u >= 0xA1 && u <= 0xFF && u != 0xAD)) {
      byte = u;
    } else {
      for (const TDocCode& code : kDocCodes)
        if (code.Unicode == u) byte = code.Byte;
    }
    if (byte < 0)
      throw EPDFEncryptionError(
          QStringLiteral("The PDF password contains a character that PDF passwords cannot hold: U+%1")
              .arg(QString::number(unsigned(u), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    result += char(byte);
  }
  return result;
}

TpwPDFEncryption::TpwPDFEncryption(const QByteArray& aFileName, const QByteArray& aCreationTime,
                                   const TpwPDFEncryptionSettings& aSettings)
    : FLevel(aSettings.Level()), FUserPermissions(aSettings.UserPermissions()) {
  const QByteArray user = ToPDFDocEncoding(aSettings.UserPassword());
  QByteArray owner = ToPDFDocEncoding(aSettings.OwnerPassword());
  // An empty owner password would let anyone who knows the user password lift the permissions.
  if (owner.isEmpty()) owner = RandomBytes(16).toHex();
  FFileID = ComputeFileID(aFileName, aCreationTime);
  const int n = KeyLength();
  const bool revision2 = FLevel == TpwPDFEncryptionLevel::elRC4_40Bit;
  const QByteArray paddedUser = PadPassword(user);

  // The owner entry is the padded user password encrypted under a key made from the owner
  // password, so whoever has the owner password can recover the user password.
  QByteArray d = MD5(PadPassword(owner));
  if (!revision2)
    for (int i = 0; i < 50; ++i) d = MD5(d);
  d = d.left(n);
  if (revision2) {
    FOwnerKey = TpwRC4(d).Crypt(paddedUser);
  } else {
    FOwnerKey = paddedUser;
    // Each pass needs a new TpwRC4, since the key changes and the stream must start over.
    for (int i = 0; i < 20; ++i) FOwnerKey = TpwRC4(XorKey(d, i)).Crypt(FOwnerKey);
  }

  const std::uint32_t p = static_cast<std::uint32_t>(Permissions());
  QByteArray input = paddedUser + FOwnerKey;
  // The permissions go in low byte first: 0xFFFFF0C4 adds C4 F0 FF FF. FOwnerKey and FFileID must
  // already be set, as both are part of the hash.
  for (int i = 0; i < 4; ++i) input += char((p >> (8 * i)) & 0xFF);
  input += FFileID;
  QByteArray key = MD5(input);
  if (!revision2)
    for (int i = 0; i < 50; ++i) key = MD5(key.left(n));
  FFileKey = key.left(n);

  if (revision2) {
    FUserKey = TpwRC4(FFileKey).Crypt(PaddingString());
  } else {
    QByteArray u = MD5(PaddingString() + FFileID);
    for (int i = 0; i < 20; ++i) u = TpwRC4(XorKey(FFileKey, i)).Crypt(u);
    // The RC4 passes yield 16 bytes; the zeros fill the entry up to 32.
    FUserKey = u + QByteArray(16, '\0');
  }
}

QByteArray TpwPDFEncryption::ObjectKey(int aObjNo, int aGenNo) const {
  QByteArray input = FFileKey;
  // Only the low three bytes of the object number and the low two of the generation count, low
  // byte first: object 258, generation 0 adds 02 01 00 00 00.
  for (int i = 0; i < 3; ++i) input += char((aObjNo >> (8 * i)) & 0xFF);
  for (int i = 0; i < 2; ++i) input += char((aGenNo >> (8 * i)) & 0xFF);
  if (FLevel == TpwPDFEncryptionLevel::elAES_128Bit) input += "sAlT";
  // A 5-byte file key gives a 10-byte object key; a 16-byte one stays at 16, the full MD5 digest.
  return MD5(input).left(std::min(int(FFileKey.size()) + 5, 16));
}

QByteArray TpwPDFEncryption::EncryptData(const QByteArray& aData, int aObjNo, int aGenNo) const {
  const QByteArray key = ObjectKey(aObjNo, aGenNo);
  if (FLevel != TpwPDFEncryptionLevel::elAES_128Bit) return TpwRC4(key).Crypt(aData);
  const QByteArray iv = RandomBytes(16);
  TCipherCtx ctx;
  // Padding adds 1 to 16 bytes, so the 32 spare bytes are enough. Data of 5 bytes returns 32 with
  // the IV, and data of 16 bytes returns 48.
  QByteArray out(aData.size() + 32, Qt::Uninitialized);
  int length = 0, last = 0;
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (!ctx.Ctx || pwCrypto().EVP_EncryptInit_ex(ctx.Ctx, pwCrypto().EVP_aes_128_cbc(), nullptr, k, v) != 1 ||
      pwCrypto().EVP_EncryptUpdate(ctx.Ctx, o, &length, reinterpret_cast<const unsigned char*>(aData.constData()),
                                   int(aData.size())) != 1 ||
      pwCrypto().EVP_EncryptFinal_ex(ctx.Ctx, o + length, &last) != 1)
    throw EPDFEncryptionError(QStringLiteral("AES encryption failed"));
  out.resize(length + last);
  return iv + out;
}

QByteArray TpwPDFEncryption::DecryptAES(const QByteArray& aData, const QByteArray& aKey) {
  // The shortest valid input is the IV plus one block, which is what empty data encrypts to. An
  // empty result can therefore also mean that the data itself was empty.
  if (aData.size() < 32 || aData.size() % 16 != 0 || aKey.size() != 16) return {};
  TCipherCtx ctx;
  QByteArray out(aData.size(), Qt::Uninitialized);
  int length = 0, last = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(aData.constData());
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (!ctx.Ctx ||
      pwCrypto().EVP_DecryptInit_ex(ctx.Ctx, pwCrypto().EVP_aes_128_cbc(), nullptr,
                                    reinterpret_cast<const unsigned char*>(aKey.constData()), in) != 1 ||
      pwCrypto().EVP_DecryptUpdate(ctx.Ctx, o, &length, in + 16, int(aData.size() - 16)) != 1 ||
      pwCrypto().EVP_DecryptFinal_ex(ctx.Ctx, o + length, &last) != 1)
    return {};
  out.resize(length + last);
  return out;
}

}  // namespace vlx::pdf
