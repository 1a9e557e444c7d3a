/*
 * Reads the local login credential from the settings store through a read-only registry key,
 * falling back to a built-in default.
 */
#include "shared/utils/vlx_login_credential.h"

#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"

namespace vlx {

QString LocalLoginCredential(settings::TVlxSettingsStore& aStore) {
  QString value;
  try {
    settings::TRegistry registry(aStore);
    if (registry.OpenKeyReadOnly(QLatin1String(LoginCredentialKey)))
      value = registry.ReadString(QLatin1String(LoginCredentialValue));
  } catch (const std::exception&) {
    value.clear();  // an unreadable store gives the default
  }
  // A missing key, a failed read and a stored empty text all end here as the default.
  return value.isEmpty() ? QString::fromLatin1(LoginCredentialDefault) : value;
}

QString LocalLoginCredential() { return LocalLoginCredential(settings::TVlxSettingsStore::User()); }

}  // namespace vlx
