// A test item that holds documents of its own, as tables and notes do.
#pragma once

#include <memory>
#include <vector>

#include "document/model/zvdata.h"

namespace vlx::model::test {

// Gives tests an item with a set number of sub-documents, created in the constructor with this
// item as their owner and held until it is destroyed. Doc and SubZVData index without a range
// check, so callers must stay below SubZVDataCount.
class TSubDocItem : public TZVFullLineItemInfo {
 public:
  TSubDocItem(TCustomZVData* aParent, int aCount) : TZVFullLineItemInfo(aParent) {
    StyleNo = -60;
    for (int i = 0; i < aCount; ++i) FDocs.push_back(std::make_unique<TZVSubData>(aParent, this));
  }
  // The new instance gets as many documents as this one, but none of their content.
  std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* d) const override {
    return std::make_unique<TSubDocItem>(d, static_cast<int>(FDocs.size()));
  }
  QString ItemClassName() const override { return QStringLiteral("TSubDocItem"); }
  int SubZVDataCount() const override { return static_cast<int>(FDocs.size()); }
  TCustomZVData* SubZVData(int aIndex) const override { return FDocs[static_cast<std::size_t>(aIndex)].get(); }
  TZVSubData& Doc(int aIndex) { return *FDocs[static_cast<std::size_t>(aIndex)]; }

 private:
  std::vector<std::unique_ptr<TZVSubData>> FDocs;
};

}  // namespace vlx::model::test
