// ePub builds of the fixture through the real vlx6 and the default template: the container as
// the format wants it, only the run's files packed, the cover, the clean-up, and epubcheck once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "packaging_support.h"
#include "tests/support/programs.h"

namespace vlx::generation::packaging {
namespace {

class EPubBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FixtureHome(&FFixture);
    // What lies in the output folder before the build must stay out of the book.
    WriteBytes(Out() + QStringLiteral("/stray.txt"), "not mine");
    WriteBytes(Out() + QStringLiteral("/old.epub"), "an older book");
    WriteBytes(Out() + QStringLiteral("/OEBPS/leftover.xhtml"), "<html/>");
    FBook = new TRun(BuildFixture(QStringLiteral("Book"), Out() + QStringLiteral("/guide.epub")));
    FPlain = new TRun(BuildFixture(QStringLiteral("Plain book"), Home() + QStringLiteral("/plain/plain.epub")));
  }
  static void TearDownTestSuite() {
    delete FBook;
    delete FPlain;
  }
  static QString Home() { return FixtureHome(); }
  static QString Out() { return Home() + QStringLiteral("/out"); }

  static const TRun* FFixture;
  static TRun* FBook;
  static TRun* FPlain;
};

const TRun* EPubBuild::FFixture = nullptr;
TRun* EPubBuild::FBook = nullptr;
TRun* EPubBuild::FPlain = nullptr;

// True when the bytes are of the kind the file name's extension says.
bool BytesMatchExtension(const TZipEntry& anEntry) {
  const QString ext = QFileInfo(anEntry.name).suffix().toLower();
  if (ext == u"jpg" || ext == u"jpeg") return anEntry.bytes.startsWith("\xFF\xD8\xFF");
  if (ext == u"png") return anEntry.bytes.startsWith("\x89PNG\r\n\x1A\n");
  if (ext == u"xhtml" || ext == u"opf" || ext == u"ncx" || ext == u"xml") return anEntry.bytes.startsWith("<?xml");
  return true;
}

TEST_F(EPubBuild, TheBookHoldsMimetypeFirstAndOnlyTheRunsFiles) {
  ASSERT_EQ(FFixture->exitCode, 0) << FFixture->output.toStdString();
  ASSERT_EQ(FBook->exitCode, 0) << FBook->output.toStdString();
  EXPECT_TRUE(
      FBook->output.contains(QStringLiteral("Generation successful: ") + Out() + QStringLiteral("/guide.epub")));
  EXPECT_FALSE(FBook->output.contains(QStringLiteral("Unique book ID hasn't been defined")));
  const auto entries = ReadZip(Out() + QStringLiteral("/guide.epub"));
  ASSERT_TRUE(entries.has_value());
  ASSERT_FALSE(entries->isEmpty());
  // Stored, no extra field, the exact text.
  const TZipEntry& first = entries->front();
  EXPECT_EQ(first.name, QStringLiteral("mimetype"));
  EXPECT_EQ(first.method, 0);
  EXPECT_EQ(first.localExtra, 0);
  EXPECT_EQ(first.bytes, QByteArray("application/epub+zip"));
  QStringList names;
  for (const TZipEntry& entry : *entries) {
    names << entry.name;
    EXPECT_TRUE(BytesMatchExtension(entry)) << entry.name.toStdString();
  }
  for (const char* name :
       {"META-INF/container.xml", "OEBPS/content.opf", "OEBPS/nav.xhtml", "OEBPS/toc.ncx", "OEBPS/welcome.xhtml",
        "OEBPS/hidden-notes.xhtml", "OEBPS/vlx.project.css", "OEBPS/vlx.book.css", "OEBPS/_cover.jpg",
        "OEBPS/lib/Cover art.png", "OEBPS/lib/Diagram.png"})
    EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
  EXPECT_EQ(names.count(QStringLiteral("mimetype")), 1);
  for (const QString& name : names) {
    EXPECT_FALSE(name.endsWith(QStringLiteral(".epub"))) << name.toStdString();
    EXPECT_FALSE(name.contains(QStringLiteral("stray")) || name.contains(QStringLiteral("leftover")) ||
                 name.startsWith(u'.'))
        << name.toStdString();
  }
  // The library copy keeps the item's own bytes; the cover is the JPEG.
  for (const TZipEntry& entry : *entries)
    if (entry.name == u"OEBPS/lib/Cover art.png") EXPECT_EQ(entry.bytes, TinyPng());

  for (const TZipEntry& entry : *entries) {
    if (entry.name == u"OEBPS/welcome.xhtml") {
      const QString page = QString::fromUtf8(entry.bytes);
      // The no-break space is the character itself; links lead to the pages of the book.
      EXPECT_TRUE(page.contains(QStringLiteral(u"Ten\u00A0metres."))) << page.toStdString();
      EXPECT_FALSE(page.contains(QStringLiteral("&nbsp;")));
      EXPECT_TRUE(page.contains(QStringLiteral("href=\"getting-started.xhtml\""))) << page.toStdString();
      // A topic that is a web address has no page: the link leads to the address.
      EXPECT_TRUE(page.contains(QStringLiteral("href=\"https://example.org/docs\">the project site</a>")))
          << page.toStdString();
    }
    // A picture of a topic is written to lib/ and shown from there.
    if (entry.name == u"OEBPS/install-the-tool.xhtml") {
      const QString page = QString::fromUtf8(entry.bytes);
      EXPECT_TRUE(page.contains(QStringLiteral("src=\"lib/Diagram.png\""))) << page.toStdString();
    }
    if (entry.name == u"OEBPS/content.opf") {
      const QString opf = QString::fromUtf8(entry.bytes);
      EXPECT_TRUE(opf.contains(QStringLiteral(
          "<dc:identifier id=\"BookId\">urn:uuid:0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0</dc:identifier>")));
      EXPECT_TRUE(
          opf.contains(QStringLiteral("href=\"_cover.jpg\" media-type=\"image/jpeg\" properties=\"cover-image\"")))
          << opf.toStdString();
      EXPECT_TRUE(opf.contains(QStringLiteral("<itemref idref=\"t-hidden-notes\" linear=\"no\"/>")));
      EXPECT_TRUE(opf.contains(QStringLiteral("href=\"lib/Diagram.png\" media-type=\"image/png\"")))
          << opf.toStdString();
    }
  }

  // The intermediate files are gone; what the run did not write stays.
  for (const char* gone :
       {"mimetype", "META-INF", "OEBPS/content.opf", "OEBPS/welcome.xhtml", "OEBPS/_cover.jpg", "OEBPS/lib"})
    EXPECT_FALSE(QFileInfo::exists(Out() + u'/' + QLatin1String(gone))) << gone;
  for (const char* kept : {"stray.txt", "old.epub", "OEBPS/leftover.xhtml"})
    EXPECT_TRUE(QFileInfo::exists(Out() + u'/' + QLatin1String(kept))) << kept;
  EXPECT_EQ(ReadBytes(Out() + QStringLiteral("/old.epub")), QByteArray("an older book"));
}

TEST_F(EPubBuild, WithoutACoverTheWarningAndTheKeptTemporaryFiles) {
  ASSERT_EQ(FPlain->exitCode, 0) << FPlain->output.toStdString();
  EXPECT_TRUE(FPlain->output.contains(
      QStringLiteral("No cover picture has been set: cover picture is displayed in most readers")));
  EXPECT_TRUE(
      FPlain->output.contains(QStringLiteral("Unique book ID hasn't been defined. Using project title instead.")));
  EXPECT_TRUE(FPlain->output.contains(QStringLiteral("Keeping temporary files. Location: ") + Home() +
                                      QStringLiteral("/plain/")));
  EXPECT_TRUE(QFileInfo::exists(Home() + QStringLiteral("/plain/OEBPS/content.opf")));
  const auto entries = ReadZip(Home() + QStringLiteral("/plain/plain.epub"));
  ASSERT_TRUE(entries.has_value());
  for (const TZipEntry& entry : *entries) EXPECT_NE(entry.name, QStringLiteral("OEBPS/_cover.jpg"));
  const QString opf = QString::fromUtf8(ReadBytes(Home() + QStringLiteral("/plain/OEBPS/content.opf")));
  EXPECT_TRUE(opf.contains(QStringLiteral("<dc:identifier id=\"BookId\">Packaging Guide</dc:identifier>")));
}

// The one epubcheck run of this program (a Java start is slow): the book with the cover.
TEST_F(EPubBuild, TheBookPassesEpubcheck) {
  ASSERT_EQ(FBook->exitCode, 0) << FBook->output.toStdString();
  VLX_REQUIRE_PROGRAM(epubcheck, "epubcheck", "epubcheck");
  VLX_REQUIRE_PROGRAM(java, "java", "default-jre-headless");
  const TRun check =
      RunProgram(java, {QStringLiteral("-jar"), epubcheck, Out() + QStringLiteral("/guide.epub")}, Home(), {}, 600);
  EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
  EXPECT_FALSE(check.output.contains(QStringLiteral("ERROR"))) << check.output.toStdString();
  // A warning is allowed: the library copy is named after the caption, which holds a space.
  EXPECT_TRUE(check.output.contains(QStringLiteral("0 fatals / 0 errors"))) << check.output.toStdString();
}

}  // namespace
}  // namespace vlx::generation::packaging
