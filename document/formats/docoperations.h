// The whole-document operations the model reaches through its table (TCustomZVData::SaveToStream,
// LoadFromStream, AddTextNL): each format sets the entry of its operation here, and installing fills
// the model's table with one dispatcher over them. An operation no format set raises as the model's
// unfilled table does.
#pragma once

#include <functional>

#include "document/model/zvdata.h"

namespace vlx::formats {

using TZVDocSaveProc = std::function<void(vlx::model::TCustomZVData&, vlx::rtl::TStream&, const void* aOptions)>;
using TZVDocLoadProc = std::function<bool(vlx::model::TCustomZVData&, vlx::rtl::TStream&, const void* aOptions)>;

void SetDocumentOperation(vlx::model::TZVDocOperation aOperation, TZVDocSaveProc aSave, TZVDocLoadProc aLoad);
// Fills the model's table with the built-in formats' operations (once; later calls do nothing).
void InstallBuiltInDocumentOperations();

}  // namespace vlx::formats
