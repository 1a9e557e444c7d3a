// The ePub book's parts: container, manifest, navigation map or navigation document, pages, and
// paths that try to leave the work folder.
#include "import/importers/epub_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "import/common/zip_extract.h"

namespace {

using namespace vlx::import;

// Drives TEPubBook over books that already lie extracted in a work folder. The calls build on one
// another: FindContentFile locates the package file through the container, ParseContentFile reads
// its manifest, ParseTocFile picks a navigation file and fills the tree, and PagePath turns an
// entry's address into a file path. The books are fixture archives or a few files written on the
// spot. Warnings from these calls gather in one list inside the book object, so their order
// follows the order of the calls.
QString EPubFixture(const QString& aName) { return QStringLiteral(VLX_IMPORT_FIXTURES "/") + aName; }

QStringList DumpToc(THelpTocTree& aTree) {
  QStringList out;
  for (int node : aTree.PreOrder())
    out << QStringLiteral("%1|%2|%3").arg(aTree.Depth(node)).arg(aTree.Item(node).sName, aTree.Item(node).sUrl);
  return out;
}

// Extracts a book for the life of the object; the temporary folder goes away with it, so a
// TEPubBook over Work is of use only as long as this lives. Work lies one level below the
// temporary folder and ends in a slash, because paths are formed by plain concatenation.
struct TExtracted {
  QTemporaryDir Dir;
  QString Work;
  explicit TExtracted(const QString& aBook) {
    Work = Dir.filePath(QStringLiteral("work")) + u'/';
    QDir().mkpath(Work);
    ExtractZipFile(aBook, Work);
  }
};

TEST(EPubFile, PandocsBookThroughItsNavigationMapAndItsNavigationDocument) {
  const QStringList chapters = {"0|Chapter One|text/ch001.xhtml#one", "1|Part of One|text/ch001.xhtml#one-part",
                                "0|Chapter Two|text/ch002.xhtml#two", "1|Part of Two|text/ch002.xhtml#two-part"};
  // Both books have the same chapters; one is read through an NCX, the other through a navigation
  // document.
  for (const char* book : {"epub/book.epub", "epub/book-nav.epub"}) {
    TExtracted e(EPubFixture(QString::fromLatin1(book)));
    TEPubBook b(e.Work);
    ASSERT_TRUE(b.FindContentFile()) << book;
    EXPECT_EQ(b.ContentFile(), e.Work + QStringLiteral("EPUB/content.opf"));
    // Starts at true, so the false checked below must have been written by the call.
    bool malformed = true;
    ASSERT_TRUE(b.ParseContentFile(malformed));
    EXPECT_FALSE(malformed);
    // The manifest is keyed by item id and keeps the href relative to the package file, whereas
    // ContentFile and TocFile give full paths.
    EXPECT_EQ(b.Manifest().value(QStringLiteral("ch001_xhtml")).sHref, u"text/ch001.xhtml");
    ASSERT_TRUE(b.ParseTocFile()) << book;
    QStringList expected = chapters;
    // Just the NCX lists the title page, as its first entry; the rest of the tree is the same for
    // both books.
    if (QByteArray(book) == "epub/book.epub") {
      EXPECT_EQ(b.TocFile(), e.Work + QStringLiteral("EPUB/toc.ncx"));
      expected.prepend(QStringLiteral("0|Fixture Book|text/title_page.xhtml"));
    } else {
      EXPECT_EQ(b.TocFile(), e.Work + QStringLiteral("EPUB/nav.xhtml"));
    }
    EXPECT_EQ(DumpToc(b.TocTree()), expected) << book;
    // The page of an entry is found without its fragment.
    EXPECT_EQ(b.PagePath(QStringLiteral("text/ch001.xhtml#one-part")),
              e.Work + QStringLiteral("EPUB/text/ch001.xhtml"));
    // A page that does not exist gives an empty path and, as the next check shows, no warning.
    EXPECT_EQ(b.PagePath(QStringLiteral("text/missing.xhtml")), QString());
    EXPECT_TRUE(b.Warnings().isEmpty()) << b.Warnings().join(u'\n').toStdString();
  }
}

TEST(EPubFile, PathsThatLeaveTheWorkFolderAreSkippedAndReported) {
  TExtracted e(EPubFixture(QStringLiteral("hostile/hostile-paths.epub")));
  TEPubBook b(e.Work);
  // The container names "../../etc/content.opf": refused, and the usual place is used.
  ASSERT_TRUE(b.FindContentFile());
  EXPECT_EQ(b.ContentFile(), e.Work + QStringLiteral("OEBPS/content.opf"));
  bool malformed = false;
  ASSERT_TRUE(b.ParseContentFile(malformed));
  ASSERT_TRUE(b.ParseTocFile());
  // The "../../toc.ncx" reported in the second warning is not followed; the toc.ncx beside the
  // package file is read instead.
  EXPECT_EQ(b.TocFile(), e.Work + QStringLiteral("OEBPS/toc.ncx"));
  // The entry stays in the tree with its address; the path is refused when the page is asked for.
  EXPECT_EQ(b.PagePath(b.TocTree().Item(0).sUrl), QString());
  EXPECT_EQ(b.PagePath(QStringLiteral("/etc/passwd")), QString());
  // Percent signs are decoded before the check: this is "../../x", which from OEBPS climbs above
  // the work folder.
  EXPECT_EQ(b.PagePath(QStringLiteral("%2E%2E/%2E%2E/x")), QString());
  const QStringList& w = b.Warnings();
  // One warning for the container, one for the navigation file and one for each of the three
  // PagePath calls: 1 + 1 + 3 = 5. A further call above would shift this count.
  ASSERT_EQ(w.size(), 5) << w.join(u'\n').toStdString();
  EXPECT_TRUE(w[0].contains(u"../../etc/content.opf")) << w[0].toStdString();
  EXPECT_TRUE(w[1].contains(u"../../toc.ncx")) << w[1].toStdString();
  EXPECT_TRUE(w[2].contains(u"../../../etc/passwd")) << w[2].toStdString();
}

TEST(EPubFile, MissingPartsAndTheNestingCap) {
  QTemporaryDir dir;
  const QString work = dir.path() + u'/';
  // Creates the parent folders first, as QFile does not. The file is closed when the lambda
  // returns, so its bytes are on disk before the book reads them.
  const auto write = [&](const QString& aName, const QByteArray& aData) {
    QDir().mkpath(QFileInfo(work + aName).absolutePath());
    QFile f(work + aName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aData);
  };
  TEPubBook b(work);
  // No container: not found, even with a content.opf at the top.
  write(QStringLiteral("content.opf"), "<package><manifest/></package>");
  EXPECT_FALSE(b.FindContentFile());
  write(QStringLiteral("META-INF/container.xml"),
        "<container><rootfiles><rootfile full-path=\"none.opf\" "
        "media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
  // The container now exists but names none.opf, which does not; the search then falls back to
  // content.opf in the top folder.
  ASSERT_TRUE(b.FindContentFile());
  EXPECT_EQ(b.ContentFile(), work + QStringLiteral("content.opf"));
  bool malformed = false;
  // This package has an empty manifest and no metadata element. The failure is told twice: by the
  // return value and by the flag.
  EXPECT_FALSE(b.ParseContentFile(malformed));
  EXPECT_TRUE(malformed);

  QByteArray ncx = "<ncx><navMap>";
  // Six points, each opened inside the one before and closed together afterwards, so P5 would
  // stand at depth 5.
  for (int i = 0; i < 6; ++i)
    ncx += "<navPoint><navLabel><text>P" + QByteArray::number(i) + "</text></navLabel><content src=\"p.xhtml\"/>";
  for (int i = 0; i < 6; ++i) ncx += "</navPoint>";
  ncx += "</navMap></ncx>";
  write(QStringLiteral("content.opf"),
        "<package><metadata/><manifest><item id=\"a\" href=\"p.xhtml\"/></manifest></package>");
  write(QStringLiteral("toc.ncx"), ncx);
  // The same object reads the package again from disk, now in its new form.
  ASSERT_TRUE(b.ParseContentFile(malformed));
  EXPECT_TRUE(b.Manifest().isEmpty());  // the item lacks its media type
  // With an empty manifest nothing points to the NCX, so it is found by its usual name. The cap of
  // 2 is the deepest depth allowed: P3, P4 and P5 line up after P2 instead of nesting.
  ASSERT_TRUE(b.ParseTocFile(2));
  EXPECT_EQ(DumpToc(b.TocTree()), QStringList({"0|P0|p.xhtml", "1|P1|p.xhtml", "2|P2|p.xhtml", "2|P3|p.xhtml",
                                               "2|P4|p.xhtml", "2|P5|p.xhtml"}));
  // A file without a navMap counts as no table of contents, although it is there and well formed.
  write(QStringLiteral("toc.ncx"), "<ncx/>");
  EXPECT_FALSE(b.ParseTocFile());
}

TEST(EPubFile, TheNcxThroughTheSpineItsMediaTypeOrItsUsualNames) {
  struct TCase {
    const char* Name;
    QByteArray Manifest;  // items of OPS/book.opf
    QByteArray Spine;     // attributes of its spine
    QStringList Files;    // written with a one-entry navigation map or navigation document
    const char* Toc;      // expected, below the work folder; empty: none found
  };
  const QByteArray ncxType = "media-type=\"application/x-dtbncx+xml\"";
  // The cases fix an order of choice: the id named by the spine, then the NCX media type, then
  // usual ids and names, and the navigation document after an NCX. Addresses count from OPS, the
  // package's folder: "../Misc/map.ncx" is Misc/map.ncx in the work folder and allowed, while
  // "../../../x.ncx" climbs out of it and is refused.
  const std::vector<TCase> cases = {
      {"spine names the id toc",
       "<item id=\"toc\" href=\"toc.ncx\" " + ncxType + "/>",
       "toc=\"toc\"",
       {"OPS/toc.ncx"},
       "OPS/toc.ncx"},
      {"spine before the media type",
       "<item id=\"a\" href=\"a.ncx\" " + ncxType + "/><item id=\"b\" href=\"nav/b.ncx\" " + ncxType + "/>",
       "toc=\"b\"",
       {"OPS/a.ncx", "OPS/nav/b.ncx"},
       "OPS/nav/b.ncx"},
      {"media type without a spine",
       "<item id=\"map\" href=\"../Misc/map.ncx\" " + ncxType + "/>",
       "",
       {"Misc/map.ncx"},
       "Misc/map.ncx"},
      {"spine names a missing file",
       "<item id=\"toc\" href=\"gone.ncx\" " + ncxType + "/>",
       "toc=\"toc\"",
       {"toc.ncx"},
       "toc.ncx"},
      {"id ncx with another type",
       "<item id=\"ncx\" href=\"n.xml\" media-type=\"text/xml\"/>",
       "",
       {"OPS/n.xml"},
       "OPS/n.xml"},
      {"ePub 3 navigation document",
       "<item id=\"n\" href=\"nav.xhtml\" properties=\"nav\" "
       "media-type=\"application/xhtml+xml\"/>",
       "",
       {"OPS/nav.xhtml"},
       "OPS/nav.xhtml"},
      {"NCX before the navigation document",
       "<item id=\"n\" href=\"nav.xhtml\" properties=\"nav\" "
       "media-type=\"application/xhtml+xml\"/><item id=\"t\" href=\"t.ncx\" " +
           ncxType + "/>",
       "",
       {"OPS/nav.xhtml", "OPS/t.ncx"},
       "OPS/t.ncx"},
      {"a spine naming a path out of the book",
       "<item id=\"toc\" href=\"../../../x.ncx\" " + ncxType + "/>",
       "toc=\"toc\"",
       {},
       ""},
  };
  for (const TCase& c : cases) {
    QTemporaryDir dir;
    // The book gets a subfolder, so one step up from it still ends in the temporary folder.
    const QString work = dir.path() + QStringLiteral("/work/");
    const auto write = [&](const QString& aName, const QByteArray& aData) {
      QDir().mkpath(QFileInfo(work + aName).absolutePath());
      QFile f(work + aName);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(aData);
    };
    write(QStringLiteral("META-INF/container.xml"),
          "<container><rootfiles><rootfile full-path=\"OPS/book.opf\" "
          "media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
    write(QStringLiteral("OPS/book.opf"),
          "<package><metadata/><manifest>" + c.Manifest + "</manifest><spine " + c.Spine + "/></package>");
    // An NCX carries its own path as the label of its one entry, so the name in the tree later
    // tells which of several files was read. A navigation document is labelled "Nav".
    for (const QString& file : c.Files)
      write(file,
            file.endsWith(u".xhtml")
                ? "<html><body><nav type=\"toc\"><ol><li><a href=\"p.xhtml\">Nav</a></li></ol></nav></body></html>"
                : "<ncx><navMap><navPoint><navLabel><text>" + file.toUtf8() +
                      "</text></navLabel><content src=\"p.xhtml\"/></navPoint></navMap></ncx>");
    TEPubBook b(work);
    ASSERT_TRUE(b.FindContentFile()) << c.Name;
    bool malformed = false;
    ASSERT_TRUE(b.ParseContentFile(malformed)) << c.Name;
    const QString toc = QString::fromLatin1(c.Toc);
    // The parse must succeed exactly when the case expects a file.
    EXPECT_EQ(b.ParseTocFile(), !toc.isEmpty()) << c.Name;
    if (toc.isEmpty()) {
      // The refused path is reported once, and there is no tree to look at, hence the jump to the
      // next case.
      EXPECT_EQ(b.Warnings().size(), 1) << c.Name;
      continue;
    }
    EXPECT_EQ(b.TocFile(), work + toc) << c.Name;
    ASSERT_EQ(b.TocTree().PreOrder().size(), 1u) << c.Name;
    // With two candidates written, as for a.ncx and nav/b.ncx, the label proves that the content
    // came from the chosen file and not just that its path was reported.
    EXPECT_EQ(b.TocTree().Item(0).sName, toc.endsWith(u".xhtml") ? QStringLiteral("Nav") : toc) << c.Name;
  }
}

}  // namespace
