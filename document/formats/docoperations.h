// The whole-document operations the model reaches through its table (TCustomZVData::SaveToStream,
// LoadFromStream, AddTextNL): each format puts its operation in front of what the table held, so
// the operations of every format pass through one chain. An operation no format set raises as the
// model's unfilled table does.
#pragma once

#include <functional>

#include "document/model/zvdata.h"

namespace vlx::formats {

using TZVDocSaveProc = std::function<void(vlx::model::TCustomZVData&, vlx::rtl::TStream&, const void* aOptions)>;
using TZVDocLoadProc = std::function<bool(vlx::model::TCustomZVData&, vlx::rtl::TStream&, const void* aOptions)>;

void SetDocumentOperation(vlx::model::TZVDocOperation aOperation, TZVDocSaveProc aSave, TZVDocLoadProc aLoad);
// Adds the ZVF and text operations and the text adding of the model (once; later calls do nothing).
void InstallBuiltInDocumentOperations();

}  // namespace vlx::formats
