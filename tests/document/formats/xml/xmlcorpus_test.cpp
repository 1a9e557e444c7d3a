// Every document of the ZVF fixture corpus through the XML form: ZVF -> XML -> ZVF keeps the
// model's dump, and saving what an XML load gave writes the same bytes again.
#include <gtest/gtest.h>

#include <QFile>

#include "document/formats/xml/xmlcomponent.h"
#include "document/model/zvdump.h"
#include "tests/document/formats/zvf/zvfcorpus.h"
#include "tests/document/formats/zvf/zvfsupport.h"
#include "tests/document/golden/golden.h"

using namespace vlx::formats;
using namespace vlx::formats::xml;
using namespace vlx::model;

namespace {

// Image list 7 of the corpus with real pictures, so that bullets and hotspots carry them; the
// lists a load made answer tag 0.
class TPictureImages : public IZVImageList {
 public:
  int Tag() const override { return 7; }
  int Count() const override { return 3; }
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  QImage Image(int aIndex) const override {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor(60 * aIndex, 100, 200));
    return image;
  }
};

struct TCorpusDocument : vlx::testing::TZvfDocument {
  explicit TCorpusDocument() : TZvfDocument(false) {
    static TPictureImages images;
    vlx::testing::SetUpCorpusDocument(Style, Data, false);
    Data.RootEvents()->OnZVFImageListNeeded = [](int aTag) -> IZVImageList* {
      return aTag == 7 || aTag == 0 ? &images : nullptr;
    };
  }
  QString Dump() { return ModelDumpText(Style, &Data); }
  QByteArray SaveXml() {
    VUvazIrovXML xml;
    xml.ZediVeru = &Data;
    vlx::rtl::TBytesStream out;
    xml.SaveToStream(out);
    return out.Bytes();
  }
  void LoadXml(const QByteArray& aBytes) {
    VUvazIrovXML xml;
    xml.ZediVeru = &Data;
    vlx::rtl::TBytesStream in(aBytes);
    xml.LoadFromStream(in);
  }
};

// The dump without what the XML form does not carry: the list identifiers (made afresh by a load)
// and the image lists of bullets and hotspots (their pictures travel, the lists do not).
QString Comparable(const QString& aDump) {
  QStringList kept;
  for (const QString& line : aDump.split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1String("LstID")) || t.startsWith(QLatin1String("ImageList =")) ||
        t.startsWith(QLatin1String("ImageIndex =")) || t.startsWith(QLatin1String("HotImageIndex =")))
      continue;
    kept.append(line);
  }
  return kept.join(QLatin1Char('\n'));
}

QByteArray ReadFile(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(XmlCorpus, EveryZvfFixtureRoundTripsThroughXml) {
  const auto cases = vlx::testing::GoldenCases(QStringLiteral("zvf"), QStringLiteral("zvf"));
  ASSERT_GE(cases.size(), 6u);
  for (const auto& c : cases) {
    if (c.Input.endsWith(QLatin1String(".bin.zvf"))) continue;
    SCOPED_TRACE(c.Name.toStdString());
    TCorpusDocument zvf;
    ASSERT_TRUE(zvf.Load(ReadFile(c.Input)));
    // Program-defined kinds have no element of the form: they are left out.
    for (int i = zvf.Data.ItemCount() - 1; i >= 0; --i)
      if (zvf.Data.GetItem(i)->StyleNo < -300) zvf.Data.DeleteItems(i, 1);
    const QByteArray xml1 = zvf.SaveXml();

    TCorpusDocument fromXml;
    fromXml.LoadXml(xml1);
    EXPECT_EQ(Comparable(fromXml.Dump()).toStdString(), Comparable(zvf.Dump()).toStdString());
    const QByteArray xml2 = fromXml.SaveXml();
    EXPECT_EQ(xml2.toStdString(), xml1.toStdString());

    TCorpusDocument back;
    ASSERT_TRUE(back.Load(fromXml.Save()));
    EXPECT_EQ(Comparable(back.Dump()).toStdString(), Comparable(zvf.Dump()).toStdString());
  }
}
