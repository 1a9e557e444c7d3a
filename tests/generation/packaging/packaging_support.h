// What the packaging tests share: running a program with a bounded time, the real vlx6 with its
// own HOME (and settings), small files, and the entries of a ZIP archive as written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "tests/support/run_program.h"

namespace vlx::generation::packaging {

using TRun = TProgramRun;

// Runs a program in aFolder with its output captured; aEnvironment entries "NAME=value" replace
// the inherited ones; aSeconds bounds it.
TRun RunProgram(const QString& aProgram, const QStringList& anArguments, const QString& aFolder,
                const QStringList& aEnvironment = {}, int aSeconds = 300);
// vlx6 with HOME, the settings and the working folder in aHome.
TRun RunVlx6(const QString& aHome, const QStringList& anArguments, const QStringList& aEnvironment = {});
// Writes the user settings of vlx6 below aHome: "HtmlHelpWS", "KindleGen" and "QtHelp".
void WriteCompilerSettings(const QString& aHome, const QString& aChm, const QString& aKindle, const QString& aQtHelp);

QByteArray ReadBytes(const QString& aPath);
void WriteBytes(const QString& aPath, const QByteArray& aBytes);
// An executable shell script.
void WriteScript(const QString& aPath, const QByteArray& aBody);
// A 2 x 2 PNG picture.
QByteArray TinyPng();

struct TZipEntry {
  QString name;
  int method = -1;      // 0 stored, 8 deflated
  int localExtra = -1;  // length of the local header's extra field
  QByteArray bytes;     // uncompressed
};
// The entries in archive order; nullopt when the file is no ZIP archive.
std::optional<QList<TZipEntry>> ReadZip(const QString& aPath);

// The folder of the fixture project (packaging.vlx, made once per test program by fixture.pas
// with cover.png beside it), which is also vlx6's HOME; the run that made it in aRun.
QString FixtureHome(const TRun** aRun = nullptr);
// A build of the fixture with its output file.
TRun BuildFixture(const QString& aBuild, const QString& anOutput, const QStringList& aEnvironment = {});

// The first named program on PATH, or empty.
QString FindProgram(const QStringList& aNames);

}  // namespace vlx::generation::packaging
