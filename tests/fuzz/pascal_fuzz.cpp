// libFuzzer target for the Pascal lexer and compiler: any input must give errors, never a crash.
// Build by hand with clang, the engine's sources compiled in for coverage, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -I<build>/rtl/generated
//     $(pkg-config --cflags Qt6Core) -fPIC tests/fuzz/pascal_fuzz.cpp platform/pascal/*.cpp
//     platform/rtl/*.cpp $(pkg-config --libs Qt6Core) -o pascal_fuzz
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
