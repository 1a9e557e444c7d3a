// The item kinds of the model: text, break, tab, rectangle items (picture, hot picture, bullet,
// hotspot, control) and the list marker, with their data, questions and extra properties.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>

#include "document/model/zvgraphics.h"
#include "document/model/zvitem.h"
#include "document/model/zvlistmarkers.h"

namespace vlx::model {

// A forward declaration is enough because the header only stores and passes pointers to the list.
// Code that calls into it needs the full definition.
class IZVImageList;

class TZVTextItemInfo : public TCustomZVItemInfo {
 public:
  using TCustomZVItemInfo::TCustomZVItemInfo;
  // Text items come from blocks of their size kept per thread (zvitems.cpp).
  static void* operator new(std::size_t aSize);
  // The sized form is told how many bytes the block has, which is what a store of same-sized
  // blocks needs to take it back. It must stay paired with the operator new above: a block from
  // one must not go to the global form of the other.
  static void operator delete(void* aBlock, std::size_t aSize) noexcept;
  // Makes a fresh item of the same kind through a base pointer. It takes no source item, so a copy
  // is completed with Assign. A subclass that does not override this would produce items of its
  // parent's kind.
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  // A subclass that leaves this out reports its parent's name, so it belongs with NewInstance in a
  // new concrete kind.
  QString ItemClassName() const override { return QStringLiteral("TZVTextItemInfo"); }
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  // First of two passes: the item reports the styles it uses into aData and stays unchanged
  // itself. Marking has to be complete for the whole document before UpdateStyles runs, or a style
  // still in use could be dropped.
  void MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const override;
  // Second pass: aData is now read-only and the item changes its own style numbers to match the
  // styles that remain.
  void UpdateStyles(const TZVDeleteUnusedStylesData& aData) override;
};

// The values run from 0 for zvbsLine to 4 for zvbsDashed. Inserting a style in the middle shifts
// the later ones, which matters wherever the style travels as an integer.
enum class TZVBreakStyle : std::uint8_t { zvbsLine, zvbsRectangle, zvbs3d, zvbsDotted, zvbsDashed };

// A horizontal rule that takes a line to itself. It is painted between two edges rather than at a
// point with a width of its own.
class TZVBreakItemInfo : public TZVFullLineItemInfo {
 public:
  explicit TZVBreakItemInfo(TCustomZVData* aZVData);
  // The width parameter is a byte, so it can pass 0 to 255. A larger width has to be set through
  // LineWidth afterwards.
  TZVBreakItemInfo(TCustomZVData* aZVData, std::uint8_t aLineWidth, TZVBreakStyle aStyle, TColor aColor);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVBreakItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;
  TZVStyleLength LineWidth = 1;
  TZVBreakStyle Style = TZVBreakStyle::zvbsLine;
  // clNone means "follow the text", not a colour to draw with. Drawing code should go through
  // ActualColor, which turns it into the colour of text style 0.
  TColor Color = clNone;

  // The source is typed as the base class, so the signature does not promise another break. A new
  // field has to be copied here too, or copies fall back to its default.
  void Assign(const TCustomZVItemInfo& aSource) override;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue) override;
  // The value comes back through aValue and the result is a separate bool, so check the result
  // before using aValue.
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const override;
  // LineWidth is counted in the document's style units. When those units change, the stored number
  // has to be converted as well, or the same number would stand for a different thickness.
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits,
                               bool aRecursive) override;
  // Nothing is returned: the outcome goes back through the references aDli, aHShift and aDesc.
  void OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas, TCustomZVData* aZVData,
                        const TZVScreenAndDevice* aSad, int& aHShift, int& aDesc,
                        TZVDocWidthChangeStates aState) override;
  void PaintFullWidth(int aLeft, int aRight, int aTop, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState,
                      TCustomZVData* aZVData, const TZVDrawLineInfo& aDli) override;
  // The colour drawn: Color, or text style 0's for clNone.
  TColor ActualColor(const TZVStyle* aZVStyle) const;
};

class TZVTabItemInfo : public TZVSimpleRectItemInfo {
 public:
  explicit TZVTabItemInfo(TCustomZVData* aZVData);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVTabItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;
  // An index into the text styles, exposed through the AssociatedTextStyleNo pair so that code
  // holding a base pointer can read and change it.
  std::int32_t TextStyleNo = 0;
  QString Leader;
  // Derived data: a value written elsewhere lasts only until the formatter sets it again.
  std::uint8_t Align = 0;  // TZVTabAlign ordinal, set by the formatter

  std::int32_t AssociatedTextStyleNo() const override { return TextStyleNo; }
  void SetAssociatedTextStyleNo(std::int32_t aValue) override { TextStyleNo = aValue; }
  void Assign(const TCustomZVItemInfo& aSource) override;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  void MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const override;
  // TextStyleNo is an index, so deleting a lower style moves it. With style 2 deleted, a tab on
  // style 5 has to end up on 4.
  void UpdateStyles(const TZVDeleteUnusedStylesData& aData) override;
};

// The box model of pictures, bullets, controls and the kinds built on them.
class TZVRectItemInfo : public TZVSimpleRectItemInfo {
 public:
  using TZVSimpleRectItemInfo::TZVSimpleRectItemInfo;
  std::int32_t MinHeightOnPage = 0;
  TZVVAlign VAlign = TZVVAlign::zvvaBaseline;
  std::int32_t VShift = 0;
  bool VShiftAbs = false;
  // The default of 1 applies on both sides, so an untouched item is 2 units wider and higher than
  // its content.
  TZVStyleLength Spacing = 1;
  TZVStyleLength BorderWidth = 0;
  TZVStyleLength OuterHSpacing = 0;
  TZVStyleLength OuterVSpacing = 0;
  TColor BackgroundColor = clNone;
  // Black by default, but BorderWidth starts at 0, so a new item reserves no room for a border.
  TColor BorderColor = clBlack;

  void Assign(const TCustomZVItemInfo& aSource) override;
  void DumpProperties(TZVDumpWriter& aWriter) const override;
  // The thickness of one side, in style units and not pixels. With Spacing 1, BorderWidth 2 and
  // OuterHSpacing 3 it is 6, so the item is 12 units wider than its content.
  TZVStyleLength GetBorderWidth() const override { return Spacing + BorderWidth + OuterHSpacing; }
  // Same sum with the vertical outer spacing, so the two directions can differ.
  TZVStyleLength GetBorderHeight() const override { return Spacing + BorderWidth + OuterVSpacing; }
  // The inner part of the border alone, between content and border line.
  TZVStyleLength GetPadding() const override { return Spacing; }
  // Spacing, BorderWidth and the two outer spacings are style lengths that add up in
  // GetBorderWidth and GetBorderHeight, so they must be converted together. Mixed units would make
  // those sums meaningless.
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits,
                               bool aRecursive) override;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) override;
  bool GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const override;
  // Content plus twice the border, in pixels at aPixelsPerInch.
  int GetWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  // Builds on GetBorderHeight and the content height, where GetWidth uses their horizontal
  // counterparts.
  int GetHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  // The box decorations: background, border, the current-item frame.
  void PaintDef(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState, const TZVDrawLineInfo& aDli,
                TCustomZVData* aZVData, bool aPaintBackground);
  // Draws the box with its background and no content. The picture, bullet and control kinds
  // override this to add theirs; PaintDef is separate so that an override can also ask for the box
  // without the background.
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState, const TZVDrawLineInfo& aDli,
             TCustomZVData* aZVData) override {
    PaintDef(aX, aY, aCanvas, aState, aDli, aZVData, true);
  }

 protected:
  // Turns one style length into pixels at the given resolution, for sizing and painting the box.
  int BorderPixels(const TZVStyle* aZVStyle, TZVStyleLength aValue, int aPixelsPerInch) const;
};

class TZVGraphicItemInfo : public TZVRectItemInfo {
 public:
  // The holder joins the graphic cache of the document's root properties.
  explicit TZVGraphicItemInfo(TCustomZVData* aZVData);
  // Takes ownership of aImage: the caller's pointer is empty after the move.
  TZVGraphicItemInfo(TCustomZVData* aZVData, std::unique_ptr<TZVGraphic> aImage, TZVVAlign aVAlign);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVGraphicItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;

  bool Resizable = true;
  // 0 means no size was set, and the graphic's own size is used.
  TZVStyleLength ImageWidth = 0;
  TZVStyleLength ImageHeight = 0;
  std::int32_t Interval = 0;
  bool NoHTMLImageSize = false;
  QString Alt;
  QString ImageFileName;

  // Dereferences FHolder unchecked, so a holder has to exist for the whole life of the item.
  TZVGraphicHolder& GraphicHolder() { return *FHolder; }
  const TZVGraphicHolder& GraphicHolder() const { return *FHolder; }
  // A borrowed pointer that must not be deleted. Fetch it again after SetImage instead of keeping
  // it.
  TZVGraphic* Image() const { return FHolder->GetGraphicAsIs(); }
  // The flag lives in the holder alone, so item and holder cannot disagree about it.
  bool Shared() const { return FHolder->Shared(); }
  void SetShared(bool aValue) { FHolder->SetShared(aValue); }
  void SetImage(std::unique_ptr<TZVGraphic> aImage, TCustomZVData* aZVData);

  void Assign(const TCustomZVItemInfo& aSource) override;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  bool SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) override;
  bool GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const override;
  bool SetExtraStrProperty(TZVExtraItemStrProperty aProp, const QString& aValue) override;
  bool GetExtraStrProperty(TZVExtraItemStrProperty aProp, QString& aValue) const override;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits,
                               bool aRecursive) override;
  // The displayed size: ImageWidth/ImageHeight in pixels, else the graphic's own.
  int GetImageWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetImageHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState, const TZVDrawLineInfo& aDli,
             TCustomZVData* aZVData) override;

 private:
  // Sole ownership makes the item impossible to copy with the implicit copy constructor.
  // Duplicates go through NewInstance and Assign.
  std::unique_ptr<TZVGraphicHolder> FHolder;
};

// Adds no data to the picture. Apart from construction and its class name, it differs only in the
// answers of GetBoolValueEx.
class TZVHotGraphicItemInfo : public TZVGraphicItemInfo {
 public:
  explicit TZVHotGraphicItemInfo(TCustomZVData* aZVData);
  TZVHotGraphicItemInfo(TCustomZVData* aZVData, std::unique_ptr<TZVGraphic> aImage, TZVVAlign aVAlign);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVHotGraphicItemInfo"); }
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
};

class TZVBulletItemInfo : public TZVRectItemInfo {
 public:
  explicit TZVBulletItemInfo(TCustomZVData* aZVData);
  TZVBulletItemInfo(TCustomZVData* aZVData, int aImageIndex, IZVImageList* aImageList, TZVVAlign aVAlign);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVBulletItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;
  // Not owned: the class declares no destructor that would release it, so the list has to outlive
  // the items that point to it.
  IZVImageList* ImageList = nullptr;
  int ImageIndex = 0;
  bool NoHTMLImageSize = false;
  QString Alt;

  // The hook through which a hot state can pick another image. A plain bullet has one image and
  // ignores aHot.
  virtual int GetImageIndex(bool aHot) const { return ImageIndex; }
  void Assign(const TCustomZVItemInfo& aSource) override;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  // 200: ImageIndex.
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue) override;
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const override;
  bool SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) override;
  bool GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const override;
  bool SetExtraStrProperty(TZVExtraItemStrProperty aProp, const QString& aValue) override;
  bool GetExtraStrProperty(TZVExtraItemStrProperty aProp, QString& aValue) const override;
  // The image list's size in pixels (it does not follow the document's resolution).
  int GetImageWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetImageHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState, const TZVDrawLineInfo& aDli,
             TCustomZVData* aZVData) override;
};

class TZVHotspotItemInfo : public TZVBulletItemInfo {
 public:
  explicit TZVHotspotItemInfo(TCustomZVData* aZVData);
  TZVHotspotItemInfo(TCustomZVData* aZVData, int aImageIndex, int aHotImageIndex, IZVImageList* aImageList,
                     TZVVAlign aVAlign);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVHotspotItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;
  // Starts at 0, not at ImageIndex. If just ImageIndex is set to 3, the hot state asks for image
  // 0.
  int HotImageIndex = 0;
  // With ImageIndex 3 and HotImageIndex 4, the result is 4 when hot and 3 otherwise.
  int GetImageIndex(bool aHot) const override { return aHot ? HotImageIndex : ImageIndex; }
  void Assign(const TCustomZVItemInfo& aSource) override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  // 201: HotImageIndex.
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue) override;
  // Number 200 still belongs to the bullet, so numbers other than 201 have to reach the inherited
  // method, or ImageIndex becomes unreachable for hotspots.
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const override;
};

// A control embedded in a document: never created here; its class name and component bytes are
// kept opaque and written back unchanged. The size is what the stream's Width and Height gave.
class TZVControlData {
 public:
  QString ClassName;
  QByteArray ComponentBytes;
  int Width = 0;
  int Height = 0;
  int Left = 0;
  int Top = 0;
  std::int32_t Tag = 0;
  bool Visible = false;
  bool HasParent = false;
};

class TZVControlItemInfo : public TZVRectItemInfo {
 public:
  explicit TZVControlItemInfo(TCustomZVData* aZVData);
  TZVControlItemInfo(TCustomZVData* aZVData, std::unique_ptr<TZVControlData> aControl, TZVVAlign aVAlign);
  // Needed because FControl is a raw pointer: an owned control must be released here, a shared one
  // left alone.
  ~TZVControlItemInfo() override;
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVControlItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;
  bool Resizable = false;
  // The item's own flag, separate from TZVControlData::Visible, which starts as false.
  bool Visible = true;
  bool DPIScalable = true;
  std::int32_t PercentWidth = 0;

  // Borrowed, and null until a control is set.
  TZVControlData* Control() const { return FControl; }
  // The item owns the control unless it is shared.
  void SetControl(std::unique_ptr<TZVControlData> aControl);
  bool Shared() const { return FShared; }
  // Changes only the flag, and with it who must free the control. Setting it to true hands that
  // duty to someone else; setting it to false makes this item the owner, so no one else may free
  // the control.
  void SetShared(bool aValue) { FShared = aValue; }
  // Compares addresses and does not look at FShared, so a shared control matches too. The null
  // test comes first because an item without a control would otherwise claim a null argument.
  bool OwnsControl(const TZVControlData* aControl) const { return aControl && aControl == FControl; }

  // Two items must not both end up owning one TZVControlData, since both would free it.
  void Assign(const TCustomZVItemInfo& aSource) override;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const override;
  bool SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) override;
  bool GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const override;
  bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue) override;
  bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const override;
  bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) override;
  int GetImageWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetImageHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const override;
  int GetMinWidth(const TZVScreenAndDevice* aSad, vlx::canvas::IZVCanvas* aCanvas,
                  TCustomZVData* aZVData) const override;
  // aText is a mutable reference, so the item can change its text while it is being inserted.
  void Inserting(TCustomZVData* aZVData, QString& aText, bool aSafe) override;
  // The item lives on in the undo list together with its control. Whatever is done here has to be
  // reversed by MovingFromUndoList.
  void MovingToUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) override;
  void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState, const TZVDrawLineInfo& aDli,
             TCustomZVData* aZVData) override;

 private:
  // Raw rather than a unique_ptr because ownership depends on FShared at run time.
  TZVControlData* FControl = nullptr;
  bool FShared = false;
};

// The list marker: the first item of a paragraph of a list, over the marker data of its list.
class TZVMarkerItemInfo : public TZVSimpleRectItemInfo {
 public:
  explicit TZVMarkerItemInfo(TCustomZVData* aZVData);
  TZVMarkerItemInfo(TCustomZVData* aZVData, int aListNo, int aLevel, int aStartFrom, bool aReset);
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const override;
  QString ItemClassName() const override { return QStringLiteral("TZVMarkerItemInfo"); }
  void DumpProperties(TZVDumpWriter& aWriter) const override;
  // Held by value, so it lives exactly as long as the item. Anything that keeps its address must
  // drop it before the item is destroyed.
  TZVMarker Marker;

  // A ListNo outside the list styles: the marker has no list.
  bool HasList(const TZVStyle& aZVStyle) const;
  void Assign(const TCustomZVItemInfo& aSource) override;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
  void MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const override;
  // The marker refers to its list style by number. With list style 1 deleted, a marker on list 3
  // has to move to 2 to keep its list.
  void UpdateStyles(const TZVDeleteUnusedStylesData& aData) override;
  bool SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) override;
  bool GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const override;
};

}  // namespace vlx::model
