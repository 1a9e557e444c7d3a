// Parsing a typical build command line: our parser against QCommandLineParser on the same
// options (QCommandLineParser knows no commands, so its set holds the union of both).
#include <benchmark/benchmark.h>
#include <QCommandLineParser>

#include "platform/cmdline/options_registry.h"

namespace {

// The list has no program name in front, which is how Ours passes it to Parse; Peer has to add
// one. It covers a positional path ahead of the command, a flag, an option given twice and values
// with a space or a colon.
const QStringList Arguments = {QStringLiteral("/docs/guide.vlx"), QStringLiteral("--silent"),
                               QStringLiteral("build"),           QStringLiteral("--only=Web help"),
                               QStringLiteral("--only=CHM"),      QStringLiteral("--output=Web help:/srv/site"),
                               QStringLiteral("--tags=CHM:a,b"),  QStringLiteral("--variable=Version:6.0"),
                               QStringLiteral("--log=/tmp/b.log")};

// Registration happens once, ahead of the loop, so an iteration costs one Parse and the clearing
// of the sink.
void Ours(benchmark::State& state) {
  vlx::cmdline::TOptionsRegistry r;
  r.NameValueSeparator = QStringLiteral("=");
  QStringList sink;
  // Holds sink by reference, so sink must stay alive for as long as Parse may call the handlers.
  auto keep = [&](const QString& v) { sink.append(v); };
  auto& g = r.DefaultCommand();
  g.RegisterUnNamedOption(QStringLiteral("Project path"), keep);
  for (const char* n : {"help", "reset", "silent", "verysilent", "verbose"})
    g.RegisterOption(QString::fromLatin1(n), QString(), QString(), keep).IsFlag = true;
  g.RegisterOption(QStringLiteral("log"), QStringLiteral("l"), QString(), keep);
  auto& b = r.RegisterCommand(QStringLiteral("build"), QStringLiteral("b"), QString(), QString(), QString());
  for (const char* n : {"except", "only", "output", "statuses", "tags", "template", "variable"})
    b.RegisterOption(QString::fromLatin1(n), QString(), QString(), keep);
  for (auto _ : state) {
    // Without this, whatever the handlers append would pile up from one iteration to the next.
    sink.clear();
    benchmark::DoNotOptimize(r.Parse(Arguments));
  }
}

void Peer(benchmark::State& state) {
  QCommandLineParser p;
  for (const char* n : {"help", "reset", "silent", "verysilent", "verbose"})
    p.addOption(QCommandLineOption(QString::fromLatin1(n)));
  // The non-empty value name is what makes QCommandLineOption expect a value; without it
  // "--log=/tmp/b.log" would be a parse error.
  for (const char* n : {"log", "except", "only", "output", "statuses", "tags", "template", "variable"})
    p.addOption(QCommandLineOption(QString::fromLatin1(n), QString(), QStringLiteral("value")));
  p.addPositionalArgument(QStringLiteral("project"), QString());
  // QCommandLineParser::parse takes the first element as the program name and skips it, so the
  // project path must not stand there.
  QStringList withProgram = QStringList{QStringLiteral("vlx6")} + Arguments;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.parse(withProgram));
    benchmark::DoNotOptimize(p.values(QStringLiteral("only")));
  }
}

}  // namespace

BENCHMARK(Ours)->Name("Parse build command line/ours");
BENCHMARK(Peer)->Name("Parse build command line/QCommandLineParser");
BENCHMARK_MAIN();
