// The value objects a paragraph style owns: a rectangle of offsets (TZVRect), four visibility flags
// (TZVBooleanRect), the border, the background, and the tab stops (TZVTabInfo in TZVTabInfos, kept
// sorted by position). Their streamed form, copying, equality with and without ignore sets,
// similarity scores, unit conversion and INI keys.
//
// Ownership: a border and a background own their rectangles; a tab list owns its stops. Each object
// reports its changes to its owner (the paragraph style), so that the style's collection knows.
// Drawing belongs to the editor control; only the rectangle arithmetic it needs is here.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/zvcolors.h"
#include "document/model/zvstyletypes.h"
#include "platform/componentstream/componentstream.h"

namespace vlx::ini {
class TCustomIniFile;
}

namespace vlx::model {

class TZVStyle;

// Four lengths: the distance of each side from the paragraph's text.
class TZVRect : public vlx::componentstream::TStreamable, public TZVChangeNotifier {
 public:
  TZVRect() = default;
  TZVRect(const TZVRect&) = delete;
  TZVRect& operator=(const TZVRect&) = delete;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  TZVStyleLength Left() const { return FLeft; }
  TZVStyleLength Top() const { return FTop; }
  TZVStyleLength Right() const { return FRight; }
  TZVStyleLength Bottom() const { return FBottom; }
  void SetLeft(TZVStyleLength aValue);
  void SetTop(TZVStyleLength aValue);
  void SetRight(TZVStyleLength aValue);
  void SetBottom(TZVStyleLength aValue);

  void Assign(const TZVRect& aSource);
  void AssignValidProperties(const TZVRect& aSource, bool aLeft, bool aTop, bool aRight, bool aBottom);
  void SetAll(TZVStyleLength aValue);
  void AssignToRect(TRect& aRect) const;
  // Raises each side of aRect to the length when the length is greater.
  void AssignToRectIfGreater(TRect& aRect) const;
  // Moves the sides of aRect outward by the lengths in pixels at aPixelsPerInch; unless
  // aAllowNegativeValues a negative side counts as 0.
  void InflateRect(TRect& aRect, const TZVStyle& aZVStyle, bool aAllowNegativeValues, int aPixelsPerInch) const;
  void InflateRectSaD(TRect& aRect, const TZVStyle& aZVStyle, bool aAllowNegativeValues,
                      const TZVScreenAndDevice& aSaD) const;
  bool IsEqual(const TZVRect& aValue) const;
  bool IsAllEqual(TZVStyleLength aValue) const;
  // Sides whose ignore flag is set are not compared.
  bool IsEqualEx(const TZVRect& aValue, bool aIgnoreLeft, bool aIgnoreTop, bool aIgnoreRight, bool aIgnoreBottom) const;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits);
  // Sum of the sides' value similarities with aWeight, divided by the unit divisor.
  int SimilarityValue(const TZVRect& aValue, int aWeight, int aUnitDivisor) const;

 private:
  TZVStyleLength FTop = 0, FLeft = 0, FRight = 0, FBottom = 0;
};

// Four flags, one per side (all true by default).
class TZVBooleanRect : public vlx::componentstream::TStreamable, public TZVChangeNotifier {
 public:
  explicit TZVBooleanRect(bool aValue = true) : FTop(aValue), FLeft(aValue), FRight(aValue), FBottom(aValue) {}
  TZVBooleanRect(const TZVBooleanRect&) = delete;
  TZVBooleanRect& operator=(const TZVBooleanRect&) = delete;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  bool Left() const { return FLeft; }
  bool Top() const { return FTop; }
  bool Right() const { return FRight; }
  bool Bottom() const { return FBottom; }
  void SetLeft(bool aValue);
  void SetTop(bool aValue);
  void SetRight(bool aValue);
  void SetBottom(bool aValue);

  void SetAll(bool aValue);
  void SetValues(bool aLeft, bool aTop, bool aRight, bool aBottom);
  void GetValues(bool& aLeft, bool& aTop, bool& aRight, bool& aBottom) const;
  void Assign(const TZVBooleanRect& aSource);
  void AssignValidProperties(const TZVBooleanRect& aSource, bool aLeft, bool aTop, bool aRight, bool aBottom);
  bool IsEqual(const TZVBooleanRect& aValue) const;
  bool IsEqual2(bool aLeft, bool aTop, bool aRight, bool aBottom) const;
  bool IsAllEqual(bool aValue) const;
  bool IsEqualEx(const TZVBooleanRect& aValue, bool aIgnoreLeft, bool aIgnoreTop, bool aIgnoreRight,
                 bool aIgnoreBottom) const;

 private:
  bool FTop, FLeft, FRight, FBottom;
};

// The border of a paragraph.
class TZVBorder : public vlx::componentstream::TStreamable, public TZVChangeNotifier {
 public:
  TZVBorder();
  TZVBorder(const TZVBorder&) = delete;
  TZVBorder& operator=(const TZVBorder&) = delete;
  ~TZVBorder() override;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  TColor Color() const { return FColor; }
  void SetColor(TColor aValue);
  TZVBorderStyle Style() const { return FStyle; }
  void SetStyle(TZVBorderStyle aValue);
  TZVStyleLength Width() const { return FWidth; }
  void SetWidth(TZVStyleLength aValue);
  TZVStyleLength InternalWidth() const { return FInternalWidth; }
  void SetInternalWidth(TZVStyleLength aValue);
  TZVBooleanRect& VisibleBorders() { return *FVisibleBorders; }
  const TZVBooleanRect& VisibleBorders() const { return *FVisibleBorders; }
  void SetVisibleBorders(const TZVBooleanRect& aValue) { FVisibleBorders->Assign(aValue); }
  TZVRect& BorderOffsets() { return *FBorderOffsets; }
  const TZVRect& BorderOffsets() const { return *FBorderOffsets; }
  void SetBorderOffsets(const TZVRect& aValue) { FBorderOffsets->Assign(aValue); }
  virtual bool AllowNegativeOffsets() const { return true; }

  void Reset();
  void Assign(const TZVBorder& aSource);
  // None 0; single Width; double 2 Width + InternalWidth; triple 3 Width + 2 InternalWidth; thick
  // inside and outside 3 Width + InternalWidth.
  TZVStyleLength GetTotalWidth() const;
  // Drawn on a side: a style other than none and the side visible.
  bool SideShown(bool aSideVisible) const { return FStyle != TZVBorderStyle::zvbNone && aSideVisible; }
  bool IsEqual(const TZVBorder& aValue) const;
  bool IsEqual_Para(const TZVBorder& aValue, TZVParaInfoProperties aIgnoreList) const;
  void AssignValidProperties(const TZVBorder& aSource, TZVParaInfoProperties aValidProperties);
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits);
  int SimilarityValue(const TZVBorder& aValue, int aUnitDivisor) const;

 private:
  TColor FColor = clWindowText;
  TZVBorderStyle FStyle = TZVBorderStyle::zvbNone;
  TZVStyleLength FWidth = 1;
  TZVStyleLength FInternalWidth = 1;
  std::unique_ptr<TZVBooleanRect> FVisibleBorders;
  std::unique_ptr<TZVRect> FBorderOffsets;
};

// The background of a paragraph.
class TZVBackgroundRect : public vlx::componentstream::TStreamable, public TZVChangeNotifier {
 public:
  TZVBackgroundRect();
  TZVBackgroundRect(const TZVBackgroundRect&) = delete;
  TZVBackgroundRect& operator=(const TZVBackgroundRect&) = delete;
  ~TZVBackgroundRect() override;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  TColor Color() const { return FColor; }
  void SetColor(TColor aValue);
  // 0 transparent .. 100000 opaque.
  std::int32_t Opacity() const { return FOpacity; }
  void SetOpacity(std::int32_t aValue);
  TZVRect& BorderOffsets() { return *FBorderOffsets; }
  const TZVRect& BorderOffsets() const { return *FBorderOffsets; }
  void SetBorderOffsets(const TZVRect& aValue) { FBorderOffsets->Assign(aValue); }
  virtual bool AllowNegativeOffsets() const { return true; }

  void Reset();
  void Assign(const TZVBackgroundRect& aSource);
  // A colour with 1 <= Opacity <= 99999.
  bool IsSemitransparent() const;
  bool IsEqual(const TZVBackgroundRect& aValue) const;
  bool IsEqual_Para(const TZVBackgroundRect& aValue, TZVParaInfoProperties aIgnoreList) const;
  void AssignValidProperties(const TZVBackgroundRect& aSource, TZVParaInfoProperties aValidProperties);
  // Enlarges aRect by the offsets (as the border does).
  void PrepareDraw(TRect& aRect, const TZVStyle& aZVStyle, int aPixelsPerInch) const;
  void PrepareDrawSaD(TRect& aRect, const TZVStyle& aZVStyle, const TZVScreenAndDevice& aSaD) const;
  int SimilarityValue(const TZVBackgroundRect& aValue, int aUnitDivisor) const;

 private:
  std::unique_ptr<TZVRect> FBorderOffsets;
  TColor FColor = clNone;
  std::int32_t FOpacity = 100000;
};

class TZVTabInfos;

// One tab stop.
class TZVTabInfo : public vlx::componentstream::TStreamable {
 public:
  explicit TZVTabInfo(TZVTabInfos* aCollection) : FCollection(aCollection) {}
  TZVTabInfo(const TZVTabInfo&) = delete;
  TZVTabInfo& operator=(const TZVTabInfo&) = delete;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  TZVStyleLength Position() const { return FPosition; }
  // Re-sorts the list that holds the stop.
  void SetPosition(TZVStyleLength aValue);
  const QString& Leader() const { return FLeader; }
  void SetLeader(const QString& aValue);
  TZVTabAlign Align() const { return FAlign; }
  void SetAlign(TZVTabAlign aValue);

  void Assign(const TZVTabInfo& aSource);
  bool IsEqual(const TZVTabInfo& aValue) const;
  // "left at 10", with " (" + the leader six times + ")" when there is a leader.
  QString GetDisplayName() const;
  int SimilarityValue(const TZVTabInfo& aValue, int aUnitDivisor) const;

 private:
  friend class TZVTabInfos;
  void Changed();
  TZVTabInfos* FCollection;
  TZVStyleLength FPosition = 0;
  QString FLeader;
  TZVTabAlign FAlign = TZVTabAlign::zvtaLeft;
};

// Tab stops sorted by ascending position.
class TZVTabInfos : public vlx::componentstream::TStreamCollection, public TZVChangeNotifier {
 public:
  TZVTabInfos();
  TZVTabInfos(const TZVTabInfos&) = delete;
  TZVTabInfos& operator=(const TZVTabInfos&) = delete;
  ~TZVTabInfos() override;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }

  int Count() const { return static_cast<int>(FItems.size()); }
  // EListError for an index outside the list.
  TZVTabInfo& Items(int aIndex) const;
  // Appends a stop at position 0 (sorted in when its position is written).
  TZVTabInfo& Add();
  void Delete(int aIndex);
  void Clear();
  void Assign(const TZVTabInfos& aSource);

  void SortTabs();
  bool IsEqual(const TZVTabInfos& aValue) const;
  // The index of the stop at exactly aPosition, or -1.
  int Find(TZVStyleLength aPosition) const;
  // Deletes every stop that aValue lacks at the same position with the same alignment and leader.
  void Intersect(const TZVTabInfos& aValue);
  // Every stop of aSource overwrites the stop at its position, or is added.
  void AddFrom(const TZVTabInfos& aSource);
  // Deletes the stops at the given positions (positions without a stop are skipped).
  void DeleteList(const std::vector<TZVStyleLength>& aPositions);
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits);
  int SimilarityValue(const TZVTabInfos& aValue, int aUnitDivisor) const;

  int ItemCount() const override { return Count(); }
  const vlx::componentstream::TStreamable& ItemAt(int aIndex) const override { return Items(aIndex); }
  vlx::componentstream::TStreamable& AddItem() override { return Add(); }
  void ClearItems() override { Clear(); }

 private:
  friend class TZVTabInfo;
  std::vector<std::unique_ptr<TZVTabInfo>> FItems;
  int FUpdating = 0;
};

}  // namespace vlx::model
