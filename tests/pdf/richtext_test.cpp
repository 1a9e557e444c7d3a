// Rich text from a model document, paginated onto the engine's pages.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "generation/pdf_rich_text.h"
#include "tests/pdf/recording_engine.h"
#include "tests/support/pinned_fonts.h"
#include "tests/support/programs.h"
#include "tests/support/run_program.h"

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

// Words of pdftotext's bounding-box output: text, left, top and right in points.
struct TWordBox {
  QString Text;
  double Left = 0, Top = 0, Right = 0;
};
std::vector<TWordBox> WordBoxes(const QString& anOutput) {
  std::vector<TWordBox> words;
  const QRegularExpression word(
      QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
  for (auto it = word.globalMatch(anOutput); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    words.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
  }
  return words;
}

// A right-to-left paragraph of Arabic (lam-alef ligatures included) and a code sample that keeps
// its spaces and does not wrap, written by the PDF engine with the default exclusion list and
// read back by the poppler tools: every font embedded, the sentence extracted exactly, the
// Arabic line ending at the box's right edge, the code on one line with its spaces.
TEST(PdfRichTextTest, RightToLeftAndCodeSampleThroughThePdfTools) {
  VLX_REQUIRE_PROGRAM(pdftotext, "pdftotext", "poppler-utils");
  VLX_REQUIRE_PROGRAM(pdffonts, "pdffonts", "poppler-utils");
  VLX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm", "poppler-utils");
  vlx::testing::PinnedFonts();
  TpwCustomDocumentEngine::SetScreenPPIForTests(96);
  const QString sentence = QString::fromUtf8("لا إله إلا الله وهذا اختبار للغة العربية بلا أخطاء.");
  const QString code = QStringLiteral("    return   0;   // the line is longer than its box: set smaller, not wrapped");

  vlx::generation::TVlxPdfRichText rich;
  vlx::model::TZVStyle& style = *rich.Document().GetZVStyle();
  vlx::model::TFontInfos& fonts = style.TextStyles();
  const int arial = fonts.Count();
  fonts.AddFont(QStringLiteral("Arial"), 14, 0, vlx::model::clNone, {});
  const int courier = fonts.Count();
  fonts.AddFont(QStringLiteral("Courier New"), 10, 0, vlx::model::clNone, {});
  vlx::model::TParaInfos& paras = style.ParaStyles();
  const int rtl = paras.Count();
  paras.Add().SetBiDiMode(vlx::model::TZVBiDiMode::zvbdRightToLeft);
  const int pre = paras.Count();
  vlx::model::TZVParaOptions noWrap;
  noWrap.Include(vlx::model::TZVParaOption::zvpaoNoWrap);
  paras.Add().SetOptions(noWrap);
  for (int i = 0; i < 3; ++i) rich.Document().AddNL(sentence, arial, rtl);
  rich.Document().AddNL(code, courier, pre);

  QTemporaryDir dir;
  TpwPDFEngine engine;
  engine.Preferences().SetShowSetupDialog(false);
  engine.SetMeasurementUnit(TpwUnitType::muPixels);
  engine.PDFPreferences().EmbedTrueTypeFonts = TpwTTFontEmbedding::etfSubset;
  engine.FontEmbedExcludeList = {QStringLiteral("Arial"), QStringLiteral("Courier"), QStringLiteral("Courier New"),
                                 QStringLiteral("Times New Roman")};
  engine.SetFileName(dir.filePath(QStringLiteral("rtl")));
  engine.BeginDoc();
  // The box: 96 to 576 pixels, 72 to 432 points.
  engine.DrawRichText(rich, 96, 96, 576, 900, 0, -1, 0xFFFFFF);
  engine.EndDoc();
  const QString pdf = dir.filePath(QStringLiteral("rtl.pdf"));
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  auto run = [&](const QString& aTool, const QStringList& anArguments) {
    const TProgramRun r = RunProgramIn(aTool, anArguments, dir.path(), env, 60);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    return r.output;
  };

  const QString table = run(pdffonts, {pdf});
  for (const QString& row : table.split(QLatin1Char('\n')).mid(2)) {
    if (row.trimmed().isEmpty()) continue;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+ .* yes +yes ")).match(row).hasMatch())
        << row.toStdString();
  }
  EXPECT_FALSE(table.contains(QStringLiteral("Arial")) || table.contains(QStringLiteral("Courier")))
      << table.toStdString();
  const QString rendered = run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), pdf, dir.filePath("page")});
  EXPECT_FALSE(rendered.contains(QStringLiteral("non-embedded"))) << rendered.toStdString();

  // A page mostly right to left reads in logical order: the sentence comes out as it was written
  // (pdftotext marks the direction of each run with embedding controls, U+202A to U+202C).
  QString text = run(pdftotext, {pdf, QStringLiteral("-")});
  text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
  const QStringList lines = text.split(QLatin1Char('\n'));
  EXPECT_EQ(lines.count(sentence), 3) << lines.join(QLatin1Char('\n')).toStdString();

  const std::vector<TWordBox> words = WordBoxes(run(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
  ASSERT_FALSE(words.empty());
  // The Arabic lines end at the box's right edge; their logical first word is the rightmost.
  double right = 0, left = 1e9;
  for (const TWordBox& w : words)
    if (w.Text.at(0).direction() == QChar::DirAL) {
      right = std::max(right, w.Right);
      left = std::min(left, w.Left);
    }
  EXPECT_NEAR(right, 432, 1.5);
  EXPECT_GT(left, 150);
  // The code: one line at the box's left edge, words where a fixed pitch puts them after the
  // spaces, the whole line inside the box (set smaller) and none of it wrapped onto a line of
  // its own.
  const TWordBox* ret = nullptr;
  for (const TWordBox& w : words)
    if (w.Text == QLatin1String("return")) ret = &w;
  ASSERT_TRUE(ret);
  const double pitch = (ret->Right - ret->Left) / 6;
  EXPECT_NEAR(ret->Left, 72 + 4 * pitch, 0.5);
  for (const TWordBox& w : words) {
    if (w.Top <= ret->Top - 2) continue;
    EXPECT_NEAR(w.Top, ret->Top, 0.5) << w.Text.toStdString() << " wrapped";
    if (w.Text == QLatin1String("0;")) EXPECT_NEAR(w.Left, ret->Left + 9 * pitch, 0.5);
    if (w.Text == QLatin1String("//")) EXPECT_NEAR(w.Left, ret->Left + 14 * pitch, 0.5);
    EXPECT_LE(w.Right, 432.5) << w.Text.toStdString() << " past the box";
  }
  EXPECT_TRUE(
      std::any_of(words.begin(), words.end(), [](const TWordBox& w) { return w.Text == QLatin1String("wrapped"); }));
}

}  // namespace
}  // namespace vlx::pdf
