// The options matrix: fixture documents (three built here and every document of the ZVF corpus) written as the editor's
// body export (0x5124) under each combination of markers as text, no rule for style 0 and XHTML, and as whole documents
// with and without CSS, each against its golden in matrix/; every output then goes through check_html.py (balanced
// elements, XHTML syntax, html5lib on fragments, xmllint on documents).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "document/formats/html/htmlwriter.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "tests/document/formats/zvf/zvfcorpus.h"
#include "tests/document/golden/golden.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

// Writes documents to HTML in memory and holds the result against stored files and an external
// checker. A fixture is a name with a builder function, not a finished document, because Render
// needs a newly built one for each option set. The bytes it returns are compared with their
// goldens and also copied to a temporary directory, whose file names are gathered so that one
// checker run at the end covers the lot. A golden that differs does not stop the loop, so the
// checker still sees that output.
constexpr unsigned MatrixBit(TZVSaveOption o) { return SaveOptionBit(o); }

// Style must stay before Data: members are initialised in declaration order and Data is given the
// address of Style. Destruction runs the other way, so Data goes first.
struct Fixture {
  TZVStyle Style;
  TZVRootData Data{&Style};
};

void Text(Fixture& f) {
  TParaInfo& heading = f.Style.ParaStyles().Add();
  heading.SetOutlineLevel(1);
  // Count() - 1 right after Add() is the number of the style just added, however many styles a new
  // sheet starts with.
  const int h = f.Style.ParaStyles().Count() - 1;
  TFontInfo& link = f.Style.TextStyles().Add();
  link.SetJump(true);
  link.SetColor(clBlue);
  const int l = f.Style.TextStyles().Count() - 1;
  TFontInfo& symbol = f.Style.TextStyles().Add();
  symbol.SetFontName(QStringLiteral("Symbol"));
  const int s = f.Style.TextStyles().Count() - 1;
  TZVDataRootEvents& ev = *f.Data.RootEvents();
  // The target is taken from the item's Tag, set by the last argument of the link's AddNL below,
  // so its space and # reach the writer as part of a target. The extras are a ready attribute,
  // quotes included.
  ev.OnWriteHyperlink = [](int, TCustomZVData& aData, int aItemNo, TZVSaveFormat, QString& aTarget, QString& aExtras) {
    aTarget = aData.GetItem(aItemNo)->Tag;
    aExtras = QStringLiteral("target=\"_blank\"");
  };
  f.Data.AddNL(QStringLiteral("Title & more"), 0, h);
  f.Data.AddNamedCheckpoint(QStringLiteral("first \"one\""));
  f.Data.AddNL(QStringLiteral("Plain  text <with> markup, "), 0, 0);
  f.Data.AddNL(QStringLiteral("bold"), 1, -1);
  f.Data.AddNL(QStringLiteral(" and "), 0, -1);
  f.Data.AddNL(QStringLiteral("a link"), l, -1, QStringLiteral("page two.html#a b"));
  // ItemCount() - 1 is the link, so this has to follow its AddNL directly.
  f.Data.GetItem(f.Data.ItemCount() - 1)->Hint = QStringLiteral("goes \"there\"");
  // Symbol fonts keep their characters in the private use area from U+F000, so these are
  // characters 0x61 and 0x62 of the font.
  f.Data.AddNL(QString(QChar(0xF061)) + QChar(0xF062), s, -1);
  f.Data.AddNL(QStringLiteral("Centred"), 2, 1);
  f.Data.AddNL(QString(), 0, 0);
  // Nothing is added after this checkpoint, so the writer meets one with no item behind it.
  f.Data.AddCheckpointTag(QStringLiteral("pending"));
}

void Lists(Fixture& f) {
  // Clearing first makes the two styles added below numbers 0 and 1, which the pairs in lists rely
  // on.
  f.Style.ListStyles().Clear();
  TZVListInfo& bullets = f.Style.ListStyles().Add();
  bullets.AddLevel().LeftIndent = 24;
  TZVListLevel& inner = bullets.AddLevel();
  inner.ListType = TZVListType::zvlstDecimal;
  inner.FormatString = QStringLiteral("%1:s.");
  inner.LeftIndent = 48;
  TZVListInfo& numbers = f.Style.ListStyles().Add();
  TZVListLevel& roman = numbers.AddLevel();
  roman.ListType = TZVListType::zvlstUpperRoman;
  roman.FormatString = QStringLiteral("%0:s)");
  const char* texts[] = {"apple", "pear", "inner one", "inner two", "plum", "first", "second"};
  for (const char* t : texts) f.Data.AddNL(QString::fromLatin1(t), 0, 0);
  f.Data.AddNL(QStringLiteral("after the lists"), 0, 0);
  // List and level for items 0 to 6; item 7 gets no marker and so follows the lists as a plain
  // paragraph.
  const int lists[][2] = {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 0}};
  // Going from the last item to the first keeps the numbers of the items still to be marked valid,
  // even where a marker takes a place of its own among the items.
  for (int i = 6; i >= 0; --i) f.Data.SetListMarkerInfo(i, lists[i][0], lists[i][1], 1, 0, false);
}

std::unique_ptr<TZVGraphic> Png() {
  auto g = std::make_unique<TZVPngImage>();
  QImage img(4, 3, QImage::Format_RGB32);
  // A QImage made from a size starts with uninitialised pixels, so the fill is what makes the
  // picture the same in each run.
  img.fill(Qt::darkGreen);
  g->SetImage(img);
  return g;
}

void Objects(Fixture& f) {
  f.Data.AddNL(QStringLiteral("Before the rule"), 0, 0);
  f.Data.AddBreakEx(2, TZVBreakStyle::zvbsLine, clRed);
  f.Data.AddNL(QStringLiteral("a"), 0, 0);
  f.Data.AddTab(0, -1);
  f.Data.AddNL(QStringLiteral("b"), 0, -1);
  f.Data.AddPicture(QStringLiteral("logo"), Png(), -1, TZVVAlign::zvvaBaseline);
  auto table = std::make_unique<TZVTableItemInfo>(2, 2, &f.Data);
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 2; ++col) {
      // Emptied first so that the cell holds just the text added next, whatever a new cell starts
      // with.
      table->Cells(r, col)->Clear();
      table->Cells(r, col)->AddNL(QStringLiteral("cell %1.%2").arg(r).arg(col), 0, 0);
    }
  f.Data.AddItem(QString(), std::move(table));
  auto note = std::make_unique<TZVFootnoteItemInfo>(&f.Data, 0, 1, false);
  // The plain pointer is taken before the move, which leaves note empty; the text is then added to
  // the footnote inside the document.
  TZVFootnoteItemInfo* footnote = note.get();
  f.Data.AddItem(QString(), std::move(note));
  footnote->Document().AddNL(QStringLiteral("The note's text."), 0, 0);
}

// Name serves both as the golden's name under matrix/ and as the file name in the temporary
// directory, so it has to be unique over all fixtures, as in "lists.body-markers.html".
struct TOutput {
  QString Name;
  QByteArray Html;
};

std::vector<TOutput> Render(const QString& aFixture, const std::function<void(Fixture&)>& aBuild,
                            const QString& aPictures) {
  std::vector<TOutput> outputs;
  const auto save = [&](const QString& aName, unsigned aOptions, bool aCSS) {
    Fixture f;
    aBuild(f);
    vlx::rtl::TBytesStream out;
    // The counter and the current colour start over here, so neither carries anything over from
    // the output before.
    int counter = 0;
    TColor current = clNone;
    const bool ok =
        aCSS ? SaveHTMLToStreamEx(f.Data, out, aPictures, QStringLiteral("The <title>"), QStringLiteral("img"), {}, {},
                                  {}, aOptions, clNone, current, counter, 5, 5, 5, 5, nullptr, nullptr, nullptr)
             : SaveHTMLToStream(f.Data, out, aPictures, QStringLiteral("The <title>"), QStringLiteral("img"), aOptions,
                                clNone, counter, 5, 5, 5, 5, nullptr, nullptr);
    // A failed save is reported but its output is still kept, so the number of outputs stays the
    // same.
    EXPECT_TRUE(ok) << aName.toStdString();
    outputs.push_back({aFixture + u'.' + aName + QStringLiteral(".html"), out.Bytes()});
  };
  // The three bits of combo switch the three options, and the name grows in step: combo 5 is
  // binary 101, which gives "body-markers-xhtml".
  for (int combo = 0; combo < 8; ++combo) {
    unsigned o = kHTMLBodyExportOptions;
    QString name = QStringLiteral("body");
    if (combo & 1) o |= MatrixBit(TZVSaveOption::zvsoMarkersAsText), name += QStringLiteral("-markers");
    if (combo & 2) o |= MatrixBit(TZVSaveOption::zvsoDefault0Style), name += QStringLiteral("-default0");
    if (combo & 4) o |= MatrixBit(TZVSaveOption::zvsoXHTML), name += QStringLiteral("-xhtml");
    save(name, o, true);
  }
  const unsigned xhtml = MatrixBit(TZVSaveOption::zvsoXHTML) | MatrixBit(TZVSaveOption::zvsoUTF8);
  save(QStringLiteral("full"), 0, true);
  save(QStringLiteral("full-xhtml"), xhtml, true);
  save(QStringLiteral("plain"), MatrixBit(TZVSaveOption::zvsoUTF8), false);
  save(QStringLiteral("plain-xhtml"), xhtml, false);
  return outputs;
}

TEST(HtmlMatrix, OutputsMatchTheirGoldensAndPassTheCheckers) {
  QTemporaryDir pictures, written;
  std::vector<std::pair<QString, std::function<void(Fixture&)>>> fixtures = {
      {QStringLiteral("text"), Text}, {QStringLiteral("lists"), Lists}, {QStringLiteral("objects"), Objects}};
  // Every text-form document of the ZVF corpus, read as the corpus reads it.
  for (const auto& c : vlx::testing::GoldenCases(QStringLiteral("zvf"), QStringLiteral("zvf"))) {
    const QByteArray bytes = vlx::testing::ReadGoldenFile(c.Input);
    // The bytes are captured by value because the builder runs later, once for each option set,
    // when this pass of the loop is over.
    fixtures.emplace_back(QStringLiteral("zvf-") + c.Name, [bytes](Fixture& f) {
      vlx::testing::SetUpCorpusDocument(f.Style, f.Data, false);
      vlx::rtl::TBytesStream in(bytes);
      TColor color = clNone;
      vlx::rtl::TReadWarnings warnings;
      // A failed ASSERT leaves just this lambda, so Render goes on and saves whatever was read.
      ASSERT_TRUE(LoadZVFFromStream(f.Data, in, color, nullptr, nullptr, warnings));
    });
  }
  // Three fixtures are built above, so at least seven must come from the corpus; a corpus that is
  // not found fails here and does not pass unnoticed.
  ASSERT_GE(fixtures.size(), 10u);
  QStringList files;
  for (const auto& [name, build] : fixtures) {
    for (const TOutput& o : Render(name, build, pictures.path())) {
      EXPECT_TRUE(
          vlx::testing::MatchesGolden(vlx::testing::GoldenPath(QStringLiteral("html"), "matrix/" + o.Name), o.Html));
      // The file is closed when it goes out of scope at the end of this pass, so its content is on
      // disk before the checker starts.
      QFile file(written.filePath(o.Name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(o.Html);
      files << file.fileName();
    }
  }
  QProcess checker;
  checker.setProgram(QStringLiteral("python3"));
  checker.setArguments(QStringList{vlx::testing::GoldenRoot() + QStringLiteral("/html/check_html.py")} + files);
  checker.setProcessChannelMode(QProcess::MergedChannels);
  checker.start();
  // Waits up to two minutes; the result is also false when python3 cannot be started.
  ASSERT_TRUE(checker.waitForFinished(120000));
  const QString report = QString::fromUtf8(checker.readAll());
  EXPECT_EQ(checker.exitCode(), 0) << report.toStdString();
  vlx::model::SetZVEnvironment(nullptr);
}

}  // namespace
