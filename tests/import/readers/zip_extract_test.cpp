// Zip extraction into a work folder: stored names stay inside it, links are never made, and the
// archive's size and entry count are bounded.
#include "import/common/zip_extract.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace vlx::import;

// Link comes last and has a default, so a plain file can be written as a pair of name and data.
// For a link, Data holds the target path.
struct TEntry {
  QByteArray Name;
  QByteArray Data;
  bool Link = false;
};

// An archive made by libzip, which stores any name it is given.
QByteArray MakeZip(const std::vector<TEntry>& anEntries) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
  int code = 0;
  zip_t* zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // The checks in here are EXPECT, not ASSERT: a fatal check returns without a value, which a
  // function that answers bytes cannot do.
  EXPECT_NE(zip, nullptr);
  for (const TEntry& e : anEntries) {
    // libzip reads the buffer only when the archive is closed, and the 0 leaves ownership here.
    // anEntries therefore has to stay alive and unchanged until zip_close.
    zip_source_t* src = zip_source_buffer(zip, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
    const zip_int64_t index = zip_file_add(zip, e.Name.constData(), src, ZIP_FL_ENC_RAW);
    EXPECT_GE(index, 0) << e.Name.constData();
    // The upper 16 bits of the attributes carry the Unix mode, hence the shift. S_IFLNK in them is
    // what turns an ordinary entry into a symbolic link.
    if (e.Link) zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
  }
  // The archive reaches the disk at this call, so the file can be read back only afterwards.
  EXPECT_EQ(zip_close(zip), 0);
  QFile f(QFile::decodeName(path));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Every file below aFolder, relative, sorted.
QStringList FilesBelow(const QString& aFolder) {
  QStringList out;
  QDir base(aFolder);
  std::function<void(const QString&)> walk = [&](const QString& aDir) {
    for (const QFileInfo& fi :
         QDir(aDir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden)) {
      // A link is listed like a file and not entered, so a link left by the extraction shows up in
      // the result and the walk cannot leave the folder. Plain folders are not listed themselves;
      // an empty one needs its own check.
      if (fi.isDir() && !fi.isSymLink()) walk(fi.filePath());
      else out << base.relativeFilePath(fi.filePath());
    }
  };
  walk(aFolder);
  out.sort();
  return out;
}

TEST(ZipExtract, StoredFoldersAreMadeAndBackslashesAreSeparators) {
  QTemporaryDir dir;
  const QByteArray zip = MakeZip({{"META-INF/container.xml", "<c/>"}, {"OEBPS\\ch1.xhtml", "one"}, {"empty/", ""}});
  const TZipExtractResult r = ExtractZipBytes(zip, QStringLiteral("book.epub"), dir.path());
  // Three entries but two files: "empty/" ends in a slash, makes a folder and is not counted.
  EXPECT_EQ(r.FilesWritten, 2);
  EXPECT_TRUE(r.Refused.isEmpty()) << r.Refused.join(u'\n').toStdString();
  EXPECT_EQ(FilesBelow(dir.path()), QStringList({"META-INF/container.xml", "OEBPS/ch1.xhtml"}));
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("empty"))).isDir());
  QFile f(dir.filePath(QStringLiteral("OEBPS/ch1.xhtml")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "one");
}

TEST(ZipExtract, HostileNamesAndLinksAreSkippedAndReported) {
  // The work folder sits inside a parent; nothing may appear in the parent or elsewhere.
  QTemporaryDir parent;
  const QString work = parent.filePath(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkpath(work));
  // Reason is a part of the expected message, not the whole of it.
  struct TCase {
    QByteArray Name;
    bool Link;
    const char* Reason;
  };
  // In "a/../../escaped2.txt" the first ".." only undoes "a" and the second one climbs out, so
  // looking at the start of a name is not enough. The backslash names need the same judgement as
  // those with slashes.
  const std::vector<TCase> cases = {
      {"../escaped.txt", false, "leaves its folder"},   {"a/../../escaped2.txt", false, "leaves its folder"},
      {"..\\escaped3.txt", false, "leaves its folder"}, {"/tmp/absolute.txt", false, "is absolute"},
      {"\\absolute2.txt", false, "is absolute"},        {"C:/drive.txt", false, "names a drive"},
      {"c:drive2.txt", false, "names a drive"},         {"link", true, "is a symbolic link"},
  };
  std::vector<TEntry> entries;
  for (const TCase& c : cases)
    entries.push_back({c.Name, c.Link ? QByteArray("/etc/passwd") : QByteArray("x"), c.Link});
  // The good entry comes last, so it is written only if the refusals before it skip their entry
  // and do not end the extraction.
  entries.push_back({"good.txt", "fine"});
  const TZipExtractResult r = ExtractZipBytes(MakeZip(entries), QStringLiteral("bad.zip"), work);
  EXPECT_EQ(r.FilesWritten, 1);
  // Fatal, because the loop indexes Refused by case. It relies on one message per refused entry,
  // in archive order, with the name quoted as it was stored.
  ASSERT_EQ(r.Refused.size(), qsizetype(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(r.Refused[qsizetype(i)].contains(u'"' + QString::fromUtf8(cases[i].Name) + u'"'))
        << r.Refused[qsizetype(i)].toStdString();
    EXPECT_TRUE(r.Refused[qsizetype(i)].contains(QLatin1String(cases[i].Reason)))
        << r.Refused[qsizetype(i)].toStdString();
  }
  // The walk starts at the parent, so a file that climbed one level up would appear in the list.
  EXPECT_EQ(FilesBelow(parent.path()), QStringList({"work/good.txt"}));
}

TEST(ZipExtract, AnExistingLinkInsideTheFolderIsNotFollowed) {
  QTemporaryDir parent;
  const QString work = parent.filePath(QStringLiteral("work"));
  const QString outside = parent.filePath(QStringLiteral("outside"));
  ASSERT_TRUE(QDir().mkpath(work));
  ASSERT_TRUE(QDir().mkpath(outside));
  // Makes "work/sub" a link to the sibling folder. The entry name "sub/planted.txt" is harmless as
  // text; only a look at the disk shows where it leads, and the refusal has its own wording.
  ASSERT_TRUE(QFile::link(outside, work + QStringLiteral("/sub")));
  const TZipExtractResult r = ExtractZipBytes(MakeZip({{"sub/planted.txt", "x"}}), QStringLiteral("l.zip"), work);
  EXPECT_EQ(r.FilesWritten, 0);
  ASSERT_EQ(r.Refused.size(), 1);
  EXPECT_TRUE(r.Refused[0].contains(u"outside the folder")) << r.Refused[0].toStdString();
  EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST(ZipExtract, LimitsOnEntriesAndUnpackedSizeRefuseTheArchive) {
  QTemporaryDir dir;
  const QByteArray three = MakeZip({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  TZipExtractLimits few;
  few.MaxEntries = 2;
  try {
    ExtractZipBytes(three, QStringLiteral("many.zip"), dir.path(), few);
    FAIL() << "no error";
  } catch (const EZipExtractError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The archive \"many.zip\" holds 3 entries, more than the 2 allowed"));
  }
  // The count is checked before anything is written: not even the two entries within the limit are
  // there.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());

  // A highly compressible entry larger than the budget.
  TZipExtractLimits small;
  small.MaxUnpackedBytes = 1000;
  const QByteArray bomb = MakeZip({{"zeros", QByteArray(5000, '\0')}});
  // Guards the test itself: the archive is smaller than the budget of 1000, so the refusal below
  // can only come from the 5000 unpacked bytes.
  EXPECT_LT(bomb.size(), 1000);
  EXPECT_THROW(ExtractZipBytes(bomb, QStringLiteral("bomb.zip"), dir.path(), small), EZipExtractError);
  // No partly written file stays behind when the budget runs out.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("zeros"))));
}

TEST(ZipExtract, NotAZipIsAnError) {
  QTemporaryDir dir;
  try {
    ExtractZipBytes(QByteArray("not a zip at all"), QStringLiteral("x.epub"), dir.path());
    FAIL() << "no error";
  } catch (const EZipExtractError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The archive \"x.epub\" cannot be read: ")))
        << e.Message().toStdString();
  }
  // A file that cannot be opened gives the same exception type as bytes that are no archive.
  EXPECT_THROW(ExtractZipFile(dir.filePath(QStringLiteral("missing.zip")), dir.path()), EZipExtractError);
}

}  // namespace
