// Rich text from a model document, paginated onto the engine's pages.
#include <gtest/gtest.h>

#include "generation/pdf_rich_text.h"
#include "tests/pdf/recording_engine.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::pdf {
namespace {

TEST(PdfRichTextTest, ALongDocumentTakesAsManyPagesAsItNeeds) {
  vlx::testing::PinnedFonts();
  vlx::generation::TVlxPdfRichText rich;
  for (int i = 1; i <= 60; ++i) rich.Document().AddNL(QStringLiteral("Line %1 of the rich text.").arg(i), 0, 0);
  testing::TRecordingEngine engine;
  engine.SetMeasurementUnit(TpwUnitType::muPixels);
  engine.SetReferencePoint(TpwReferencePoint::rpPage);
  engine.BeginDoc();
  engine.DrawRichText(rich, 50, 50, 400, 250, 0, -1, 0xFFFFFF);
  const int pages = engine.PageCount();
  engine.EndDoc();
  EXPECT_GT(pages, 2);
  QStringList lines = engine.Log.filter(QStringLiteral("text "));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.first().contains(QStringLiteral("Line"))) << lines.first().toStdString();
  // Every line of the document arrives once (a line may come in runs).
  const QString all = lines.join(QLatin1Char('\n'));
  for (int i = 1; i <= 60; ++i)
    EXPECT_TRUE(all.contains(QStringLiteral("Line %1 ").arg(i)) || all.contains(QStringLiteral("%1 of").arg(i))) << i;
}

TEST(PdfRichTextTest, ExportNamesTheUnreadableRtf) {
  vlx::generation::RegisterPdfRichText();
  testing::TRecordingEngine engine;
  engine.BeginDoc();
  try {
    engine.ExportRichText(QByteArray("{\\rtf1 Hello"), 0, 0, 5, 5, 0, -1, 0xFFFFFF);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidRichText& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Rich text cannot be exported to PDF: the RTF could not be read "
                                          "(rtf_ec_UnmatchedBrace)"));
  }
  engine.EndDoc();
  SetRichTextLoader(nullptr);
}

}  // namespace
}  // namespace vlx::pdf
