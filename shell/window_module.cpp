/*
 * Opens the window layer's shared library when its table is first asked for, and judges from
 * environment variables whether a display can be reached.
 */
#include "shell/window_module.h"

#include "platform/rtl/modules.h"

namespace vlx::shell {

const TVlxWindowModule& OpenWindowModule() {
  // The static is set once; if the lookup throws, it stays unset and the next call tries again.
  static const auto entry = reinterpret_cast<TVlxWindowModuleEntry>(
      rtl::OwnModuleEntry(QString::fromLatin1(VlxWindowModuleFile), VlxWindowModuleEntryName));
  return *entry();
}

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace vlx::shell
