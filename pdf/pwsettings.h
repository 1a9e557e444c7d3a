// The engine's settings objects: page settings with the paper table, document information,
// preferences, image settings, paragraph formatting, table settings, frame, borders, text effects,
// e-mail settings, and the shared settings component that passes changes on to its engines.
// Dimensions are stored in native pixels and read and written through a factor the engine sets.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "pdf/pwdocutils.h"
#include "pdf/pwutils.h"
#include "platform/canvas/zvcanvas.h"

namespace vlx::pdf {

class TpwCustomDocumentEngine;
class TpwDocSettings;

using TPen = vlx::canvas::TZVPen;
using TBrush = vlx::canvas::TZVBrush;
using vlx::canvas::TZVBrushStyle;
using vlx::canvas::TZVPenStyle;

// RenderTextInBox() has no branch for haGeneral, so such text starts at the left margin just as
// haLeft text does.
enum class TpwHAlignment { haLeft, haRight, haCenter, haJustify, haGeneral };
enum class TpwVAlignment { vaTop, vaCenter, vaBottom };
enum class TpwOutputImageFormat { ifBMP, ifJPEG, ifGIF, ifPNG, ifMetafile, ifCCITT3, ifCCITT4 };
enum class TpwTextRenderMode { trmFill, trmStroke, trmFillStroke };
enum class TpwTextRise { trNormal, trSuperscript, trSubscript };
enum class TPrinterOrientation { poPortrait, poLandscape };
enum class TpwBackgroundDisplayType {
  dtTile,
  dtTopLeft,
  dtTopCenter,
  dtTopRight,
  dtCenterLeft,
  dtCenter,
  dtCenterRight,
  dtBottomLeft,
  dtBottomCenter,
  dtBottomRight
};

enum class TpwPaperSize {
  Letter,
  LetterSmall,
  Tabloid,
  Ledger,
  Legal,
  Statement,
  Executive,
  A3,
  A4,
  A4Small,
  A5,
  B4,
  B5,
  Folio,
  Quarto,
  ps10X14,
  ps11X17,
  Note,
  Env10,
  Env11,
  Env12,
  Env14,
  CSheet,
  DSheet,
  ESheet,
  EnvDL,
  EnvC5,
  EnvC3,
  EnvC4,
  EnvC6,
  EnvC65,
  EnvB4,
  EnvB5,
  EnvB6,
  EnvItaly,
  EnvMonarch,
  EnvPersonal,
  FanfoldUS,
  FanfoldStdGerman,
  ISOB4,
  Custom
};
// Width and height in inches, portrait as listed.
struct TpwPaperDimensions {
  double Width;
  double Height;
};
TpwPaperDimensions PaperDimensions(TpwPaperSize aSize);

// Sizes, margins and the header and footer heights are held in native pixels. The plain getters
// divide by FNativeFactor, while the Native getters return the stored value; layout code such as
// NewRow() and EndTable() sums the native ones, so no unit conversion enters its arithmetic.
class TpwPageSettings {
 public:
  explicit TpwPageSettings(TpwDocSettings* aParent = nullptr);
  void Assign(const TpwPageSettings& aSource);

  TpwPaperSize PaperSize() const { return FPaperSize; }
  void SetPaperSize(TpwPaperSize aValue);
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation aValue);
  // With 816 pixels stored, this reads 8.5 at a factor of 96 and 816 at the initial factor of 1.
  double Width() const { return FWidth / FNativeFactor; }
  void SetWidth(double aValue);
  double Height() const { return FHeight / FNativeFactor; }
  void SetHeight(double aValue);
  double LeftMargin() const { return FLeftMargin / FNativeFactor; }
  void SetLeftMargin(double aValue);
  double RightMargin() const { return FRightMargin / FNativeFactor; }
  void SetRightMargin(double aValue);
  double TopMargin() const { return FTopMargin / FNativeFactor; }
  void SetTopMargin(double aValue);
  double BottomMargin() const { return FBottomMargin / FNativeFactor; }
  void SetBottomMargin(double aValue);
  double HeaderHeight() const { return FHeaderHeight / FNativeFactor; }
  void SetHeaderHeight(double aValue);
  double FooterHeight() const { return FFooterHeight / FNativeFactor; }
  void SetFooterHeight(double aValue);
  int BinNumber() const { return FBinNumber; }
  void SetBinNumber(int aValue) { FBinNumber = aValue; }

  double NativeFactor() const { return FNativeFactor; }
  // Changes how the stored pixels are read, not the pixels themselves, so the page keeps its
  // physical size when the unit changes. The getters divide by this value, so it must not be 0.
  void SetNativeFactor(double aFactor) { FNativeFactor = aFactor; }
  // The stored values in native pixels.
  double NativeWidth() const { return FWidth; }
  double NativeHeight() const { return FHeight; }
  double NativeLeft() const { return FLeftMargin; }
  double NativeRight() const { return FRightMargin; }
  double NativeTop() const { return FTopMargin; }
  double NativeBottom() const { return FBottomMargin; }
  double NativeHeader() const { return FHeaderHeight; }
  double NativeFooter() const { return FFooterHeight; }

 private:
  friend class TpwDocSettings;
  enum TField { pfWidth, pfHeight, pfLeft, pfRight, pfTop, pfBottom, pfHeader, pfFooter };
  double& Field(TField aField);
  void SetDimension(TField aField, double aValue);
  double FFooterHeight = 0, FWidth = 0, FBottomMargin = 0, FTopMargin = 0, FHeight = 0, FRightMargin = 0,
         FLeftMargin = 0, FHeaderHeight = 0;
  TpwPaperSize FPaperSize = TpwPaperSize::A4;
  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
  int FBinNumber = 0;
  TpwDocSettings* FParent = nullptr;
  double FNativeFactor = 1.0;
};

class TpwDocInfo {
 public:
  // The enumerators are used directly as indexes into FValues, so they must stay contiguous from 0
  // and match the array's size of five.
  enum TField { diAuthor, diSubject, diCreator, diTitle, diKeywords };
  explicit TpwDocInfo(TpwDocSettings* aParent = nullptr) : FParent(aParent) {}
  // Copies the texts but leaves FParent alone, so the target stays tied to its own settings
  // object. The implicit copy assignment would take over the source's parent as well. The values
  // are written directly, without passing through SetValue().
  void Assign(const TpwDocInfo& aSource) { FValues = aSource.FValues; }
  QString Value(TField aField) const { return FValues[aField]; }
  void SetValue(TField aField, const QString& aValue);
  QString Author() const { return FValues[diAuthor]; }
  QString Subject() const { return FValues[diSubject]; }
  QString Creator() const { return FValues[diCreator]; }
  QString Title() const { return FValues[diTitle]; }
  QString Keywords() const { return FValues[diKeywords]; }
  void SetAuthor(const QString& a) { SetValue(diAuthor, a); }
  void SetSubject(const QString& a) { SetValue(diSubject, a); }
  void SetCreator(const QString& a) { SetValue(diCreator, a); }
  void SetTitle(const QString& a) { SetValue(diTitle, a); }
  void SetKeywords(const QString& a) { SetValue(diKeywords, a); }

 private:
  TpwDocSettings* FParent;
  std::array<QString, 5> FValues;
};

class TpwPreferences {
 public:
  // Each enumerator is an index into FFlags. A new flag needs a larger array and a start value at
  // the matching place in its initialiser.
  enum TFlag {
    pfProcessAfterEachPage,
    pfOutputToUserStream,
    pfOpenAfterCreate,
    pfEmailAfterCreate,
    pfShowSetupDialog,
    pfCalculateVariables,
    pfUseImagesAsResources
  };
  explicit TpwPreferences(TpwDocSettings* aParent = nullptr) : FParent(aParent) {}
  virtual ~TpwPreferences() = default;
  // Takes the base type so that preferences of different kinds can be assigned to one another; an
  // override has to find out what the source really is before it reads derived fields. FParent is
  // not copied.
  virtual void Assign(const TpwPreferences& aSource) { FFlags = aSource.FFlags; }
  bool Flag(TFlag aFlag) const { return FFlags[aFlag]; }
  void SetFlag(TFlag aFlag, bool aValue);
  bool ProcessAfterEachPage() const { return FFlags[pfProcessAfterEachPage]; }
  bool OutputToUserStream() const { return FFlags[pfOutputToUserStream]; }
  bool OpenAfterCreate() const { return FFlags[pfOpenAfterCreate]; }
  bool EmailAfterCreate() const { return FFlags[pfEmailAfterCreate]; }
  bool ShowSetupDialog() const { return FFlags[pfShowSetupDialog]; }
  bool CalculateVariables() const { return FFlags[pfCalculateVariables]; }
  bool UseImagesAsResources() const { return FFlags[pfUseImagesAsResources]; }
  void SetProcessAfterEachPage(bool a) { SetFlag(pfProcessAfterEachPage, a); }
  void SetOutputToUserStream(bool a) { SetFlag(pfOutputToUserStream, a); }
  void SetOpenAfterCreate(bool a) { SetFlag(pfOpenAfterCreate, a); }
  void SetEmailAfterCreate(bool a) { SetFlag(pfEmailAfterCreate, a); }
  void SetShowSetupDialog(bool a) { SetFlag(pfShowSetupDialog, a); }
  // Stores the flag directly instead of calling SetFlag() as the other setters do, so whatever
  // SetFlag() does beyond storing does not happen here.
  void SetCalculateVariables(bool a) { FFlags[pfCalculateVariables] = a; }
  void SetUseImagesAsResources(bool a) { SetFlag(pfUseImagesAsResources, a); }

 private:
  TpwDocSettings* FParent;
  // Listed in the order of TFlag: opening after creation, the setup dialog, variable calculation
  // and images as resources start on; the other three start off.
  std::array<bool, 7> FFlags = {false, false, true, false, true, true, true};
};

class TpwPlainSheetPreferences : public TpwPreferences {
 public:
  using TpwPreferences::TpwPreferences;
  void Assign(const TpwPreferences& aSource) override;
  // Off: addresses found in text lines become link annotations only when the caller asks.
  bool ActiveHyperLinks = false;
};

enum class TpwTTFontEmbedding { etfNone, etfFull, etfSubset };

class TpwPDFPreferences : public TpwPlainSheetPreferences {
 public:
  using TpwPlainSheetPreferences::TpwPlainSheetPreferences;
  void Assign(const TpwPreferences& aSource) override;
  bool ApplyEmfCharSpacing = true;
  TpwTTFontEmbedding EmbedTrueTypeFonts = TpwTTFontEmbedding::etfNone;
};

class TpwImageSettings {
 public:
  explicit TpwImageSettings(TpwCustomDocumentEngine* aOwner = nullptr);
  void Assign(const TpwImageSettings& aSource);
  TpwOutputImageFormat OutputImageFormat() const { return FOutputImageFormat; }
  // ExInvalidImageFormat "Invalid Image Format" when the owning engine refuses the format.
  void SetOutputImageFormat(TpwOutputImageFormat aValue);
  int SourceDPI() const { return FSourceDPI; }
  // Stored as given, with no range check here; the same holds for SetOpacity().
  void SetSourceDPI(int aValue) { FSourceDPI = aValue; }
  int Opacity() const { return FOpacity; }
  void SetOpacity(int aValue) { FOpacity = aValue; }

  bool Center = false;
  // In a table cell this makes DrawImage() use the graphic's own width and height as native pixels
  // and ignore the size passed in.
  bool AutoSize = false;
  bool Stretch = false;
  bool Transparent = false;
  bool KeepAspectRatio = false;
  int Inclination = 0;
  // For images in table cells, the current frame and pen are copied into the item when this is
  // set; otherwise the item keeps its default frame and pen.
  bool IsFrame = false;
  int ImagePixelFormat = 24;
  int JPEGQuality = 100;

 private:
  TpwCustomDocumentEngine* FOwner;
  TpwOutputImageFormat FOutputImageFormat = TpwOutputImageFormat::ifJPEG;
  // Has no initial value here, unlike the format and the opacity beside it, so the constructor has
  // to set it before SourceDPI() is read.
  int FSourceDPI;
  int FOpacity = 100;
};

// All four sides are off until switched on, whereas a TpwFrame starts with all four drawn. The
// virtual destructor allows a derived border to be deleted through a pointer to this type.
class TpwBorder {
 public:
  virtual ~TpwBorder() = default;
  bool DrawLeft = false, DrawTop = false, DrawRight = false, DrawBottom = false;
  int Width = 1;
  std::int32_t Color = 0;
  TZVPenStyle Style = TZVPenStyle::psSolid;
};

class TpwParaBorder : public TpwBorder {
 public:
  int SpaceFromText = 0;
};

struct TpwTextEffects {
  TpwTextRenderMode TextRenderMode = TpwTextRenderMode::trmFill;
  TpwTextRise TextRise = TpwTextRise::trNormal;
  int Opacity = 100;
};

struct TpwLineArtSettings {
  int Opacity = 100;
};

// Uses the same scheme as the page settings: spaces and indents are stored in native pixels and
// converted on each access. LineSpacing is a plain multiplier and takes no part in the conversion.
class TpwTextFormatting {
 public:
  void Assign(const TpwTextFormatting& aSource);
  double BeforeSpace() const { return FBeforeSpace / FNativeFactor; }
  // At a factor of 96, setting 0.5 stores 48, which reads back as 0.5. The factor therefore has to
  // be in place before a value is set, or the value is stored in the wrong scale.
  void SetBeforeSpace(double a) { FBeforeSpace = a * FNativeFactor; }
  double LeftIndent() const { return FLeftIndent / FNativeFactor; }
  void SetLeftIndent(double a) { FLeftIndent = a * FNativeFactor; }
  double RightIndent() const { return FRightIndent / FNativeFactor; }
  void SetRightIndent(double a) { FRightIndent = a * FNativeFactor; }
  double FirstLineIndent() const { return FFirstLineIndent / FNativeFactor; }
  void SetFirstLineIndent(double a) { FFirstLineIndent = a * FNativeFactor; }
  // Multiplies the stored indents by aFactor (the engine takes a caller's object over).
  void ScaleIndents(double aFactor);
  double NativeFactor() const { return FNativeFactor; }
  // Does not touch the stored values; ScaleIndents() is the call that changes those.
  void SetNativeFactor(double a) { FNativeFactor = a; }
  double NativeBeforeSpace() const { return FBeforeSpace; }
  double NativeLeftIndent() const { return FLeftIndent; }
  double NativeRightIndent() const { return FRightIndent; }
  double NativeFirstLineIndent() const { return FFirstLineIndent; }

  // Multiplies the line height when paragraph heights are worked out: three lines of 20 pixels at
  // 1.5 take up 90 pixels.
  double LineSpacing = 1.0;
  TpwHAlignment Alignment = TpwHAlignment::haLeft;
  TpwParaBorder Border;

 private:
  double FBeforeSpace = 0, FLeftIndent = 0, FRightIndent = 0, FFirstLineIndent = 0;
  double FNativeFactor = 1.0;
};

class TpwTableSettings {
 public:
  // Copies everything but the factor.
  void Assign(const TpwTableSettings& aSource);
  double ColumnWidth() const { return FColumnWidth / FNativeFactor; }
  void SetColumnWidth(double a) { FColumnWidth = a * FNativeFactor; }
  double RowHeight() const { return FRowHeight / FNativeFactor; }
  void SetRowHeight(double a) { FRowHeight = a * FNativeFactor; }
  double TitleHeight() const { return FTitleHeight / FNativeFactor; }
  void SetTitleHeight(double a) { FTitleHeight = a * FNativeFactor; }
  // Converts all sides by the reciprocal of the factor, and the setter by the factor itself, so a
  // margin set and read at one factor comes back unchanged apart from floating-point rounding.
  TpwRect InternalMargin() const { return ScalePwRect(FInternalMargin, 1 / FNativeFactor); }
  void SetInternalMargin(const TpwRect& a) { FInternalMargin = ScalePwRect(a, FNativeFactor); }
  double NativeFactor() const { return FNativeFactor; }
  void SetNativeFactor(double a) { FNativeFactor = a; }
  double NativeColumnWidth() const { return FColumnWidth; }
  double NativeRowHeight() const { return FRowHeight; }
  // Takes pixels and bypasses the factor. NewRow() uses it to cut a row height that is larger than
  // the page can hold.
  void SetNativeRowHeight(double a) { FRowHeight = a; }
  double NativeTitleHeight() const { return FTitleHeight; }
  const TpwRect& NativeMargin() const { return FInternalMargin; }

  // When on, TextOut() and DrawImage() widen a column to fit its content; when off, text is
  // wrapped and images are scaled down to the column's width.
  bool AutoAdjustColumnWidth = false;
  // Reserves the title height above the first row. RenderTable() draws the title row on the
  // table's first page and not on the pages that continue it.
  bool EnableTitle = false;

 private:
  double FColumnWidth = 0, FRowHeight = 0;
  TpwRect FInternalMargin;
  double FTitleHeight = 0;
  double FNativeFactor = 1.0;
};

// Keeps its margin in native pixels but has no factor of its own, unlike the table settings.
// NativeMargin() returns the stored rectangle without any conversion.
class TpwFrame {
 public:
  explicit TpwFrame(TpwCustomDocumentEngine* aOwner = nullptr) : FOwner(aOwner) {}
  void Assign(const TpwFrame& aSource);
  TpwRect InternalMargin() const;
  void SetInternalMargin(const TpwRect& aRect);
  const TpwRect& NativeMargin() const { return FInternalMargin; }
  // RenderTable() gives the cell callback a fresh frame, so a cell gets all four lines unless the
  // callback switches sides off.
  bool IsLeft = true, IsRight = true, IsTop = true, IsBottom = true;

 private:
  TpwCustomDocumentEngine* FOwner;
  TpwRect FInternalMargin;
};

struct TpwEmailSettings {
  QStringList Attachments, Body, RecipientList, CCList, BCCList;
  QString Host, UserID, Password, FromAddress, FromName, ReplyTo, Subject, ReceiptRecipient;
  // A default-constructed QDateTime is invalid, so test it with isValid() before use if nobody has
  // set a date.
  QDateTime Date;
  bool AuthenticationRequired = false;
  // 25 is the standard SMTP port.
  int Port = 25;
};

// Sends nothing: the engine only stores its settings.
class TpwEmailAdapter {
 public:
  TpwEmailSettings EMailSettings;
};

// A settings component shared by several engines.
class TpwDocSettings {
 public:
  TpwDocSettings();
  ~TpwDocSettings();
  // Copying is ruled out because the nested objects carry a parent pointer and the list holds raw
  // engine pointers; a memberwise copy would duplicate both and leave its parts tied to the
  // source's parent.
  TpwDocSettings(const TpwDocSettings&) = delete;
  TpwDocSettings& operator=(const TpwDocSettings&) = delete;

  void Attach(TpwCustomDocumentEngine* aEngine);
  void Detach(TpwCustomDocumentEngine* aEngine);
  // The list holds raw pointers, so an entry left behind after its engine is destroyed would
  // dangle. The reference also shows later changes, so do not attach or detach engines while
  // iterating over it.
  const std::vector<TpwCustomDocumentEngine*>& Engines() const { return FEngineList; }

  std::int32_t BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(std::int32_t aColor);
  TpwBackgroundDisplayType BackgroundImageDisplayType() const { return FBackgroundDisplayType; }
  void SetBackgroundImageDisplayType(TpwBackgroundDisplayType aValue);
  const QImage& BackgroundImage() const { return FBackgroundImage; }
  void SetBackgroundImage(const QImage& aImage);
  TpwUnitType MeasurementUnit() const { return FMeasurementUnit; }
  void SetMeasurementUnit(TpwUnitType aUnit);

  TpwDocInfo& DocInfo() { return FDocInfo; }
  TpwPageSettings& Page() { return FPage; }
  TpwPreferences& Preferences() { return FPreferences; }

 private:
  // Lets the nested parts reach the private engine list and conversion factor through their parent
  // pointer.
  friend class TpwPageSettings;
  friend class TpwDocInfo;
  friend class TpwPreferences;
  std::vector<TpwCustomDocumentEngine*> FEngineList;
  std::int32_t FBackgroundColor = 0xFFFFFF;
  TpwBackgroundDisplayType FBackgroundDisplayType = TpwBackgroundDisplayType::dtCenter;
  TpwDocInfo FDocInfo;
  TpwPreferences FPreferences;
  TpwPageSettings FPage;
  QImage FBackgroundImage;
  TpwUnitType FMeasurementUnit = TpwUnitType::muInches;
  double FNativeConversionFactor = 1.0;
};

}  // namespace vlx::pdf
