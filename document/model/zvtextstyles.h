// Text styles: the text properties (TCustomZVFontInfo), the entry a style sheet holds (TFontInfo),
// the substitute for a bad style number (TErrFontInfo) and the collection (TFontInfos).
//
// A style streams its properties through the component stream (each omitted at its default), and
// writes its INI keys, CSS declarations, RTF control words and DOCX run properties. Equality comes
// in three kinds: IsSimpleEqual (what smart merging reuses), IsEqual with an ignore set (finding),
// and IsSimpleEqualEx (merging with a map of next-style references). Font names compare
// case-insensitively; Unicode is never compared.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "document/model/zvinfo.h"

namespace vlx::ini {
class TCustomIniFile;
}
namespace vlx::rtl {
class TStream;
}
namespace vlx::formats {
class TCustomZVRTFTables;
}

namespace vlx::model {

class TCustomZVFontInfo : public TCustomFontOrParaZVInfo {
 public:
  explicit TCustomZVFontInfo(TCustomZVInfos* aCollection);
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  QString DefaultStyleName() const override { return QStringLiteral("Font Style"); }

  TZVBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TZVBiDiMode aValue);
  TCursor JumpCursor() const { return FJumpCursor; }
  void SetJumpCursor(TCursor aValue);
  const QString& FontName() const { return FFontName; }
  void SetFontName(const QString& aValue);
  // Half points; 0 or less: a pixel height.
  std::int32_t SizeDouble() const { return FSizeDouble; }
  void SetSizeDouble(std::int32_t aValue);
  // Whole points: SizeDouble / 2 truncated; writing sets SizeDouble to twice the value.
  std::int32_t Size() const { return FSizeDouble / 2; }
  void SetSize(std::int32_t aValue) { SetSizeDouble(2 * aValue); }
  TColor Color() const { return FColor; }
  void SetColor(TColor aValue);
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor aValue);
  TColor HoverColor() const { return FHoverColor; }
  void SetHoverColor(TColor aValue);
  TColor HoverBackColor() const { return FHoverBackColor; }
  void SetHoverBackColor(TColor aValue);
  TColor UnderlineColor() const { return FUnderlineColor; }
  void SetUnderlineColor(TColor aValue);
  TColor HoverUnderlineColor() const { return FHoverUnderlineColor; }
  void SetHoverUnderlineColor(TColor aValue);
  TZVUnderlineType UnderlineType() const { return FUnderlineType; }
  void SetUnderlineType(TZVUnderlineType aValue);
  TZVHoverEffects HoverEffects() const { return FHoverEffects; }
  void SetHoverEffects(TZVHoverEffects aValue);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles aValue);
  TZVFontStyles StyleEx() const { return FStyleEx; }
  void SetStyleEx(TZVFontStyles aValue);
  // Percent of the font size; positive raises the text.
  std::int32_t VShift() const { return FVShift; }
  void SetVShift(std::int32_t aValue);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset aValue);
  TZVProtectOptions Protection() const { return FProtection; }
  void SetProtection(TZVProtectOptions aValue);
  TZVTextOptions Options() const { return FOptions; }
  void SetOptions(TZVTextOptions aValue);
  std::int32_t CharScale() const { return FCharScale; }
  void SetCharScale(std::int32_t aValue);
  TZVStyleLength CharSpacing() const { return FCharSpacing; }
  void SetCharSpacing(TZVStyleLength aValue);
  TZVStyleLength EmptyWidth() const { return FEmptyWidth; }
  void SetEmptyWidth(TZVStyleLength aValue);
  TZVSubSuperScriptType SubSuperScriptType() const { return FSubSuperScriptType; }
  void SetSubSuperScriptType(TZVSubSuperScriptType aValue);
  TZVStyleTemplateId ParaStyleTemplateId() const { return FParaStyleTemplateId; }
  void SetParaStyleTemplateId(TZVStyleTemplateId aValue);

  // From another text style: every text property and the base fields; from an entry of another
  // kind: EConvertError.
  void Assign(const TCustomZVInfo& aSource) override;
  // From a font: name, whole-point size (SizeDouble becomes even), colour, style bits, charset.
  void AssignFont(const TZVFont& aFont);
  void AssignTo(TZVFont& aFont) const;
  void Reset() override;
  void ResetMainProperties();
  void ResetHoverProperties();
  void AssignSelectedProperties(const TCustomZVFontInfo& aSource, TZVFontInfoProperties aProps);

  bool IsSimpleEqual(const TCustomZVInfo& aValue, bool aIgnoreReferences, bool aIgnoreID) const override;
  bool IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList& aMapping) const override;
  // Compares every property whose member is not in aIgnoreList.
  virtual bool IsEqual(const TCustomZVFontInfo& aValue, TZVFontInfoProperties aIgnoreList) const;
  int SimilarityValue(const TCustomZVInfo& aValue) const override;
  // The members of aPossibleProps whose property differs from aSource / from the defaults.
  virtual TZVFontInfoProperties CalculateModifiedProperties(const TCustomZVFontInfo& aSource,
                                                            TZVFontInfoProperties aPossibleProps) const;
  virtual TZVFontInfoProperties CalculateModifiedProperties2(TZVFontInfoProperties aPossibleProps) const;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) override;
  // SYMBOL_CHARSET or one of the known symbol fonts.
  bool IsSymbolCharset() const;
  // SizeDouble, or for a sub- or superscript the reduced script size (two thirds, rounded).
  std::int32_t EffectiveSizeDouble() const;

  void DefineProperties(vlx::componentstream::TFiler& aFiler) override;
  bool IsEqualInAll(const TCustomZVInfo& aValue) const override;
  std::size_t FullPropertyHash() const override;

 private:
  TZVBiDiMode FBiDiMode = TZVBiDiMode::zvbdUnspecified;
  TCursor FJumpCursor = crJump;
  QString FFontName = QStringLiteral("Arial");
  std::int32_t FSizeDouble = 20;
  TColor FColor = clWindowText;
  TColor FBackColor = clNone;
  TColor FHoverColor = clNone;
  TColor FHoverBackColor = clNone;
  TColor FUnderlineColor = clNone;
  TColor FHoverUnderlineColor = clNone;
  TZVUnderlineType FUnderlineType = TZVUnderlineType::zvutNormal;
  TZVHoverEffects FHoverEffects;
  TFontStyles FStyle;
  TZVFontStyles FStyleEx;
  std::int32_t FVShift = 0;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TZVProtectOptions FProtection;
  TZVTextOptions FOptions;
  std::int32_t FCharScale = 100;
  TZVStyleLength FCharSpacing = 0;
  TZVStyleLength FEmptyWidth = 0;
  TZVSubSuperScriptType FSubSuperScriptType = TZVSubSuperScriptType::zvsssNormal;
  TZVStyleTemplateId FParaStyleTemplateId = -1;
};

// The text style entry of a style sheet.
class TFontInfo : public TCustomZVFontInfo {
 public:
  explicit TFontInfo(TCustomZVInfos* aCollection) : TCustomZVFontInfo(aCollection) {}
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  bool Unicode() const { return FUnicode; }
  void SetUnicode(bool aValue);
  bool Jump() const { return FJump; }
  void SetJump(bool aValue);
  std::int32_t NextStyleNo() const { return FNextStyleNo; }
  void SetNextStyleNo(std::int32_t aValue);
  TZVFontInfoProperties ModifiedProperties() const { return FModifiedProperties; }
  void SetModifiedProperties(TZVFontInfoProperties aValue);

  // Also NextStyleNo, Jump and ModifiedProperties from another TFontInfo (never Unicode).
  void Assign(const TCustomZVInfo& aSource) override;
  void Reset() override;
  bool IsSimpleEqual(const TCustomZVInfo& aValue, bool aIgnoreReferences, bool aIgnoreID) const override;
  bool IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList& aMapping) const override;
  bool IsEqual(const TCustomZVFontInfo& aValue, TZVFontInfoProperties aIgnoreList) const override;
  int SimilarityValue(const TCustomZVInfo& aValue) const override;
  TZVFontInfoProperties CalculateModifiedProperties(const TCustomZVFontInfo& aSource,
                                                    TZVFontInfoProperties aPossibleProps) const override;
  TZVFontInfoProperties CalculateModifiedProperties2(TZVFontInfoProperties aPossibleProps) const override;
  void IncludeModifiedProperties(const TCustomZVFontInfo& aSource, TZVFontInfoProperties aPossibleProps);
  void IncludeModifiedProperties2(TZVFontInfoProperties aPossibleProps);

  void DefineProperties(vlx::componentstream::TFiler& aFiler) override;
  std::size_t FullPropertyHash() const override;
  bool SameMergeMapGroup(const TCustomZVInfo& aOther) const override;
  void FixUpMergedReferences(const TZVIntegerList& aMapping, const TZVIntegerList* aTextStyleMapping) override;

 private:
  bool FUnicode = true;
  bool FJump = false;
  std::int32_t FNextStyleNo = -1;
  TZVFontInfoProperties FModifiedProperties;
};

// The substitute a collection answers for a bad index; it belongs to no collection.
class TErrFontInfo : public TFontInfo {
 public:
  explicit TErrFontInfo(TZVStyle* aZVStyle) : TFontInfo(nullptr), FZVStyle(aZVStyle) {}
  TZVStyle* GetZVStyle() const override { return FZVStyle; }

 private:
  TZVStyle* FZVStyle;
};

class TFontInfos : public TCustomZVInfos {
 public:
  explicit TFontInfos(TZVStyle* aOwner);
  ~TFontInfos() override;

  // The entry at aIndex; for an index outside the collection the substitute entry.
  TFontInfo& Items(int aIndex) const;
  TFontInfo& operator[](int aIndex) const { return Items(aIndex); }
  TFontInfo& Add();
  // Made on first use: a copy of entry 0 (when there is one) in white on red.
  TFontInfo& InvalidItem() const;
  void SetInvalidItem(const TFontInfo& aValue);
  bool HasInvalidItem() const { return FInvalidItem != nullptr; }

  TFontInfo& AddFont(const QString& aName, std::int32_t aSize, TColor aColor, TColor aBackColor, TFontStyles aStyle);
  TFontInfo& AddFontEx(const QString& aName, std::int32_t aSize, TColor aColor, TColor aBackColor, TFontStyles aStyle,
                       TFontCharset aCharset);

  // aBaseStyle when its entry equals aStyle in the properties of aMask, else the first other such
  // index, else -1. The full mask is answered through a hash of the entries.
  int FindSuchStyle(int aBaseStyle, const TFontInfo& aStyle, TZVFontInfoProperties aMask) const;
  // FindSuchStyle, appending a non-standard copy of aStyle when there is no match.
  int FindSuchStyleEx(int aBaseStyle, const TFontInfo& aStyle, TZVFontInfoProperties aMask);
  // Variants of the style at aIndex that differ in one property: aIndex when it already has the
  // value, else the first other index with the value that equals aIndex in everything else, or -1.
  int FindStyleWithFont(int aIndex, const TZVFont& aFont) const;
  int FindStyleWithFontSize(int aIndex, std::int32_t aSize) const;
  int FindStyleWithColor(int aIndex, TColor aColor, TColor aBackColor) const;
  int FindStyleWithFontName(int aIndex, const QString& aFontName) const;
  int FindStyleWithCharset(int aIndex, TFontCharset aCharset) const;
  int FindStyleWithFontStyle(int aIndex, TFontStyles aValue, TFontStyles aMask) const;
  int FindDuplicate(int aIndex) const override;

  // When not 0, the resolution at which this collection's styles set font heights.
  std::int32_t PixelsPerInch = 0;

 private:
  int FindVariant(int aIndex, TZVFontInfoProperties aIgnore,
                  const std::function<bool(const TFontInfo&)>& aHasValue) const;
  mutable std::unique_ptr<TErrFontInfo> FInvalidItem;
};

}  // namespace vlx::model
