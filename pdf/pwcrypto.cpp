/*
 * Fetches the table of libcrypto routines from its module once and returns that table afterwards.
 */
#include "pdf/pwcrypto.h"

#include "platform/rtl/modules.h"

namespace vlx::pdf {

const TpwCryptoApi& pwCrypto() {
  static const TpwCryptoApi* api = reinterpret_cast<TpwCryptoApiEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(pwCryptoModuleFile), pwCryptoApiEntryName))();
  return *api;
}

}  // namespace vlx::pdf
