/*
 * Fetches the table of speller routines from its module and keeps it for later calls.
 */
#include "import/spelling/speller_api.h"

#include <QString>

#include "platform/rtl/modules.h"

namespace vlx::import {

const TSpellerApi& SpellerApi() {
  // When loading throws, the static stays unset and the next call tries again.
  static const TSpellerApi* api = reinterpret_cast<TVlxSpellerApiEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(VlxSpellerModuleFile), VlxSpellerApiEntryName))();
  return *api;
}

}  // namespace vlx::import
