/*
 * Fetches the module's function table once; if loading raises, the next call tries again.
 */
#include "app/analyzer/xlsx_api.h"

#include <QString>

#include "platform/rtl/modules.h"

namespace vlx::app {

const TXlsxApi& XlsxApi() {
  static const TXlsxApi* api = reinterpret_cast<TVlxXlsxApiEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(VlxXlsxModuleFile), VlxXlsxApiEntryName))();
  return *api;
}

}  // namespace vlx::app
