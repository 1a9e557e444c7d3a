/*
 * Fetches the chmlib table through the module's entry once; a load that throws is retried next
 * call.
 */
#include "generation/chm_api.h"

#include <QString>

#include "platform/rtl/modules.h"

namespace vlx::generation {

const TChmApi& ChmApi() {
  static const TChmApi* api = reinterpret_cast<TVlxChmApiEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(VlxChmModuleFile), VlxChmApiEntryName))();
  return *api;
}

}  // namespace vlx::generation
