// Fuzz target for the settings store's text form: any input parses or is refused with a message,
// without a crash, a hang or a sanitizer report; a parsed tree writes a text that parses to a tree
// which writes the same text again.
// CTest replays corpus/settings_text/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/settings/settings_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  using namespace vlx::settings;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  TVlxSettingsNode root;
  QString error;
  if (!ParseSettingsText(text, root, error)) {
    if (error.isEmpty()) std::abort();
    return 0;
  }
  const QString written = WriteSettingsText(root);
  TVlxSettingsNode again;
  if (!ParseSettingsText(written, again, error)) std::abort();
  if (WriteSettingsText(again) != written) std::abort();
  return 0;
}
