/*
 * Runs programs for the packaging tests, prepares the files they need and reads back what they
 * produce. FixtureHome makes one temporary home on first use and runs the fixture script there;
 * BuildFixture then builds from the project in that home, so builds share its folder. Runs of vlx6
 * go through RunVlx6, which points HOME and the configuration folder at the given home, and then
 * through RunProgram. ReadZip turns a finished archive into a list of entries that tests can
 * compare.
 */
#include "packaging_support.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace vlx::generation::packaging {

TRun RunProgram(const QString& aProgram, const QStringList& anArguments, const QString& aFolder,
                const QStringList& aEnvironment, int aSeconds) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Entries are laid over the inherited environment and a later one replaces an earlier one of the
  // same name. The split is at the first equals sign, so "A=b=c" sets A to "b=c".
  for (const QString& entry : aEnvironment) {
    const qsizetype equals = entry.indexOf(u'=');
    env.insert(entry.left(equals), entry.mid(equals + 1));
  }
  return RunProgramIn(aProgram, anArguments, aFolder, env, aSeconds);
}

TRun RunVlx6(const QString& aHome, const QStringList& anArguments, const QStringList& aEnvironment) {
  QStringList env{QStringLiteral("HOME=") + aHome,
                  QStringLiteral("XDG_CONFIG_HOME=") + aHome + QStringLiteral("/.config")};
  // The caller's entries come last, so they can override even HOME.
  env << aEnvironment;
  return RunProgram(QStringLiteral(VLX6_PATH), anArguments, aHome, env);
}

namespace {
QByteArray Quoted(const QString& aText) {
  QByteArray text = aText.toUtf8();
  // Backslashes are doubled before quotes are escaped; in the other order the backslash added for
  // a quote would itself be doubled.
  text.replace("\\", "\\\\").replace("\"", "\\\"");
  return '"' + text + '"';
}
}  // namespace

void WriteCompilerSettings(const QString& aHome, const QString& aChm, const QString& aKindle, const QString& aQtHelp) {
  // This path lies under the XDG_CONFIG_HOME that RunVlx6 sets, so pass the same home to both.
  WriteBytes(aHome + QStringLiteral("/.config/vellarix/settings.ini"),
             "[Software\\Orvane Software\\Vellarix\\V6]\nHtmlHelpWS=" + Quoted(aChm) +
                 "\nKindleGen=" + Quoted(aKindle) + "\nQtHelp=" + Quoted(aQtHelp) + "\n");
}

QByteArray ReadBytes(const QString& aPath) {
  QFile file(aPath);
  // A file that cannot be opened gives the same empty result as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& aPath, const QByteArray& aBytes) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(aBytes);
}

void WriteScript(const QString& aPath, const QByteArray& aBody) {
  WriteBytes(aPath, "#!/bin/sh\n" + aBody);
  QFile::setPermissions(aPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray TinyPng() {
  return QByteArray::fromHex(
      "89504E470D0A1A0A0000000D4948445200000002000000020802000000FDD49A730000001049444154789C6338C1C505440C100A001B"
      "160371384C6E440000000049454E44AE426082");
}

std::optional<QList<TZipEntry>> ReadZip(const QString& aPath) {
  const QByteArray raw = ReadBytes(aPath);
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(aPath).constData(), ZIP_RDONLY, &error);
  if (!archive) return std::nullopt;
  QList<TZipEntry> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An entry without readable details is left out, while one that cannot be opened stays in the
    // list with empty bytes.
    if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0) continue;
    TZipEntry entry;
    entry.name = QString::fromUtf8(stat.name);
    entry.method = stat.comp_method;
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
    if (file) {
      entry.bytes.resize(qsizetype(stat.size));
      zip_fread(file, entry.bytes.data(), stat.size);
      zip_fclose(file);
    }
    entries << entry;
  }
  zip_close(archive);
  // The first local header as written: its extra field length.
  if (!entries.isEmpty() && raw.size() >= 30 && raw.startsWith("PK\x03\x04"))
    entries[0].localExtra = quint8(raw[28]) | (quint8(raw[29]) << 8);
  return entries;
}

QString FixtureHome(const TRun** aRun) {
  // Removed when the test program ends.
  static std::unique_ptr<QTemporaryDir> dir;
  static TRun made;
  // A failed fixture run is kept too and not repeated, so callers check its exit code through
  // aRun. That pointer refers to the static result and must not be deleted.
  if (!dir) {
    dir = std::make_unique<QTemporaryDir>();
    WriteBytes(dir->path() + QStringLiteral("/cover.png"), TinyPng());
    made = RunVlx6(dir->path(), {QStringLiteral("--silent"), QStringLiteral("script"),
                                 QStringLiteral("--file=" VLX_PACKAGING_DIR "/fixture.pas")});
  }
  if (aRun) *aRun = &made;
  return dir->path();
}

TRun BuildFixture(const QString& aBuild, const QString& anOutput, const QStringList& aEnvironment) {
  const QString home = FixtureHome();
  return RunVlx6(home,
                 {home + QStringLiteral("/packaging.vlx"), QStringLiteral("--silent"), QStringLiteral("build"),
                  QStringLiteral("--only=") + aBuild, QStringLiteral("--output=") + aBuild + u':' + anOutput},
                 aEnvironment);
}

QString FindProgram(const QStringList& aNames) {
  // The order of the names decides, not the order of folders in the search path.
  for (const QString& name : aNames) {
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
  }
  return QString();
}

}  // namespace vlx::generation::packaging
