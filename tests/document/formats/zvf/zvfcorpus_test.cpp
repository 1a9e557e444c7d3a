// The fixture corpus: hand-written text-form streams (name.zvf) with their binary twins
// (name.bin.zvf, made by make_binary_twins.py) and the model's dump of each (name.model.txt).
// Each reads to its dump in both forms, reads back to it after a write, and binary -> text -> binary
// is the identity; fixtures in the writer's own form are written back byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <set>

#include "document/model/zvdump.h"
#include "tests/document/formats/zvf/zvfcorpus.h"
#include "tests/document/formats/zvf/zvfsupport.h"
#include "tests/document/golden/golden.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

// The corpus document: the shared corpus set-up over a document with default options.
struct TCorpusDocument : vlx::testing::TZvfDocument {
  explicit TCorpusDocument(bool aBinary) : TZvfDocument(false) {
    vlx::testing::SetUpCorpusDocument(Style, Data, aBinary);
  }
  QString Dump() { return ModelDumpText(Style, &Data); }
};

QByteArray ReadFile(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixtures in the writer's own form.
const std::set<QString> kOwnForm = {QStringLiteral("text-runs"), QStringLiteral("all-kinds"), QStringLiteral("lists")};

}  // namespace

TEST(ZvfCorpus, EveryFixtureReadsToItsDumpAndBack) {
  const auto cases = vlx::testing::GoldenCases(QStringLiteral("zvf"), QStringLiteral("zvf"));
  ASSERT_GE(cases.size(), 6u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    const QByteArray text = ReadFile(c.Input);
    TCorpusDocument doc(false);
    ASSERT_TRUE(doc.Load(text));
    EXPECT_TRUE(vlx::testing::MatchesGolden(c.Expected, doc.Dump().toUtf8()));

    const QString twinPath = c.Input.chopped(4) + QStringLiteral(".bin.zvf");
    const QByteArray twin = ReadFile(twinPath);
    if (!twin.isEmpty()) {
      TCorpusDocument fromTwin(true);
      ASSERT_TRUE(fromTwin.Load(twin));
      EXPECT_EQ(fromTwin.Dump(), doc.Dump());
    }

    const QByteArray written = doc.Save();
    ASSERT_TRUE(doc.ok);
    TCorpusDocument again(false);
    ASSERT_TRUE(again.Load(written));
    EXPECT_EQ(again.Dump(), doc.Dump());
    if (kOwnForm.count(c.Name)) {
      EXPECT_EQ(written, text);
    }

    TCorpusDocument binary(true);
    ASSERT_TRUE(binary.Load(written));
    const QByteArray bin1 = binary.Save();
    if (kOwnForm.count(c.Name)) {
      EXPECT_EQ(bin1, twin);
    }
    TCorpusDocument viaText(false);
    ASSERT_TRUE(viaText.Load(bin1));
    TCorpusDocument back(true);
    ASSERT_TRUE(back.Load(viaText.Save()));
    EXPECT_EQ(back.Save(), bin1);
  }
}
