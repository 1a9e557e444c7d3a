// The server's version text: the library's four-part version joined by dots.
#pragma once

#include <QString>

namespace vlx::server {
QString ServerVersionString();
}
