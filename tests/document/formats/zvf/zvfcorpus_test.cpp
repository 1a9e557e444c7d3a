// The fixture corpus: hand-written text-form streams (name.zvf) with their binary twins
// (name.bin.zvf, made by make_binary_twins.py) and the model's dump of each (name.model.txt).
// Each reads to its dump in both forms, reads back to it after a write, and binary -> text -> binary
// is the identity; fixtures in the writer's own form are written back byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <set>

#include "document/model/zvdump.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "tests/document/formats/zvf/zvfsupport.h"
#include "tests/document/golden/golden.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

class TCorpusImages : public IZVImageList {
 public:
  int Tag() const override { return 7; }
  int Count() const override { return 3; }
};

// The corpus document: a sheet with a two-level list "Bullets", picture and control bodies stored,
// pictures without bodies answered with a 2 x 2 picture, image list 7 of three images.
struct TCorpusDocument : vlx::testing::TZvfDocument {
  TCorpusImages Images;
  explicit TCorpusDocument(bool aBinary) : TZvfDocument(false) {
    // Every corpus document's list gets the same identifier.
    SetZVEnvironment(std::make_shared<TZVSeededEnvironment>());
    TZVListInfo& list = Style.ListStyles().Add();
    list.ListID();
    list.SetStyleName(QStringLiteral("Bullets"));
    list.Levels().AddItem();
    list.Levels().AddItem();
    Props().ZVFOptions = {TZVFOption::zvfoSavePicturesBody, TZVFOption::zvfoSaveControlsBody};
    if (aBinary) Props().ZVFOptions.Include(TZVFOption::zvfoSaveBinary);
    Props().DocumentPixelsPerInch = 96;
    Data.RootEvents()->OnZVFImageListNeeded = [this](int aTag) -> IZVImageList* {
      return aTag == 7 ? &Images : nullptr;
    };
    Data.RootEvents()->OnZVFPictureNeeded = [](const QString&, TCustomZVItemInfo*, int, int, bool) {
      QImage image(2, 2, QImage::Format_RGB32);
      image.fill(Qt::white);
      auto png = std::make_unique<TZVPngImage>();
      png->SetImage(image);
      return std::unique_ptr<TZVGraphic>(std::move(png));
    };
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
