// The rich-text service: the display units of the settings against the page units of documents,
// and a depth-first walk over every item of a document, the items of table cells included, with a
// callback that can stop the walk. Singleton of the container; no state.
#pragma once

#include <functional>

#include "document/model/zvcolors.h"
#include "platform/rtl/exception.h"
#include "services/options/settings.h"
#include "shared/vlx_service.h"

namespace vlx::model {
class TCustomZVData;
class TCustomZVItemInfo;
}  // namespace vlx::model

namespace vlx::services {

// The container holding the item (a document or a table cell), the item, the caller's value; false
// stops the whole walk.
using TVlxZVItemIterateFunc =
    std::function<bool(vlx::model::TCustomZVData& aZVData, vlx::model::TCustomZVItemInfo& aItem, int aCustomData)>;

class IVlxCliServiceZediVeru : public virtual IVlxService {
 public:
  // Exception "Internal Error: unknown TVlxDisplayUnit" / "Internal Error: unknown TZVUnits" for a
  // value outside the table.
  virtual vlx::model::TZVUnits ConvertVlxUnitToZvUnit(TVlxDisplayUnit aVlxDisplayUnit) = 0;
  virtual TVlxDisplayUnit ConvertZvUnitToVlxUnit(vlx::model::TZVUnits aZvUnit) = 0;
  // Items from the last to the first, and in a table the rows and cells from the last; a table is
  // visited before its cells. Exception "INTERNAL ERROR: Invalid ZVData argument passed" for none.
  virtual bool IterateZVItems_Backward(vlx::model::TCustomZVData* ZVData, const TVlxZVItemIterateFunc& aCallBackFunc,
                                       int aCustomData) = 0;
  virtual bool IterateZVItems_Forward(vlx::model::TCustomZVData* ZVData, const TVlxZVItemIterateFunc& aCallBackFunc,
                                      int aCustomData) = 0;
};

class TVlxCliServiceZediVeru : public TVlxService, public IVlxCliServiceZediVeru {
  VLX_CLASS_NAME(TVlxCliServiceZediVeru)
 public:
  vlx::model::TZVUnits ConvertVlxUnitToZvUnit(TVlxDisplayUnit aVlxDisplayUnit) override;
  TVlxDisplayUnit ConvertZvUnitToVlxUnit(vlx::model::TZVUnits aZvUnit) override;
  bool IterateZVItems_Backward(vlx::model::TCustomZVData* ZVData, const TVlxZVItemIterateFunc& aCallBackFunc,
                               int aCustomData) override;
  bool IterateZVItems_Forward(vlx::model::TCustomZVData* ZVData, const TVlxZVItemIterateFunc& aCallBackFunc,
                              int aCustomData) override;
};

}  // namespace vlx::services
