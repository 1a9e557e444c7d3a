// The model adapter: a document's items as a layout flow. Paragraphs come from the paragraph
// styles, runs from the text styles (Symbol and Wingdings text mapped to Unicode), tabs, list
// markers, page fields (re-measured on every page) and the other items as inline objects measured
// and painted through their own virtuals; tables become tables of cell flows. Every run's key
// names its document and item in the adapter's key table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/zvdata.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "platform/layout/layoutflow.h"

namespace vlx::model {
class TZVTableItemInfo;
}

namespace vlx::doclayout {

struct TZVLayoutKey {
  vlx::model::TCustomZVData* Data = nullptr;
  int ItemNo = -1;
};

// What becomes of hidden text (text styles with the hidden option, hidden objects): laid out as
// any other, laid out and marked (runs flagged Hidden), or left out of the flow.
enum class TZVHiddenText : std::uint8_t { htPlain, htMarked, htLeftOut };

class TZVLayoutAdapter {
 public:
  explicit TZVLayoutAdapter(int aPixelsPerInch, TZVHiddenText aHidden = TZVHiddenText::htPlain)
      : FPixelsPerInch(aPixelsPerInch), FHidden(aHidden) {}
  // The flow of aData (aStyle is its style sheet); aWidth is the width tables share.
  std::shared_ptr<vlx::layout::TLayoutFlow> BuildFlow(vlx::model::TCustomZVData& aData,
                                                      const vlx::model::TZVStyle& aStyle);
  // The blocks of items [aFirstItem, aEndItem) of aData alone (the first item starts a block), as a
  // view lays out the paragraphs an edit touched; keys are added as BuildFlow adds them.
  std::shared_ptr<vlx::layout::TLayoutFlow> BuildFlow(vlx::model::TCustomZVData& aData,
                                                      const vlx::model::TZVStyle& aStyle, int aFirstItem,
                                                      int aEndItem);
  const std::vector<TZVLayoutKey>& Keys() const { return FKeys; }
  // The key of an item; -1 when it is not in the flow.
  int KeyOf(const vlx::model::TCustomZVData* aData, int aItemNo) const;

  static vlx::canvas::TZVCanvasFont CanvasFont(const vlx::model::TFontInfo& aFont);
  std::shared_ptr<vlx::layout::TLayoutTable> Table(vlx::model::TZVTableItemInfo& aTable,
                                                   const vlx::model::TZVStyle& aStyle);

 private:
  int AddKey(vlx::model::TCustomZVData* aData, int aItemNo);
  vlx::layout::TLayoutParaStyle ParaStyle(const vlx::model::TZVStyle& aStyle, int aParaNo) const;
  int FPixelsPerInch;
  TZVHiddenText FHidden;
  std::vector<TZVLayoutKey> FKeys;
};

}  // namespace vlx::doclayout
