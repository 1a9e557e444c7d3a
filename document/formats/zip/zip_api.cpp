/*
 * Resolves the zip module's entry point once and keeps its table for later calls.
 */
#include "document/formats/zip/zip_api.h"

#include "platform/rtl/modules.h"

namespace vlx::formats {

const TZipApi& ZipApi() {
  // A throwing load leaves the static uninitialised, so the next call tries again.
  static const TZipApi* api = reinterpret_cast<TVlxZipApiEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(VlxZipModuleFile), VlxZipApiEntryName))();
  return *api;
}

}  // namespace vlx::formats
