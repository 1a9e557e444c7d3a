// The editor's HTML body as the e-book generator asks for it (XHTML), over documents of the ZVF
// corpus with pictures, lists, tables and notes, code and a right-to-left paragraph, put into the pages of an EPUB 3 book with the style
// sheet and checked by epubcheck: no error and no warning about the markup (the corpus's links
// point into a site that is not in the book, so missing targets are left to the generators' tests).
// Skips without epubcheck. With VLX_HTML_LOOK_DIR set, the pages and the book stay in that folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/model/zvparastyles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "tests/document/formats/zvf/zvfcorpus.h"
#include "tests/document/golden/golden.h"
#include "tests/support/programs.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

constexpr unsigned kEpubOptions = kHTMLBodyExportOptions | SaveOptionBit(TZVSaveOption::zvsoXHTML);

QByteArray EpubPage(const QByteArray& aBody) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
         "<title>Page</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n</head>\n<body>\n"
         "<div class=\"vlx-content\">\n" +
         aBody + "\n</div>\n</body>\n</html>\n";
}

TEST(HtmlInEpub, XhtmlBodiesPassEpubcheck) {
  VLX_REQUIRE_PROGRAM(epubcheck, "epubcheck", "epubcheck");
  VLX_REQUIRE_PROGRAM(java, "java", "default-jre-headless");
  QTemporaryDir temp;
  const QString keep = qEnvironmentVariable("VLX_HTML_LOOK_DIR");
  const QString root = keep.isEmpty() ? temp.path() : keep;
  const QString folder = root + QStringLiteral("/pages");
  QDir().mkpath(folder);
  TZVStyle style;
  TZVRootData data(&style);
  vlx::testing::SetUpCorpusDocument(style, data, false);
  for (const char* name : {"all-kinds", "lists", "tables", "notes", "text-runs"}) {
    vlx::rtl::TBytesStream in(vlx::testing::ReadGoldenFile(
        vlx::testing::GoldenPath(QStringLiteral("zvf"), QString::fromLatin1(name) + QStringLiteral(".zvf"))));
    TColor color = clNone;
    vlx::rtl::TReadWarnings warnings;
    ASSERT_TRUE(InsertZVFFromStream(data, in, data.ItemCount(), color, nullptr, nullptr, false, warnings)) << name;
  }
  // Code that does not wrap and a right-to-left paragraph.
  TParaInfo& code = style.ParaStyles().Add();
  code.SetOptions({TZVParaOption::zvpaoNoWrap});
  const int codeNo = style.ParaStyles().Count() - 1;
  TParaInfo& arabic = style.ParaStyles().Add();
  arabic.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  const int arabicNo = style.ParaStyles().Count() - 1;
  data.AddNL(QStringLiteral("    if (a  <  b)"), 0, codeNo);
  data.AddNL(QStringLiteral("        return;"), 0, -1);
  data.GetItem(data.ItemCount() - 1)->SetBR(true);
  data.AddNL(QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 abc"), 0, arabicNo);
  vlx::rtl::TBytesStream sheet;
  SaveCSSToStream(style, sheet, TZVSaveCSSOptions{TZVSaveCSSOption::zvcssUTF8, TZVSaveCSSOption::zvcssNoDirection});
  QFile css(folder + QStringLiteral("/style.css"));
  ASSERT_TRUE(css.open(QIODevice::WriteOnly));
  css.write(sheet.Bytes());
  css.close();
  const std::pair<const char*, unsigned> looks[] = {
      {"body", kEpubOptions}, {"body-markers", kEpubOptions | SaveOptionBit(TZVSaveOption::zvsoMarkersAsText)}};
  for (const auto& [name, options] : looks) {
    vlx::rtl::TBytesStream body;
    TColor current = clNone;
    int imgSaveNo = 0;
    ASSERT_TRUE(SaveHTMLToStreamEx(data, body, folder, {}, QString::fromLatin1(name) + u'-', {}, {}, {}, options,
                                   clNone, current, imgSaveNo, 0, 0, 0, 0, nullptr, nullptr, nullptr));
    QFile page(folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".xhtml"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(EpubPage(body.Bytes()));
  }
  QProcess check;
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start(QStringLiteral("python3"),
              {vlx::testing::GoldenRoot() + QStringLiteral("/html/epub_check.py"), folder,
               root + QStringLiteral("/book.epub")});
  ASSERT_TRUE(check.waitForFinished(300000));
  const QString out = QString::fromUtf8(check.readAll());
  ASSERT_TRUE(out.contains(QLatin1String("EPUBCheck completed")) || out.contains(QLatin1String("No errors")))
      << out.toStdString();
  QStringList findings;
  for (const QString& line : out.split(u'\n'))
    if ((line.startsWith(QLatin1String("ERROR")) || line.startsWith(QLatin1String("FATAL")) ||
         line.startsWith(QLatin1String("WARNING"))) &&
        !line.contains(QLatin1String("(RSC-007)")) && !line.contains(QLatin1String("(RSC-012)")))
      findings << line;
  EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

}  // namespace
