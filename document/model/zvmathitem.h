// The equation item: the text of a mathematical expression with its font settings, and the
// document-wide defaults of all equations (TZVMathDocObject). No equation layout engine exists here:
// no math font is ever found, so every equation is invalid, measures 81 x 50 pixels at 96 dpi and is
// drawn as a crossed box. The text and settings are kept, so an engine can come later.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "document/model/zvlabel.h"
#include "document/model/zvroot.h"

namespace vlx::model {

inline constexpr std::int32_t zvsMath = -910;

// The defaults of every equation of a document.
class TZVMathDocObject : public TZVDocObject {
 public:
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  QString FontName = QStringLiteral("Cambria Math");
  std::int32_t FontSizeDouble = 20;
  TColor TextColor = clWindowText;
};

class TZVMathItemInfo : public TZVRectItemInfo {
 public:
  explicit TZVMathItemInfo(TCustomZVData* aZVData);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVMathItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;

  const QString& Text() const { return FText; }
  // A text the engine cannot parse stays and leaves the equation invalid.
  void SetText(const QString& aValue);
  const QString& FontName() const { return FFontName; }
  void SetFontName(const QString& aValue);
  std::int32_t FontSizeDouble() const { return FFontSizeDouble; }
  void SetFontSizeDouble(std::int32_t aValue);
  TColor TextColor() const { return FTextColor; }
  void SetTextColor(TColor aValue);
  bool DisplayInline() const { return FDisplayInline; }
  void SetDisplayInline(bool aValue);
  TColor RealTextColor() const { return FRealTextColor; }
  const QString& UsedFontName() const { return FUsedFontName; }
  TCustomZVData* ParentZVData() const { return FParentZVData; }
  bool CanUseCustomPPI = false;

  // The engine has a font and the equation parsed; never here.
  bool IsValid() const;
  // The document object's (or the built-in) defaults with the item's own settings over them.
  void ApplyProperties(const TZVMathDocObject* aDocObject);
  void PropertiesChanged() { FPropertiesApplied = false; }
  // Measures when stale: 81 x 50 pixels at 96 dpi, scaled to the resolution, depth 0.
  void UpdateMe(int aPixelsPerInch);
  int MeasuredWidth() const { return FWidth; }
  int MeasuredHeight() const { return FHeight; }
  int MeasuredDescend() const { return FDescend; }
  int UsedPPI() const { return FUsedPPI; }
  // The picture of the equation (a crossed box for an invalid one) on aFillColor (white for clNone).
  QImage AsBitmap(TColor aFillColor);

  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  void Assign(const TCustomZVItemInfo& aSource) override;
  // 200 fontsize_double, 201 text_color, 202 display_inline; strings 200 text, 201 fontname.
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue) override;
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const override;
  bool SetExtraStrPropertyEx(int aProp, const QString& aValue) override;
  bool GetExtraStrPropertyEx(int aProp, QString& aValue) const override;
  TZVReformatType GetExtraIntPropertyReformat(int aProp) const override;
  TZVReformatType GetExtraStrPropertyReformat(int aProp) const override;
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) override;
  // The own lines after the rectangle item's; the record stores the text only here.
  void GetExtraZVFProperties(TZVFExtraLines& aLines) const;

  void Inserted(TCustomZVData* aZVData, int aItemNo) override;
  void MovingToUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) override;
  int GetImageWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetImageHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  void OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas, TCustomZVData* aZVData,
                        const TZVScreenAndDevice* aSad, int& aHShift, int& aDesc,
                        TZVDocWidthChangeStates aState) override;
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState, const TZVDrawLineInfo& aDli,
             TCustomZVData* aZVData) override;

 private:
  int DocumentPixelsPerInch() const;

  QString FText;
  QString FFontName;
  std::int32_t FFontSizeDouble = 0;
  TColor FTextColor = clNone;
  TColor FRealTextColor = clWindowText;
  bool FDisplayInline = false;
  int FWidth = 0;
  int FHeight = 0;
  int FDescend = 0;
  int FUsedPPI = 0;
  bool FUpdated = false;
  bool FPropertiesApplied = false;
  QString FUsedFontName;
  TCustomZVData* FParentZVData = nullptr;
};

// The font an equation is laid out in: aName when installed, else "Cambria Math", else the first
// installed math font, else empty (always empty here: no math font is known).
QString ResolveMathFontName(const QString& aName);

// The document object of aData's absolute root (created when absent and asked).
TZVMathDocObject* GetMathDocObject(TCustomZVData& aData, bool aAllowCreate);
// The object's values, or "Cambria Math", 20 and clWindowText without one.
void GetMathDocProperties(TCustomZVData& aData, QString& aFontName, std::int32_t& aFontSizeDouble, TColor& aTextColor);

// The undo record of changed equation defaults: the old values.
class TZVUndoZVMathProperties : public TZVUndoRecord {
 public:
  QString OldFontName;
  std::int32_t OldFontSizeDouble = 20;
  TColor OldTextColor = clWindowText;
  // Applies the old values again (recording the replaced ones).
  void Undo(TCustomZVData& aData) override;
};

// Nothing when all three equal the current values; otherwise an undo record when aAllowUndo and the
// host keeps undo, the object receives the values and every equation applies them again.
void SetMathDocProperties(TCustomZVData& aData, const QString& aFontName, std::int32_t aFontSizeDouble, bool aAllowUndo,
                          TColor aTextColor);
// The same inside the editor's undo group when aAllowUndo.
void SetMathDocPropertiesEd(TCustomZVData& aData, const QString& aFontName, std::int32_t aFontSizeDouble,
                            bool aAllowUndo, TColor aTextColor);

}  // namespace vlx::model
