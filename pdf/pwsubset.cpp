/*
 * Loads the subsetter module once, on first use, and keeps its table; a load that throws is tried
 * again at the next call.
 */
#include "pdf/pwsubset.h"

#include <QString>

#include "platform/rtl/modules.h"

namespace vlx::pdf {

const TpwSubsetApi& pwSubset() {
  static const TpwSubsetApi* api = reinterpret_cast<TpwSubsetApiEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(pwSubsetModuleFile), pwSubsetApiEntryName))();
  return *api;
}

}  // namespace vlx::pdf
