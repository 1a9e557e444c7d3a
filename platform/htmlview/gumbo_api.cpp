/*
 * Hands out the parser module's function table, fetching its entry point once, at the first call.
 */
#include "platform/htmlview/gumbo_api.h"

#include <QString>

#include "platform/rtl/modules.h"

namespace vlx::htmlview {

const TGumboApi& GumboApi() {
  static const TGumboApi* api = reinterpret_cast<TVlxGumboApiEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(VlxGumboModuleFile), VlxGumboApiEntryName))();
  return *api;
}

}  // namespace vlx::htmlview
