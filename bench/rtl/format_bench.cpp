// Format against QString::asprintf (the C printf family behind Qt) on the same patterns.
#include <benchmark/benchmark.h>

#include "platform/rtl/format.h"

using vlx::rtl::Format;

// The literals and the argument list are written inside the loop, so building the list counts in
// the time for Format.
static void Mixed_ours(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Format(QStringLiteral("[%s \"%s\"] %d of %5d, %.2f%%"),
                                    {QStringLiteral("Generating"), QStringLiteral("Web help"), 42, 1000, 12.345}));
}
static void Mixed_asprintf(benchmark::State& state) {
  // Both strings are made before the loop, so only their conversion is timed. QString::asprintf
  // reads %ls as zero-terminated UTF-16, even where wchar_t is 32 bits wide, so the casts only
  // satisfy the compiler's format check. The strings must outlive the calls, because utf16()
  // points into them.
  const QString a = QStringLiteral("Generating"), b = QStringLiteral("Web help");
  for (auto _ : state)
    benchmark::DoNotOptimize(QString::asprintf("[%ls \"%ls\"] %d of %5d, %.2f%%",
                                               reinterpret_cast<const wchar_t*>(a.utf16()),
                                               reinterpret_cast<const wchar_t*>(b.utf16()), 42, 1000, 12.345));
}
static void Integers_ours(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Format(QStringLiteral("%d.%d.%d.%d"), {6, 0, 0, 1}));
}
static void Integers_asprintf(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(QString::asprintf("%d.%d.%d.%d", 6, 0, 0, 1));
}
static void Floats_ours(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Format(QStringLiteral("%.3f %e"), {3.14159265, 1234.5}));
}
static void Floats_asprintf(benchmark::State& state) {
  // Gives "3.142 1.234500e+03": one conversion with a set precision, one with the default six
  // digits.
  for (auto _ : state) benchmark::DoNotOptimize(QString::asprintf("%.3f %e", 3.14159265, 1234.5));
}

BENCHMARK(Mixed_ours)->Name("Format mixed/ours");
BENCHMARK(Mixed_asprintf)->Name("Format mixed/asprintf");
BENCHMARK(Integers_ours)->Name("Format integers/ours");
BENCHMARK(Integers_asprintf)->Name("Format integers/asprintf");
BENCHMARK(Floats_ours)->Name("Format floats/ours");
BENCHMARK(Floats_asprintf)->Name("Format floats/asprintf");
BENCHMARK_MAIN();
