/*
 * Maps display units to document units and back, and walks the items of a document with a
 * callback. Both public iterators check their document through Checked and then share the
 * recursive Walk, differing only in the direction flag. A false from the callback travels up
 * through all levels of the recursion and becomes the iterator's result; true means the walk
 * reached its end.
 */
#include "services/zediveru.h"

#include "document/model/zvdata.h"
#include "document/model/zvitem.h"

namespace vlx::services {

using vlx::model::TCustomZVData;
using vlx::model::TCustomZVItemInfo;
using vlx::model::TZVUnits;

TZVUnits TVlxCliServiceZediVeru::ConvertVlxUnitToZvUnit(TVlxDisplayUnit aVlxDisplayUnit) {
  // There is no default branch, so a compiler can warn when a new unit lacks a case; the throw
  // catches values outside the enum.
  switch (aVlxDisplayUnit) {
    case TVlxDisplayUnit::vduPixels: return TZVUnits::zvuPixels;
    case TVlxDisplayUnit::vduInches: return TZVUnits::zvuInches;
    case TVlxDisplayUnit::vduCentimeters: return TZVUnits::zvuCentimeters;
    case TVlxDisplayUnit::vduMillimeters: return TZVUnits::zvuMillimeters;
    case TVlxDisplayUnit::vduPicas: return TZVUnits::zvuPicas;
    case TVlxDisplayUnit::vduPoints: return TZVUnits::zvuPoints;
  }
  throw rtl::Exception(QStringLiteral("Internal Error: unknown TVlxDisplayUnit"));
}

TVlxDisplayUnit TVlxCliServiceZediVeru::ConvertZvUnitToVlxUnit(TZVUnits aZvUnit) {
  switch (aZvUnit) {
    case TZVUnits::zvuPixels: return TVlxDisplayUnit::vduPixels;
    case TZVUnits::zvuInches: return TVlxDisplayUnit::vduInches;
    case TZVUnits::zvuCentimeters: return TVlxDisplayUnit::vduCentimeters;
    case TZVUnits::zvuMillimeters: return TVlxDisplayUnit::vduMillimeters;
    case TZVUnits::zvuPicas: return TVlxDisplayUnit::vduPicas;
    case TZVUnits::zvuPoints: return TVlxDisplayUnit::vduPoints;
  }
  throw rtl::Exception(QStringLiteral("Internal Error: unknown TZVUnits"));
}

namespace {

constexpr std::int32_t kTableStyleNo = -60;

// The cells of a table are its documents in row order, each row's cells from the first; cells
// covered by a merge have no document and are not among them.
bool Walk(TCustomZVData& aData, const TVlxZVItemIterateFunc& aCallBack, int aCustom, bool aForward) {
  // The count is read once, so a callback must not add or remove items of the container it is
  // given.
  const int count = aData.ItemCount();
  for (int n = 0; n < count; ++n) {
    TCustomZVItemInfo* item = aData.GetItem(aForward ? n : count - 1 - n);
    if (!aCallBack(aData, *item, aCustom)) return false;
    // The item is used again after the callback, which therefore must not delete it. An item of
    // any other style ends here, without a look at its cells.
    if (aData.GetActualStyle(item) != kTableStyleNo) continue;
    const int cells = item->SubZVDataCount();
    for (int c = 0; c < cells; ++c) {
      TCustomZVData* cell = item->SubZVData(aForward ? c : cells - 1 - c);
      // An empty slot is skipped and does not stop the walk.
      if (cell && !Walk(*cell, aCallBack, aCustom, aForward)) return false;
    }
  }
  return true;
}

TCustomZVData& Checked(TCustomZVData* aData) {
  // Raised before the first callback, so a null document has no partial effect.
  if (!aData) throw rtl::Exception(QStringLiteral("INTERNAL ERROR: Invalid ZVData argument passed"));
  return *aData;
}

}  // namespace

bool TVlxCliServiceZediVeru::IterateZVItems_Backward(TCustomZVData* ZVData, const TVlxZVItemIterateFunc& aCallBackFunc,
                                                     int aCustomData) {
  return Walk(Checked(ZVData), aCallBackFunc, aCustomData, false);
}

bool TVlxCliServiceZediVeru::IterateZVItems_Forward(TCustomZVData* ZVData, const TVlxZVItemIterateFunc& aCallBackFunc,
                                                    int aCustomData) {
  return Walk(Checked(ZVData), aCallBackFunc, aCustomData, true);
}

}  // namespace vlx::services
