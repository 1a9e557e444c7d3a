// A page made of the editor's HTML body and its style sheet, over documents of the ZVF corpus with
// pictures, lists, tables and notes, opened in headless Chromium: every picture loads and every
// list item shows a marker. Skips without chromium-headless-shell. With VLX_HTML_LOOK_DIR set, the
// pages and their screenshots stay in that folder to be looked at.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/zvf/zvfreader.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "tests/document/formats/zvf/zvfcorpus.h"
#include "tests/document/golden/golden.h"
#include "tests/support/programs.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

// After loading, the title tells what the browser made of the page.
const char kProbe[] =
    "<script>window.onload = function () {"
    " var img = document.images, ok = 0, li = document.getElementsByTagName('li'), marked = 0;"
    " for (var i = 0; i < img.length; i++) if (img[i].complete && img[i].naturalWidth > 0) ok++;"
    " for (var j = 0; j < li.length; j++) if (getComputedStyle(li[j]).listStyleType != 'none') marked++;"
    " document.title = 'images ' + ok + '/' + img.length + ' items ' + marked + '/' + li.length; };</script>";

// Blocks until the browser exits, for at most 120000 ms, and returns what it wrote to standard
// output. A timeout is recorded as a failure but does not stop the caller, whose title match then
// decides whether to go on.
QString RunChromium(const QString& aProgram, const QStringList& aArgs) {
  QProcess process;
  process.start(aProgram, QStringList{QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu")} + aArgs);
  EXPECT_TRUE(process.waitForFinished(120000));
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(HtmlInChromium, PicturesAndListMarkersShow) {
  VLX_REQUIRE_PROGRAM(chromium, "chromium-headless-shell", "chromium-headless-shell");
  // Has to live until the end of the test: its folder is deleted on destruction, and the browser
  // reads pages from it.
  QTemporaryDir temp;
  const QString keep = qEnvironmentVariable("VLX_HTML_LOOK_DIR");
  const QString folder = keep.isEmpty() ? temp.path() : keep;
  QDir().mkpath(folder);
  TZVStyle style;
  TZVRootData data(&style);
  vlx::testing::SetUpCorpusDocument(style, data, false);
  // Each file is inserted at the current item count, that is, at the end, so one document collects
  // all four in this order.
  for (const char* name : {"all-kinds", "lists", "tables", "notes"}) {
    vlx::rtl::TBytesStream in(vlx::testing::ReadGoldenFile(
        vlx::testing::GoldenPath(QStringLiteral("zvf"), QString::fromLatin1(name) + QStringLiteral(".zvf"))));
    TColor color = clNone;
    vlx::rtl::TReadWarnings warnings;
    ASSERT_TRUE(InsertZVFFromStream(data, in, data.ItemCount(), color, nullptr, nullptr, false, warnings)) << name;
  }
  // The sheet is written once, after all insertions, and embedded in both pages.
  vlx::rtl::TBytesStream sheet;
  SaveCSSToStream(style, sheet, TZVSaveCSSOptions{TZVSaveCSSOption::zvcssUTF8});
  // The same document is exported twice; the second look differs only by the added option bit.
  const std::pair<const char*, unsigned> looks[] = {
      {"body", kHTMLBodyExportOptions},
      {"body-markers", kHTMLBodyExportOptions | SaveOptionBit(TZVSaveOption::zvsoMarkersAsText)}};
  for (const auto& [name, options] : looks) {
    SCOPED_TRACE(name);
    vlx::rtl::TBytesStream body;
    // Colour and picture counter start afresh for each page. Both pages share one folder, so the
    // name passed with a hyphen differs between them.
    TColor current = clNone;
    int imgSaveNo = 0;
    ASSERT_TRUE(SaveHTMLToStreamEx(data, body, folder, {}, QString::fromLatin1(name) + u'-', {}, {}, {}, options,
                                   clNone, current, imgSaveNo, 0, 0, 0, 0, nullptr, nullptr, nullptr));
    const QString page = folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The title starts as a plain hyphen. If the probe script does not run, it stays so and the
    // match below fails instead of passing unnoticed.
    file.write("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>-</title><style>\r\n" + sheet.Bytes() +
               "</style>" + kProbe + "</head><body>\r\n" + body.Bytes() + "</body></html>\r\n");
    // Closing flushes the buffered text to disk before another process opens the page.
    file.close();
    const QString url = QStringLiteral("file://") + page;
    // The dump shows the document as scripts left it, so it contains the title set by the load
    // handler.
    const QString dom = RunChromium(chromium, {QStringLiteral("--dump-dom"), url});
    // Groups are loaded pictures, all pictures, marked items and all items. A title of "images 5/6
    // items 9/9" would fail the picture check and pass the item check.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<title>images (\\d+)/(\\d+) items (\\d+)/(\\d+)</title>")).match(dom);
    ASSERT_TRUE(m.hasMatch()) << dom.left(400).toStdString();
    // Without this, a page that lost all its pictures would pass the next check as 0/0. Items have
    // no such guard, so a page without li elements passes.
    EXPECT_GT(m.captured(2).toInt(), 0);
    EXPECT_EQ(m.captured(1), m.captured(2)) << "pictures that did not load";
    EXPECT_EQ(m.captured(3), m.captured(4)) << "list items without a marker";
    // A second browser run takes the screenshot, and only when the folder is kept; in the
    // temporary folder it would be deleted unseen.
    if (!keep.isEmpty())
      RunChromium(chromium,
                  {QStringLiteral("--screenshot=") + folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"),
                   QStringLiteral("--window-size=900,2400"), url});
  }
}

}  // namespace
