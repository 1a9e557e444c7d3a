// The report template of Word and PDF builds: page geometry, one font and paragraph look per
// heading level and per table-of-contents level, the cover and the header and footer documents.
//
// The geometry and the looks live in the template's "template.info" (sections "config", "level1"
// to "level9", "toclevel1" to "toclevel9", "HeadersAndFooters"); the documents lie beside it as
// ZVF part files ("cover.vxc", "header-default.vxc", ... "footer-first.vxc"), held here as their
// bytes. Lengths are pixels at 96 per inch. Colours are written "#RRGGBB" (none as an empty value)
// and read with the CSS colour parser; floats are written with "." whatever the locale.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "document/model/zvtypes.h"
#include "platform/rtl/exception.h"

namespace vlx::ini {
class TCustomIniFile;
class TMemIniFile;
}  // namespace vlx::ini
namespace vlx::model {
class TCustomZVFontInfo;
class TFontInfo;
class TParaInfo;
}  // namespace vlx::model

namespace vlx::generation {

// "No font info in the list".
VLX_DECLARE_EXCEPTION(EVlxReportTemplateError, rtl::Exception)

enum class TVlxHorizontalAlignment { vhaLeft = 0, vhaRight = 1, vhaCenter = 2, vhaJustify = 3 };

class TVlxReportTemplateFontInfo {
 public:
  explicit TVlxReportTemplateFontInfo(const QString& anItemName = QString());

  void Reset();
  // Reset, then each key of the section ItemName; nothing more without an INI object.
  void LoadFromIni(const ini::TCustomIniFile* anIniFile);
  void SaveToIni(ini::TCustomIniFile* anIniFile) const;
  // Colour, name, size and exactly the enabled styles of bold, italic and underline.
  void ApplyToFont(vlx::model::TCustomZVFontInfo* aFont) const;
  // Records the styles' numbers and gives them this look (see the header comment of the cpp).
  void ApplyToTextAndParaStyle(vlx::model::TFontInfo* aTextStyle, vlx::model::TParaInfo* aParaStyle, int anOutlineLevel,
                               bool isJump);

  TVlxHorizontalAlignment Align = TVlxHorizontalAlignment::vhaLeft;
  vlx::model::TColor BackgroundColor = vlx::model::clNone;
  bool Bold = false;
  bool BorderBottom = false, BorderLeft = false, BorderRight = false, BorderTop = false;
  vlx::model::TColor BorderColor = vlx::model::clNone;
  int BorderOffsetBottom = 2, BorderOffsetLeft = 2, BorderOffsetRight = 2, BorderOffsetTop = 2;
  int BorderSize = 1;
  vlx::model::TColor Color = vlx::model::clBlack;
  QString Font = QStringLiteral("Arial");
  int IndentLeft = 0, IndentRight = 0;
  bool Italic = false;
  QString ItemName;
  QString LeaderChar = QStringLiteral(".");
  QString NumberingFormat;
  bool PageBreakBefore = false;
  int ParaStyleNo = -1;
  bool ShowPageNumber = true;
  int Size = 12;
  int SpaceAfter = 0, SpaceBefore = 0;
  int TextStyleNo = -1;
  bool Underline = false;
};

class TVlxReportTemplateFontInfoList {
 public:
  void Reset(int aNumberOfLevels, const QString& anItemNamePrefix);
  // The item at the index clamped to 0 .. count - 1; raises on an empty list.
  TVlxReportTemplateFontInfo& GetFontInfoForItem(int anItemIndex);
  void LoadFromIni(const ini::TCustomIniFile* anIniFile);
  void SaveToIni(ini::TCustomIniFile* anIniFile) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  TVlxReportTemplateFontInfo& operator[](int anIndex) { return FItems.at(static_cast<size_t>(anIndex)); }

 private:
  std::vector<TVlxReportTemplateFontInfo> FItems;
};

// A rectangle by its four edges (Right and Bottom exclusive).
struct TVlxIntRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TVlxIntRect&) const = default;
};

// The paper sizes, in the order of their values; 40 is "Custom".
struct TVlxPaperSizeInfo {
  const char* Name;
  double WidthInches, HeightInches;
};
inline constexpr int kVlxPaperSizeCount = 41;
inline constexpr int kVlxPaperSizeCustom = 40;
const TVlxPaperSizeInfo& VlxPaperSize(int aValue);
// The value of a name (ASCII case ignored); -1 for an unknown one.
int VlxPaperSizeFromName(const QString& aName);

class TVlxReportTemplatePageInfo {
 public:
  TVlxReportTemplatePageInfo() { Reset(); }
  void Reset();
  void LoadFromIni(const ini::TCustomIniFile* anIniFile);
  void SaveToIni(ini::TCustomIniFile* anIniFile) const;

  double FooterFromBottom() const { return FFooterFromBottom; }
  double HeaderFromTop() const { return FHeaderFromTop; }
  bool Landscape() const { return FLandscape; }
  double MarginBottom() const { return FMarginBottom; }
  double MarginLeft() const { return FMarginLeft; }
  double MarginRight() const { return FMarginRight; }
  double MarginTop() const { return FMarginTop; }
  const QString& PaperSize() const { return FPaperSize; }
  double PaperWidthAsInches() const { return FPaperWidthAsInches; }
  double PaperHeightAsInches() const { return FPaperHeightAsInches; }
  // Each write recomputes the derived values when the value changes.
  void SetFooterFromBottom(double aValue);
  void SetHeaderFromTop(double aValue);
  void SetLandscape(bool aValue);
  void SetMarginBottom(double aValue);
  void SetMarginLeft(double aValue);
  void SetMarginRight(double aValue);
  void SetMarginTop(double aValue);
  void SetPaperSize(const QString& aValue);
  void SetPaperWidthAsInches(double aValue);
  void SetPaperHeightAsInches(double aValue);

  double CalculatedWidth() const { return FWidth; }
  double CalculatedHeight() const { return FHeight; }
  double CalculatedDocLeft() const { return FDocLeft; }
  double CalculatedDocTop() const { return FDocTop; }
  double CalculatedDocRight() const { return FDocRight; }
  double CalculatedDocBottom() const { return FDocBottom; }
  int CalculatedDocLeftRounded() const { return FDocLeftRounded; }
  int CalculatedDocTopRounded() const { return FDocTopRounded; }
  int CalculatedDocWidthRounded() const { return FDocWidthRounded; }
  int CalculatedDocHeightRounded() const { return FDocHeightRounded; }
  TVlxIntRect CalculatedHeaderRectRounded() const { return FHeaderRect; }
  TVlxIntRect CalculatedFooterRectRounded() const { return FFooterRect; }

 private:
  void Recompute();
  template <class T>
  void Store(T& aField, const T& aValue);

  double FFooterFromBottom, FHeaderFromTop;
  bool FLandscape;
  double FMarginBottom, FMarginLeft, FMarginRight, FMarginTop;
  QString FPaperSize;
  double FPaperWidthAsInches, FPaperHeightAsInches;
  double FWidth = 0, FHeight = 0, FDocLeft = 0, FDocTop = 0, FDocRight = 0, FDocBottom = 0;
  int FDocLeftRounded = 0, FDocTopRounded = 0, FDocWidthRounded = 0, FDocHeightRounded = 0;
  TVlxIntRect FHeaderRect, FFooterRect;
};

class TVlxReportTemplateCover {
 public:
  void Reset() { CoverZVF.clear(); }
  // "cover.vxc" of the INI file's folder when it exists; otherwise the bytes stay.
  void LoadFromIni(const ini::TMemIniFile* anIniFile);
  void SaveToIni(const ini::TMemIniFile* anIniFile) const;
  QByteArray CoverZVF;
};

class TVlxReportTemplateHeadersFootersInfo {
 public:
  // aBaseName: "header-%s" or "footer-%s".
  explicit TVlxReportTemplateHeadersFootersInfo(const QString& aBaseName);
  void Reset();
  void LoadFromIni(const ini::TMemIniFile* anIniFile);
  void SaveToIni(ini::TMemIniFile* anIniFile) const;
  // BaseName with "%s" replaced.
  QString PartName(const QString& aWhich) const;

  QString BaseName;
  QByteArray DefaultZVF, EvenPagesZVF, FirstPageZVF;
  bool EvenPagesSameAsDefault = true;
  bool FirstPageSameAsDefault = true;
};

class TVlxReportTemplate {
 public:
  TVlxReportTemplate();
  void Reset();
  // Reset; then, when the file exists, the cover, the level fonts, the table-of-contents fonts, the
  // headers, the footers and the page info.
  void LoadFromIniFile(const QString& anIniFilePath);
  // Nothing when the file does not exist; otherwise every part in the order of loading, the
  // file's other sections and keys kept. File errors raise.
  void SaveToIniFile(const QString& anIniFilePath) const;

  TVlxReportTemplateCover Cover;
  TVlxReportTemplateFontInfoList FontForLevels;
  TVlxReportTemplateFontInfoList FontForTocLevels;
  TVlxReportTemplateHeadersFootersInfo HeadersInfo{QStringLiteral("header-%s")};
  TVlxReportTemplateHeadersFootersInfo FootersInfo{QStringLiteral("footer-%s")};
  TVlxReportTemplatePageInfo PageInfo;
};

}  // namespace vlx::generation
