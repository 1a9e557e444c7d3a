// The default word and pdf templates: their template.info and ZVF parts, as committed and as
// installed beside the program. VLX_UPDATE_GOLDENS=1 writes the parts from the documents below.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "editing/items/vlx_zvitems.h"
#include "generation/report_template.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::generation {
namespace {

using vlx::model::TZVRootData;
using vlx::model::TZVStyle;

// Variable puts these ids in an item's Tag, so they end up in the bytes of the stored parts.
// Changing one makes the comparisons with the committed files fail until the parts are written
// again.
constexpr const char* kProjectTitle = "B9235B49A5C64DEEAD6502F78F73EC3D";
constexpr const char* kPageNumber = "F8E10321CC6B4D6D981EB13776E2AA16";
constexpr const char* kPageCount = "0A564A207AD24A2C8FA189CD7D5094E5";

struct TRegistered {
  TRegistered() {
    editing::RegisterVlxItemClasses();
    editing::RegisterVlxItemWriters();
  }
};

// A document with one centred paragraph of text style aSize (Arial, bold when asked).
struct TPart {
  TPart(int aSize, bool aBold) : Data(&Style) {
    // A function-local static, so the item classes and their writers are registered once, by the
    // first part built, and before any item is made or saved.
    static const TRegistered registered;
    vlx::model::TFontInfo& text = Style.TextStyles().Add();
    text.SetFontName(QStringLiteral("Arial"));
    text.SetSize(aSize);
    if (aBold) text.SetStyle({vlx::model::TFontStyle::fsBold});
    TextNo = text.Index();
    vlx::model::TParaInfo& para = Style.ParaStyles().Add();
    para.SetAlignment(vlx::model::TZVAlignment::zvaCenter);
    ParaNo = para.Index();
  }
  void Variable(const char* anId, bool aNewPara) {
    auto item = std::make_unique<editing::TVlxZVItemLibVariable>(&Data, QString(), TextNo);
    item->Tag = QLatin1String(anId);
    // Only an item that opens a paragraph carries the paragraph style number. With -1 it goes on
    // in the paragraph of the item before it, which is how Footer keeps its pieces on one line.
    item->ParaNo = aNewPara ? ParaNo : -1;
    Data.AddItem(QString(), std::move(item));
  }
  QByteArray TextForm() {
    // The text form with its style sheet, readable in review.
    vlx::model::TZVFOptions& options = Data.RootProperties()->ZVFOptions;
    options.Exclude(vlx::model::TZVFOption::zvfoSaveBinary);
    // The styles have to travel inside the part: the read-back at the end of the test starts from
    // an empty TZVStyle and still expects the alignment and the text size.
    options.Include(vlx::model::TZVFOption::zvfoSaveTextStyles).Include(vlx::model::TZVFOption::zvfoSaveParaStyles);
    rtl::TBytesStream out;
    // EXPECT_TRUE rather than ASSERT_TRUE, because the ASSERT macros return without a value and
    // this method returns one.
    EXPECT_TRUE(formats::SaveZVFToStream(Data, out, false, vlx::model::clNone, nullptr, nullptr, true));
    return out.Bytes();
  }
  // Declared before Data, which is constructed with a pointer to it. Members are built in this
  // order and destroyed in reverse, so Style outlives Data.
  TZVStyle Style;
  TZVRootData Data;
  int TextNo = 0, ParaNo = 0;
};

QByteArray Cover() {
  TPart part(28, true);
  part.Variable(kProjectTitle, true);
  return part.TextForm();
}

// Four items in a single paragraph. On page 3 of 12 they are meant to read "Page 3 of 12"; the
// spaces around the numbers belong to the plain text pieces.
QByteArray Footer() {
  TPart part(9, false);
  part.Data.AddNL(QStringLiteral("Page "), part.TextNo, part.ParaNo);
  part.Variable(kPageNumber, false);
  part.Data.AddNL(QStringLiteral(" of "), part.TextNo, -1);
  part.Variable(kPageCount, false);
  return part.TextForm();
}

// A file that can't be opened gives an empty array, which never equals the bytes of Cover or
// Footer, so a missing part fails the comparison.
QByteArray ReadAll(const QString& aPath) {
  QFile f(aPath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parts that hold no content. An update run writes them with zero length, and the default
// header is among them, so its loaded ZVF must be empty.
const char* const kEmptyParts[] = {"header-default.vxc", "header-even.vxc", "header-first.vxc", "footer-even.vxc",
                                   "footer-first.vxc"};

// The parameter is the template's folder name, "word" or "pdf". Both kinds must meet the same
// expectations, down to identical cover and footer bytes.
class DefaultReportTemplate : public ::testing::TestWithParam<const char*> {
 protected:
  QString Source() const { return QStringLiteral(VLX_TEMPLATES_SOURCE_DIR "/") + GetParam() + "/default/"; }
  QString Installed() const { return QStringLiteral(VLX_TEMPLATES_BIN_DIR "/") + GetParam() + "/default/"; }
};

TEST_P(DefaultReportTemplate, PartsAsCommittedAndInstalled) {
  // Only the source folder is written. Nothing here renews the installed copy, which the loop
  // below checks as well, and template.info is not generated either.
  if (qEnvironmentVariableIntValue("VLX_UPDATE_GOLDENS") == 1) {
    for (const auto& [name, bytes] : {std::pair{"cover.vxc", Cover()}, std::pair{"footer-default.vxc", Footer()}}) {
      // The file closes at the end of each pass, so the bytes are on disk before the comparisons
      // below read them.
      QFile f(Source() + QLatin1String(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
    for (const char* name : kEmptyParts) {
      QFile f(Source() + QLatin1String(name));
      // Opening for writing creates the file or cuts it to zero length, so no write is needed.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  EXPECT_EQ(ReadAll(Source() + QStringLiteral("cover.vxc")), Cover());
  EXPECT_EQ(ReadAll(Source() + QStringLiteral("footer-default.vxc")), Footer());
  for (const QString& folder : {Source(), Installed()}) {
    SCOPED_TRACE(folder.toStdString());
    TVlxReportTemplate t;
    t.LoadFromIniFile(folder + QStringLiteral("template.info"));
    const TVlxReportTemplatePageInfo& page = t.PageInfo;
    EXPECT_EQ(page.PaperSize(), QStringLiteral("A4"));
    EXPECT_FALSE(page.Landscape());
    // A4 is 793.6992 wide; less margins of 80 on both sides that leaves 633.6992, rounded to 634.
    // The header's right edge below is then 80 + 634 = 714.
    EXPECT_EQ(page.CalculatedDocWidthRounded(), 634);
    EXPECT_EQ(page.CalculatedHeaderRectRounded(), (TVlxIntRect{80, 40, 714, 80}));
    EXPECT_EQ(page.FooterFromBottom(), 40);
    // Index 0 is the top level, the only one that starts a new page. Contents entries step in by
    // 20 a level, from 0 to 160.
    for (int i = 0; i < 9; ++i) {
      const TVlxReportTemplateFontInfo& level = t.FontForLevels[i];
      EXPECT_TRUE(level.Bold) << i;
      EXPECT_EQ(level.PageBreakBefore, i == 0) << i;
      if (i > 0) EXPECT_LE(level.Size, t.FontForLevels[i - 1].Size) << i;
      const TVlxReportTemplateFontInfo& toc = t.FontForTocLevels[i];
      EXPECT_EQ(toc.LeaderChar, QStringLiteral(".")) << i;
      EXPECT_EQ(toc.IndentLeft, 20 * i) << i;
      EXPECT_TRUE(toc.ShowPageNumber) << i;
    }
    // The loop lets neighbouring levels share a size; this rules out all nine being equal.
    EXPECT_GT(t.FontForLevels[0].Size, t.FontForLevels[8].Size);
    EXPECT_TRUE(t.HeadersInfo.FirstPageSameAsDefault && t.HeadersInfo.EvenPagesSameAsDefault);
    EXPECT_TRUE(t.FootersInfo.FirstPageSameAsDefault && t.FootersInfo.EvenPagesSameAsDefault);
    EXPECT_TRUE(t.HeadersInfo.DefaultZVF.isEmpty());
    EXPECT_EQ(t.Cover.CoverZVF, Cover());
    EXPECT_EQ(t.FootersInfo.DefaultZVF, Footer());
    for (const char* name : kEmptyParts) EXPECT_EQ(QFileInfo(folder + QLatin1String(name)).size(), 0) << name;

    // The cover reads back: the title variable, large, in a centred paragraph.
    TZVStyle style;
    TZVRootData doc(&style);
    rtl::TBytesStream cover(t.Cover.CoverZVF);
    vlx::model::TColor color = vlx::model::clNone;
    vlx::rtl::TReadWarnings warnings;
    ASSERT_TRUE(formats::LoadZVFFromStream(doc, cover, color, nullptr, nullptr, warnings));
    // Fatal on failure, since the lines below take item 0 without asking again.
    ASSERT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(doc.GetItem(0)->StyleNo, editing::vlxsLibVariable);
    EXPECT_EQ(doc.GetItem(0)->Tag, QLatin1String(kProjectTitle));
    EXPECT_EQ(style.ParaStyles()[doc.GetItem(0)->ParaNo].Alignment(), vlx::model::TZVAlignment::zvaCenter);
    auto* label = dynamic_cast<editing::TVlxZVItemLibVariable*>(doc.GetItem(0));
    ASSERT_TRUE(label);
    // StyleNo holds the item's kind here, so the text style has to come from TextStyleNo, hence
    // the cast.
    EXPECT_EQ(style.TextStyles()[label->TextStyleNo()].Size(), 28);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DefaultReportTemplate, ::testing::Values("word", "pdf"));

}  // namespace
}  // namespace vlx::generation
