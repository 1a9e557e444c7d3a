/*
 * Resolves the barcode module's entry once and hands each later caller the same table of zint
 * routines.
 */
#include "editing/items/barcode_api.h"

#include <QString>

#include "platform/rtl/modules.h"

namespace vlx::editing {

const TBarcodeApi& BarcodeApi() {
  static const TBarcodeApi* api = reinterpret_cast<TVlxBarcodeApiEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(VlxBarcodeModuleFile), VlxBarcodeApiEntryName))();
  return *api;
}

}  // namespace vlx::editing
