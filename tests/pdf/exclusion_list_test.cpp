// The PDF build's font exclusion list as the build's settings give it.
#include <gtest/gtest.h>

#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "generation/generator_pdf.h"
#include "tests/data/func/fixture.h"

namespace vlx::generation {
namespace {

class PdfExclusionListTest : public vlx::data::test::TFuncTest {
 protected:
  vlx::data::test::TTestTable Meta{QStringLiteral("buildsmeta")};
  vlx::data::TVlxBuildsMeta MetaObject{vlx::data::RunDataSession(), Meta.Clone.get()};
};

// No setting: the default list; a setting, even an empty one, is the list itself.
TEST_F(PdfExclusionListTest, AnEmptySettingExcludesNothing) {
  const QStringList defaults = {QStringLiteral("Arial"), QStringLiteral("Courier"), QStringLiteral("Courier New"),
                                QStringLiteral("Times New Roman")};
  EXPECT_EQ(TVlxGeneratorPdf::GetDefaultFontExclusionList(), defaults);
  const struct {
    bool Stored;
    QStringList List;  // as the build settings store it
  } cases[] = {
      {false, defaults},
      {true, {}},
      {true, {QStringLiteral("DejaVu Sans")}},
      {true, {QStringLiteral("Courier"), QStringLiteral("Noto Sans Mono")}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString build = QStringLiteral("B%1").arg(n++);
    if (c.Stored) MetaObject.SetItemMetaListValue(build, QStringLiteral("PdfFontEmbedExclude"), &c.List);
    EXPECT_EQ(TVlxGeneratorPdf::FontEmbedExclusionList(&MetaObject, build), c.List) << n;
  }
  // Typed by hand: names with spaces between quotes.
  MetaObject.SetItemMetaStringValue(QStringLiteral("T"), QStringLiteral("PdfFontEmbedExclude"),
                                    QStringLiteral("Courier|\"DejaVu Sans\""));
  EXPECT_EQ(TVlxGeneratorPdf::FontEmbedExclusionList(&MetaObject, QStringLiteral("T")),
            QStringList({QStringLiteral("Courier"), QStringLiteral("DejaVu Sans")}));
  EXPECT_EQ(TVlxGeneratorPdf::FontEmbedExclusionList(nullptr, QStringLiteral("B1")), defaults);
}

}  // namespace
}  // namespace vlx::generation
