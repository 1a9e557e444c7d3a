// The module "vlx6barcode.so": libzint's routines as one table (see barcode_api.h).
#include "editing/items/barcode_api.h"

extern "C" __attribute__((visibility("default"))) const vlx::editing::TBarcodeApi* VlxBarcodeApi() {
  static const vlx::editing::TBarcodeApi api{&::ZBarcode_Create, &::ZBarcode_Delete, &::ZBarcode_Encode_and_Buffer};
  return &api;
}
