// Golden files of the format tests: expected outputs kept beside the inputs under
// tests/document/formats/<format>/, as pairs "name.<format>" and "name.model.txt".
//
// The switch: with the environment variable VLX_UPDATE_GOLDENS=1, MatchesGolden writes the actual
// output over the expected file and passes; review the diff (git diff tests/document/formats) before
// committing it. Without it a difference fails and names the file and the first differing line.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <vector>

namespace vlx::testing {

bool UpdatingGoldens();
// tests/document/formats in the source tree.
QString GoldenRoot();
// GoldenRoot()/aFormat/aFileName.
QString GoldenPath(const QString& aFormat, const QString& aFileName);
QByteArray ReadGoldenFile(const QString& aPath);

// aActual against the file at aPath (a missing file is a difference).
::testing::AssertionResult MatchesGolden(const QString& aPath, const QByteArray& aActual);

struct TGoldenCase {
  QString Name;
  // The input "name.<extension>" and the expected "name.<expected suffix>".
  QString Input;
  QString Expected;
};
// Every "name.<aExtension>" of the format folder with its expected file, sorted by name.
std::vector<TGoldenCase> GoldenCases(const QString& aFormat, const QString& aExtension,
                                     const QString& aExpectedSuffix = QStringLiteral("model.txt"));

}  // namespace vlx::testing
