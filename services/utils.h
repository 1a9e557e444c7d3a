// The utils service: Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) of
// buffers, texts and streams; list-number labels; path and link helpers that hand over to the
// desktop; twips conversions; variant conversions with defaults. Singleton; no state after
// construction, so the conversions may run on any thread.
//
// Base64 decoding never raises: bad input (a length that is not a multiple of four, a character
// outside the alphabet, "=" anywhere but at the end) gives false or an empty text. The text forms
// encode a text as UTF-8; decoded bytes become text by byte-order mark, else UTF-8, else
// Windows-1252, so no character is lost.
#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <vector>

#include "platform/rtl/exception.h"
#include "shared/vlx_service.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::services {

VLX_DECLARE_EXCEPTION(EVariantError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)

using TVlxIntegerArray = std::vector<int>;

class IVlxCliServiceUtils : public virtual IVlxService {
 public:
  // The caller provides an output buffer of at least EncodedSize / 4 * 3 bytes.
  virtual bool Base64Decode(const char* Encoded, unsigned char* Decoded, int EncodedSize, int& DecodedSize) = 0;
  virtual QString Base64Decode(const QString& encoded) = 0;
  virtual bool Base64Decode(const QString& encoded, QString& decoded) = 0;
  virtual bool Base64Decode(const QString& encoded, rtl::TStream& decoded) = 0;
  // Blocks of 69984 characters; stops after the first short block; the blocks before a bad one stay written.
  virtual bool Base64Decode(rtl::TStream& encoded, rtl::TStream& decoded) = 0;
  // Writes ((Size + 2) / 3) * 4 characters and answers that count.
  virtual int Base64Encode(const unsigned char* Decoded, char* Encoded, int Size) = 0;
  virtual QString Base64Encode(const QString& decoded) = 0;
  virtual void Base64Encode(const QString& decoded, QString& encoded) = 0;
  // The stream's remaining content.
  virtual QString Base64Encode(rtl::TStream& decoded) = 0;
  virtual void Base64Encode(rtl::TStream& decoded, QString& encoded) = 0;
  // Blocks of 52488 bytes; an empty stream writes nothing.
  virtual void Base64Encode(rtl::TStream& decoded, rtl::TStream& encoded) = 0;
  // 1 A, 26 Z, 27 AA, 53 AAA; empty for 0 or less.
  virtual QString DecToAlpha(int aValue, bool isUpperCase) = 0;
  // No upper limit (4000 is MMMM); empty for 0 or less.
  virtual QString DecToRoman(int aValue, bool isUpperCase) = 0;
  // Percent escapes decoded, "\" turned into "/", made a full path against the current folder.
  virtual QString FixHttpPath(const QString& aPath) = 0;
  // "n" decimal, "r"/"R" roman, "a"/"A" letters, "\t" a TAB; read from the right, one level per
  // placeholder from the last number up; placeholders beyond the levels give nothing.
  virtual QString FormatListNumbers(const QString& aFormatString, const TVlxIntegerArray& aListNumbers) = 0;
  // Opens an existing folder in the desktop's file manager; nothing for anything else.
  virtual void OpenFolderInExplorer(const QString& aFolderPath) = 0;
  // Opens an http, https, ftp or mailto link (a "www." text as http) in the user's browser;
  // any other text is refused and nothing happens.
  virtual void OpenWebBrowser(const QString& aUrl) = 0;
  virtual double TwipsToInches(double aValue) = 0;
  virtual double TwipsToCm(double aValue) = 0;
  // Variants: an invalid QVariant is "unassigned"; QVariant::fromValue(nullptr) is null.
  // VarToBoolDef raises EVariantTypeCastError for a value without a Boolean meaning.
  virtual bool VarToBoolDef(const QVariant& aValue, bool aDefaultValue) = 0;
  virtual double VarToFloatDef(const QVariant& aValue, double aDefaultValue) = 0;
  virtual int VarToIntDef(const QVariant& aValue, int aDefaultValue) = 0;
  virtual QString VarToStrDef(const QVariant& aValue, const QString& aDefaultValue) = 0;
};

class TVlxCliServiceUtils : public TVlxService, public IVlxCliServiceUtils {
  VLX_CLASS_NAME(TVlxCliServiceUtils)
 public:
  TVlxCliServiceUtils();

  bool Base64Decode(const char* Encoded, unsigned char* Decoded, int EncodedSize, int& DecodedSize) override;
  QString Base64Decode(const QString& encoded) override;
  bool Base64Decode(const QString& encoded, QString& decoded) override;
  bool Base64Decode(const QString& encoded, rtl::TStream& decoded) override;
  bool Base64Decode(rtl::TStream& encoded, rtl::TStream& decoded) override;
  int Base64Encode(const unsigned char* Decoded, char* Encoded, int Size) override;
  QString Base64Encode(const QString& decoded) override;
  void Base64Encode(const QString& decoded, QString& encoded) override;
  QString Base64Encode(rtl::TStream& decoded) override;
  void Base64Encode(rtl::TStream& decoded, QString& encoded) override;
  void Base64Encode(rtl::TStream& decoded, rtl::TStream& encoded) override;
  QString DecToAlpha(int aValue, bool isUpperCase) override;
  QString DecToRoman(int aValue, bool isUpperCase) override;
  QString FixHttpPath(const QString& aPath) override;
  QString FormatListNumbers(const QString& aFormatString, const TVlxIntegerArray& aListNumbers) override;
  void OpenFolderInExplorer(const QString& aFolderPath) override;
  void OpenWebBrowser(const QString& aUrl) override;
  double TwipsToInches(double aValue) override { return aValue / 1440; }
  double TwipsToCm(double aValue) override { return aValue * 0.001763889; }
  bool VarToBoolDef(const QVariant& aValue, bool aDefaultValue) override;
  double VarToFloatDef(const QVariant& aValue, double aDefaultValue) override;
  int VarToIntDef(const QVariant& aValue, int aDefaultValue) override;
  QString VarToStrDef(const QVariant& aValue, const QString& aDefaultValue) override;

  // The link OpenWebBrowser hands to the desktop, or empty when it refuses the text.
  static QString BrowserUrlFor(const QString& aUrl);

 private:
  static constexpr int EncodeBlockBytes = 52488;
  static constexpr int DecodeBlockChars = 69984;
  // Decodes one block ("=" only at its end); aPadded tells whether it ended in padding.
  bool DecodeBlock(const char* aEncoded, unsigned char* aDecoded, int aSize, int& aDecodedSize, bool& aPadded) const;
  static void LaunchDetached(const QStringList& aArguments);

  std::array<unsigned char, 256> FB64DecodeTable{};
  std::array<char, 64> FB64EncodeTable{};
};

}  // namespace vlx::services
