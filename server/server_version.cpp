#include "server/server_version.h"

#include "platform/rtl/format.h"
#include "platform/rtl/version.h"

namespace vlx::server {

QString ServerVersionString() {
  return rtl::Format(QStringLiteral("%d.%d.%d.%d"),
                     {rtl::VlxVersionMajor, rtl::VlxVersionMinor, rtl::VlxVersionRelease, rtl::VlxVersionBuild});
}

}  // namespace vlx::server
