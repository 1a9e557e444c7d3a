// The work folder of an import, the confined path join, the registry by extension and the folder
// scan.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "import/common/work_folder.h"
#include "import/import_files.h"
#include "import/importers/importer_base.h"
#include "tests/import/import_fixture.h"

using namespace vlx::import;

using vlx::test::U;

namespace {

// Checks the file side of an import on real temporary folders: a work folder's lifetime, the join
// that keeps names inside it, the choice of importer by extension, and the scan that lists
// importable files. Touch supplies the empty files and the folders above them. A failed ASSERT in
// it leaves Touch alone, and the calling test runs on.
void Touch(const QString& aPath) {
  QDir().mkpath(QFileInfo(aPath).path());
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(ImportWorkFolder, EachImportGetsAFreshPrivateFolderRemovedWithIt) {
  QTemporaryDir parent;
  QString first;
  {
    TVlxImportWorkFolder a(parent.path());
    TVlxImportWorkFolder b(parent.path());
    // The path is copied out because the folder object is gone when its removal is checked.
    first = a.Path();
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_TRUE(a.Path().startsWith(parent.path() + u'/'));
    EXPECT_TRUE(a.Path().endsWith(u'/'));
    // Masking with the three bits and comparing with an empty set demands that none of them is
    // granted.
    EXPECT_EQ(QFileInfo(a.Path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // A file in a subfolder makes the removal prove itself on a folder that isn't empty.
    Touch(a.Path() + U("sub/file.txt"));
    Touch(parent.filePath(U("neighbour.txt")));
  }
  EXPECT_FALSE(QFileInfo::exists(first));
  // The parent's other content stays.
  EXPECT_TRUE(QFileInfo::exists(parent.filePath(U("neighbour.txt"))));
  // Without a parent the folder is inside the volatile folder.
  TVlxImportWorkFolder volatileOne;
  EXPECT_TRUE(volatileOne.Path().contains(U("/volatile/import-")));
}

TEST(ImportWorkFolder, NamesFromMaterialStayInsideTheFolder) {
  QTemporaryDir outside;
  TVlxImportWorkFolder work;
  QDir().mkpath(work.Path() + U("pages"));
  // A link inside the work folder that leads out of it. The name "escape/x" looks harmless as
  // text, so refusing it takes a look at the file system.
  ASSERT_TRUE(QFile::link(outside.path(), work.Path() + U("escape")));
  struct {
    const char* Name;
    const char* Expected;  // relative to the folder; nullptr: refused
  } const cases[] = {
      {"page.htm", "page.htm"},
      {"pages\\sub\\a.htm", "pages/sub/a.htm"},
      {"./pages/./b.htm", "pages/b.htm"},
      {"", nullptr},
      {"/etc/passwd", nullptr},
      {"\\etc\\passwd", nullptr},
      {"C:\\Windows\\x", nullptr},
      {"c:x", nullptr},
      {"../x", nullptr},
      {"pages/../../x", nullptr},
      {"pages\\..\\x", nullptr},
      {"escape/x", nullptr},
  };
  for (const auto& c : cases) {
    QString reason;
    const std::optional<QString> path = ConfinedPath(work.Path(), U(c.Name), &reason);
    if (c.Expected) {
      ASSERT_TRUE(path) << c.Name << ": " << reason.toStdString();
      // The result is built on the canonical folder path, which can differ from Path() when the
      // temporary folder is itself reached through a link.
      EXPECT_EQ(*path, QFileInfo(work.Path()).canonicalFilePath() + u'/' + U(c.Expected)) << c.Name;
    } else {
      EXPECT_FALSE(path) << c.Name;
      EXPECT_FALSE(reason.isEmpty()) << c.Name;
    }
  }
}

TEST(ImporterRegistry, FindsTheImporterByTheExactExtensionWithoutRegardToCase) {
  const TVlxImporterRegistry& registry = TVlxImporterRegistry::Global();
  struct {
    const char* File;
    const char* Importer;  // nullptr: none
  } const cases[] = {
      {"/a/b/Guide.rtf", "document"},
      {"Guide.RTF", "document"},
      {"x.Docx", "document"},
      {"x.htm", "document"},
      {"x.html", "document"},
      {"x.zvf", "document"},
      {"x.doc", "document"},
      {"notes.TXT", "file"},
      {"x.h", nullptr},
      {"x.ht", nullptr},
      {"x.pdf", nullptr},
      {"rtf", nullptr},
      {"x.rtf.bak", nullptr},
  };
  for (const auto& c : cases) {
    const TVlxImporterKind* kind = registry.FindForFile(U(c.File));
    if (c.Importer) {
      ASSERT_TRUE(kind) << c.File;
      EXPECT_EQ(kind->Name, U(c.Importer)) << c.File;
    } else {
      EXPECT_FALSE(kind) << c.File;
    }
  }
  EXPECT_TRUE(registry.Extensions().contains(U(".txt")));
}

TEST(ImportFolderScan, ListsImportableFilesRelativeToTheBaseAndNeverFollowsFolderLinks) {
  QTemporaryDir dir;
  QTemporaryDir outside;
  const QString base = dir.path();
  Touch(base + U("/a.rtf"));
  Touch(base + U("/B.TXT"));
  Touch(base + U("/c.pdf"));
  Touch(base + U("/d.h"));
  Touch(base + U("/sub/e.html"));
  Touch(base + U("/sub/deeper/f.docx"));
  Touch(outside.path() + U("/g.rtf"));
  // The one importable file behind this link, g.rtf, must be absent from both scans.
  ASSERT_TRUE(QFile::link(outside.path(), base + U("/linked")));

  // Entries start with a slash and are ordered with regard to case, so "/B.TXT" precedes "/a.rtf".
  // The files c.pdf and d.h drop out for want of an importer.
  EXPECT_EQ(ScanFolder(base, base, false), (QStringList{U("/B.TXT"), U("/a.rtf")}));
  EXPECT_EQ(ScanFolder(base, base, true),
            (QStringList{U("/B.TXT"), U("/a.rtf"), U("/sub/deeper/f.docx"), U("/sub/e.html")}));
  // The entries joined to the folder give the files again.
  const QStringList files = BuildFileList(base, ScanFolder(base, base, true));
  // Stops the test here on a wrong count, since the loop below would pass on an empty list.
  ASSERT_EQ(files.size(), 4);
  for (const QString& file : files) EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
  EXPECT_EQ(BuildFileList(U("  ")), QStringList());
  // The form with one argument trims the path and returns it as a list of one; a blank path gives
  // an empty list.
  EXPECT_EQ(BuildFileList(U(" /x/a.rtf ")), QStringList{U("/x/a.rtf")});
}

}  // namespace
