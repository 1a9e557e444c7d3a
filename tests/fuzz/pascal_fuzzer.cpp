// Fuzz target for the Pascal lexer and compiler: any input must give errors, never a crash.
// CTest replays corpus/pascal/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
// The random-input test of tests/platform/pascal compiles this file too and feeds it mutations.
#include <cstddef>
#include <cstdint>

#include "platform/pascal/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const QString source = QString::fromUtf8(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  vlx::pascal::TPascalEngine engine;
  engine.AddCode(QStringLiteral("fuzz"), source);
  if (engine.Compile()) return 0;
  for (const vlx::pascal::TPascalMessage& m : engine.Errors())
    if (m.FMessage.isEmpty() || m.FLine < 1 || m.FCol < 1) __builtin_trap();  // every error has a text and a place
  return 0;
}
