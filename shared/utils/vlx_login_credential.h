// The local login credential: one text that is both the user name and the password, accepted by
// the in-process server and sent by the program's automatic login. It is the string value
// "LocalLoginCredential" of the key "Software\Orvane Software\Vellarix\V6" in the user's settings
// store, "HomeSession" when the value is missing or empty. The value is read at each login and is
// never logged.
#pragma once

#include <QString>

namespace vlx::settings {
class TVlxSettingsStore;
}

namespace vlx {

inline constexpr const char* LoginCredentialKey = "Software\\Orvane Software\\Vellarix\\V6";
inline constexpr const char* LoginCredentialValue = "LocalLoginCredential";
inline constexpr const char* LoginCredentialDefault = "HomeSession";

QString LocalLoginCredential();
QString LocalLoginCredential(settings::TVlxSettingsStore& aStore);

}  // namespace vlx
