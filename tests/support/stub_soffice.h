// A stand-in for LibreOffice first on PATH: a script "soffice" that writes its arguments, one a
// line, to a log file, then does what its mode says: "write" copies a prepared file into --outdir
// under the input's base name with the --convert-to extension (and the input beside the log as
// "<log>.input"), "exit" exits with a code, "none" exits 0 without writing, "sleep" waits far
// longer than any time limit of the tests.
#pragma once

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace vlx::testing {

class TStubSoffice {
 public:
  TStubSoffice() : FOldPath(qgetenv("PATH")) {
    const QString script = Program();
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$VLX_STUB_LOG"
case "$VLX_STUB_MODE" in
  exit) exit "$VLX_STUB_CODE" ;;
  none) exit 0 ;;
  sleep) /bin/sleep 120 & wait; exit 0 ;;
esac
outdir=; convert=; prev=; input=
for a in "$@"; do
  case "$prev" in --outdir) outdir=$a ;; --convert-to) convert=$a ;; esac
  prev=$a; input=$a
done
base=${input##*/}
/bin/cp "$input" "$VLX_STUB_LOG.input"
/bin/cp "$VLX_STUB_RESULT" "$outdir/${base%.*}.${convert%%:*}"
)");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", (FBin.path() + u':').toLocal8Bit() + FOldPath);
    qputenv("VLX_STUB_LOG", LogFile().toLocal8Bit());
    SetMode("write");
  }
  ~TStubSoffice() {
    qputenv("PATH", FOldPath);
    for (const char* name : {"VLX_STUB_LOG", "VLX_STUB_MODE", "VLX_STUB_CODE", "VLX_STUB_RESULT"}) qunsetenv(name);
  }
  TStubSoffice(const TStubSoffice&) = delete;
  TStubSoffice& operator=(const TStubSoffice&) = delete;

  QString Program() const { return FBin.filePath(QStringLiteral("soffice")); }
  QString LogFile() const { return FLogs.filePath(QStringLiteral("argv.txt")); }
  void SetMode(const char* aMode, int aCode = 0) {
    qputenv("VLX_STUB_MODE", aMode);
    qputenv("VLX_STUB_CODE", QByteArray::number(aCode));
  }
  // The file the "write" mode hands back.
  void SetResult(const QByteArray& aBytes) {
    const QString path = FLogs.filePath(QStringLiteral("result.bin"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    qputenv("VLX_STUB_RESULT", path.toLocal8Bit());
  }
  bool WasCalled() const { return QFile::exists(LogFile()); }
  void Forget() const {
    QFile::remove(LogFile());
    QFile::remove(LogFile() + QStringLiteral(".input"));
  }
  QStringList Arguments() const {
    QFile file(LogFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  // The value after an option of the last run.
  QString After(const QString& anOption) const {
    const QStringList args = Arguments();
    const qsizetype at = args.indexOf(anOption);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
  }
  QByteArray Input() const {
    QFile file(LogFile() + QStringLiteral(".input"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QByteArray FOldPath;
  QTemporaryDir FBin, FLogs;
};

}  // namespace vlx::testing
