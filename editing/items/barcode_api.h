// The routines of libzint the barcode item calls. libzint lives in the module "vlx6barcode.so",
// loaded at the first barcode drawn, so that runs that draw none do not load it. Callers write
// BarcodeApi().ZBarcode_Create() where they would call ZBarcode_Create.
#pragma once

#include <zint.h>

namespace vlx::editing {

struct TBarcodeApi {
  decltype(&::ZBarcode_Create) ZBarcode_Create;
  decltype(&::ZBarcode_Delete) ZBarcode_Delete;
  decltype(&::ZBarcode_Encode_and_Buffer) ZBarcode_Encode_and_Buffer;
};

// The module's table, loading it at the first call; raises rtl::EModuleError when it cannot.
const TBarcodeApi& BarcodeApi();

// The module's one export.
using TVlxBarcodeApiEntry = const TBarcodeApi* (*)();
inline constexpr const char* VlxBarcodeModuleFile = "vlx6barcode.so";
inline constexpr const char* VlxBarcodeApiEntryName = "VlxBarcodeApi";

}  // namespace vlx::editing
