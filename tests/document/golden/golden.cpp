/*
 * Compares test output byte for byte with expected files on disk, or rewrites those files when the
 * update switch is on. The switch is read from the environment at each comparison, so one run
 * serves either purpose without a rebuild. Input files can also be listed together with the paths
 * of their expected results, for tests that loop over a folder.
 */
#include "tests/document/golden/golden.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace vlx::testing {

bool UpdatingGoldens() { return qEnvironmentVariable("VLX_UPDATE_GOLDENS") == u"1"; }

QString GoldenRoot() { return QStringLiteral(VLX_GOLDEN_ROOT); }

QString GoldenPath(const QString& aFormat, const QString& aFileName) {
  return GoldenRoot() + u'/' + aFormat + u'/' + aFileName;
}

// A file that cannot be opened looks the same as an empty one, so MatchesGolden checks first that
// the file exists.
QByteArray ReadGoldenFile(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

::testing::AssertionResult MatchesGolden(const QString& aPath, const QByteArray& aActual) {
  if (UpdatingGoldens()) {
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aActual) != aActual.size())
      return ::testing::AssertionFailure() << "cannot write " << aPath.toStdString();
    return ::testing::AssertionSuccess();
  }
  if (!QFile::exists(aPath))
    return ::testing::AssertionFailure() << aPath.toStdString() << " is missing (VLX_UPDATE_GOLDENS=1 writes it)";
  const QByteArray expected = ReadGoldenFile(aPath);
  if (expected == aActual) return ::testing::AssertionSuccess();
  const QList<QByteArray> want = expected.split('\n');
  const QList<QByteArray> got = aActual.split('\n');
  // Counts equal leading lines from zero. If one side is a prefix of the other, the shorter one is
  // reported as <end>.
  qsizetype line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  return ::testing::AssertionFailure() << aPath.toStdString() << " differs at line " << line + 1 << "\n  expected: "
                                       << (line < want.size() ? want[line].toStdString() : std::string("<end>"))
                                       << "\n  actual:   "
                                       << (line < got.size() ? got[line].toStdString() : std::string("<end>"))
                                       << "\n(VLX_UPDATE_GOLDENS=1 rewrites it after review)";
}

std::vector<TGoldenCase> GoldenCases(const QString& aFormat, const QString& aExtension,
                                     const QString& aExpectedSuffix) {
  const QDir dir(GoldenRoot() + u'/' + aFormat);
  std::vector<TGoldenCase> cases;
  const QString suffix = u'.' + aExtension;
  for (const QString& file : dir.entryList({u'*' + suffix}, QDir::Files, QDir::Name)) {
    const QString name = file.chopped(suffix.size());
    // Skips names with another dot: with extension "txt", "a.model.txt" leaves "a.model", an
    // expected file and not an input.
    if (name.contains(u'.')) continue;
    cases.push_back({name, dir.filePath(file), dir.filePath(name + u'.' + aExpectedSuffix)});
  }
  return cases;
}

}  // namespace vlx::testing
