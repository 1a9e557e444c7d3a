// The ZIP packer: entry layout, methods, names, and that a failed save leaves nothing behind.
#include "document/formats/zip/zippacker.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/rtl/streams.h"
#include "tests/support/programs.h"

using namespace vlx::formats;
using vlx::rtl::TBytesStream;

namespace {

// Builds archives with the packer, into a byte stream or a file, and takes the resulting bytes
// apart field by field. U16 and U32 read the little-endian header fields, LocalEntries uses them
// to walk the local headers, and Inflate unpacks the data found there. The packer is driven in a
// fixed order: a Create call, then the Add calls, then Close, which is where the archive reaches
// its target. One refused entry is expected to fail the whole archive, so the failure tests look
// at the target after Close as well as at the return values.
quint32 U16(const QByteArray& b, qsizetype at) { return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8; }
// Joins two U16 halves, the low one first: the bytes 50 4b 03 04 give 0x4B50 and 0x0403, together
// 0x04034B50. The caller must have four bytes left at the offset.
quint32 U32(const QByteArray& b, qsizetype at) { return U16(b, at) | U16(b, at + 2) << 16; }

// LocalEntries fills this by position, so the order of the fields must match its initializer. Name
// and Data come last because they are filled in afterwards, once the lengths are known.
struct TEntry {
  quint32 Version, Flags, Method, Time, Date, Crc, Compressed, Size, ExtraLength;
  QByteArray Name, Data;
};

// The entries of an archive by its local headers, from aStart.
std::vector<TEntry> LocalEntries(const QByteArray& aZip, qsizetype aStart = 0) {
  std::vector<TEntry> result;
  qsizetype at = aStart;
  // 30 bytes is the fixed part of a local header. The walk ends at the first other signature,
  // normally the central directory, so a wrong size in a header shows up as too few entries.
  while (at + 30 <= aZip.size() && U32(aZip, at) == 0x04034B50) {
    TEntry e{U16(aZip, at + 4),
             U16(aZip, at + 6),
             U16(aZip, at + 8),
             U16(aZip, at + 10),
             U16(aZip, at + 12),
             U32(aZip, at + 14),
             U32(aZip, at + 18),
             U32(aZip, at + 22),
             U16(aZip, at + 28),
             {},
             {}};
    const qsizetype nameLength = U16(aZip, at + 26);
    e.Name = aZip.mid(at + 30, nameLength);
    // The data starts after the name and the extra field. Its length is taken from the header,
    // which works because the sizes are written there and not in a descriptor behind the data.
    e.Data = aZip.mid(at + 30 + nameLength + e.ExtraLength, e.Compressed);
    at += 30 + nameLength + e.ExtraLength + e.Compressed;
    result.push_back(e);
  }
  return result;
}

// ZIP times count in steps of two seconds, so the even 30 is stored exactly, as 15.
QDateTime FixedClock() { return QDateTime(QDate(2024, 5, 17), QTime(13, 45, 30)); }

QByteArray Inflate(const QByteArray& aRaw, qsizetype aSize) {
  QByteArray out(aSize, '\0');
  z_stream z{};
  // Negative window bits select raw deflate data without the zlib header and checksum, which is
  // how a ZIP entry holds it.
  inflateInit2(&z, -15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aRaw.constData()));
  z.avail_in = static_cast<uInt>(aRaw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  // Z_STREAM_END is reached only if the stream is complete and fits into aSize bytes. Otherwise a
  // marker text is returned, which makes the caller's comparison fail with a readable message.
  return rc == Z_STREAM_END ? out : QByteArray("<inflate failed>");
}

TEST(ZipPacker, EntriesInStreamAfterExistingData) {
  TBytesStream stream;
  // These six bytes put the archive at offset 6, which is why 6 is added to positions below.
  stream.WriteBytes("prefix");
  TZVZipPacker packer(FixedClock);
  ASSERT_TRUE(packer.CreateZipInStream(&stream));
  const QByteArray xml = QByteArray("<w:document>").repeated(50);
  EXPECT_TRUE(packer.Add("word/document.xml", xml));
  EXPECT_TRUE(packer.Add("empty.bin", nullptr, 0));
  EXPECT_TRUE(packer.Add("word/media/\xC3\xA9.png", QByteArray("x")));
  EXPECT_EQ(stream.Bytes(), "prefix") << "nothing is written before Close";
  ASSERT_TRUE(packer.Close());

  const QByteArray zip = stream.Bytes();
  ASSERT_TRUE(zip.startsWith("prefix"));
  // Signature, version 20, flags 0 and method 8, each number stored low byte first.
  EXPECT_EQ(zip.mid(6, 10).toHex(' '), "50 4b 03 04 14 00 00 00 08 00");
  const auto entries = LocalEntries(zip, 6);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, "word/document.xml");
  EXPECT_EQ(entries[1].Name, "empty.bin");
  EXPECT_EQ(entries[2].Name, "word/media/\xC3\xA9.png");
  for (const TEntry& e : entries) {
    EXPECT_EQ(e.Version, 20u) << e.Name.constData();
    EXPECT_EQ(e.Method, 8u) << e.Name.constData();
    EXPECT_EQ(e.ExtraLength, 0u) << e.Name.constData();
    // Hours, minutes and halved seconds packed into 16 bits: 26624 + 1440 + 15 = 28079. The date
    // below counts years from 1980: 22528 + 160 + 17 = 22705.
    EXPECT_EQ(e.Time, (13u << 11) | (45u << 5) | 15u);
    EXPECT_EQ(e.Date, ((2024u - 1980u) << 9) | (5u << 5) | 17u);
  }
  EXPECT_EQ(entries[0].Flags, 0u);
  EXPECT_EQ(entries[0].Size, quint32(xml.size()));
  EXPECT_EQ(entries[0].Crc, crc32(0, reinterpret_cast<const Bytef*>(xml.constData()), uInt(xml.size())));
  EXPECT_LT(entries[0].Compressed, entries[0].Size);
  EXPECT_EQ(Inflate(entries[0].Data, xml.size()), xml);
  // The empty entry: CRC 0 and the two-byte deflate form of nothing.
  EXPECT_EQ(entries[1].Crc, 0u);
  EXPECT_EQ(entries[1].Size, 0u);
  EXPECT_EQ(entries[1].Data.toHex(' '), "03 00");
  EXPECT_EQ(entries[2].Flags & 0x800u, 0x800u) << "a UTF-8 name carries the flag";

  // The end record counts the entries; offsets count from the archive's start.
  const qsizetype end = zip.size() - 22;
  ASSERT_EQ(U32(zip, end), 0x06054B50u);
  EXPECT_EQ(U16(zip, end + 8), 3u);
  EXPECT_EQ(U16(zip, end + 10), 3u);
  // The stored offset leaves out the prefix, hence the 6. For the same reason the first entry's
  // own offset, at 42 in its central header, is 0.
  const qsizetype central = 6 + U32(zip, end + 16);
  ASSERT_EQ(U32(zip, central), 0x02014B50u);
  EXPECT_EQ(U32(zip, central + 42), 0u);
  // The directory's start plus its stored size must meet the end record, with no gap between them.
  EXPECT_EQ(central + U32(zip, end + 12), end);
}

TEST(ZipPacker, StoredEntryFirstAsZipfileSeesIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath("book.epub");
  TZVZipPacker packer(FixedClock);
  ASSERT_TRUE(packer.CreateZipFile(path));
  // EPUB wants the mimetype entry first, uncompressed and without an extra field, so that its text
  // stands at a fixed place in the file. The checks on entry 0 follow from that.
  EXPECT_TRUE(packer.AddStored("mimetype", "application/epub+zip"));
  const QString source = dir.filePath("chapter.xhtml");
  {
    // The inner scope closes the file, so its 1400 bytes are on disk before the packer is given
    // the path.
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("<p>chapter</p>").repeated(100));
  }
  EXPECT_TRUE(packer.AddFile("OEBPS/chapter.xhtml", source));
  ASSERT_TRUE(packer.Close());

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const auto entries = LocalEntries(f.readAll());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "mimetype");
  EXPECT_EQ(entries[0].Method, 0u);
  EXPECT_EQ(entries[0].ExtraLength, 0u);
  EXPECT_EQ(entries[0].Data, "application/epub+zip");
  EXPECT_EQ(entries[1].Method, 8u);
  EXPECT_EQ(Inflate(entries[1].Data, entries[1].Size), QByteArray("<p>chapter</p>").repeated(100));

  VLX_REQUIRE_PROGRAM(python, "python3", "python3");
  QProcess p;
  // A second opinion from Python's zipfile, which reads through the central directory, unlike
  // LocalEntries. testzip() returns None when no entry has a bad CRC, so the expected line begins
  // with None.
  p.start(python, {"-c",
                   "import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1])\n"
                   "i = z.infolist()[0]\n"
                   "print(z.testzip(), i.filename, i.compress_type == zipfile.ZIP_STORED, len(i.extra), "
                   "[n.filename for n in z.infolist()])\n",
                   path});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            "None mimetype True 0 ['mimetype', 'OEBPS/chapter.xhtml']")
      << p.readAllStandardError().constData();
}

TEST(ZipPacker, RefusedNamesFailTheWholeArchive) {
  // Any ".." segment is refused, even in word/media/../../e.png, which would resolve to e.png
  // inside the archive. The name with a NUL needs its length given, or it would end after "a". The
  // last name is valid in itself and fails as a repeat of the entry added first.
  const struct {
    QByteArray Name;
  } cases[] = {{""},
               {"/word/document.xml"},
               {"../e.png"},
               {"word/media/../../e.png"},
               {".."},
               {"word\\document.xml"},
               {QByteArray("a\0b", 3)},
               {"dup.xml"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toHex().constData());
    TBytesStream stream;
    stream.WriteBytes("kept");
    TZVZipPacker packer(FixedClock);
    ASSERT_TRUE(packer.CreateZipInStream(&stream));
    EXPECT_TRUE(packer.Add("dup.xml", "a"));
    EXPECT_FALSE(packer.Add(c.Name, "b"));
    EXPECT_TRUE(packer.Failed());
    EXPECT_FALSE(packer.Add("later.xml", "c")) << "failure is sticky";
    EXPECT_FALSE(packer.Close());
    EXPECT_EQ(stream.Bytes(), "kept");
  }
  // Two dots inside a segment are fine, as in a..b.png; it takes a whole segment of ".." to be
  // refused.
  for (const QByteArray good : {"a..b.png", "word/_rels/document.xml.rels", "[Content_Types].xml"}) {
    EXPECT_TRUE(TZVZipPacker::IsValidEntryName(good)) << good.constData();
  }
}

TEST(ZipPacker, FailedSaveLeavesNoFile) {
  QTemporaryDir dir;
  {
    const QString path = dir.filePath("o.docx");
    TZVZipPacker packer;
    ASSERT_TRUE(packer.CreateZipFile(path));
    EXPECT_TRUE(packer.Add("word/document.xml", "<x/>"));
    EXPECT_FALSE(packer.Add("word/media/../e.png", "png"));
    EXPECT_FALSE(packer.Close());
    EXPECT_FALSE(QFile::exists(path));
  }
  {
    // A source file that vanishes before Close.
    const QString path = dir.filePath("gone.zip");
    const QString source = dir.filePath("source.bin");
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
    f.close();
    TZVZipPacker packer;
    ASSERT_TRUE(packer.CreateZipFile(path));
    // AddFile succeeds while the source exists, but Close still needs the file, so removing it in
    // between makes Close fail.
    EXPECT_TRUE(packer.AddFile("source.bin", source));
    ASSERT_TRUE(QFile::remove(source));
    EXPECT_FALSE(packer.Close());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(packer.Failed());
  }
  {
    TZVZipPacker packer;
    // The parent directory does not exist, so creation fails at once and the calls after it fail
    // too.
    EXPECT_FALSE(packer.CreateZipFile(dir.filePath("missing/dir/o.docx")));
    EXPECT_FALSE(packer.Add("a.xml", "a"));
    EXPECT_TRUE(packer.Failed());
    EXPECT_FALSE(packer.Close());
    EXPECT_FALSE(packer.AddFile("b.xml", dir.filePath("none")));
  }
  {
    // An unfinished packer leaves no file either.
    const QString path = dir.filePath("abandoned.zip");
    {
      // The inner scope destroys the packer without a Close.
      TZVZipPacker packer;
      ASSERT_TRUE(packer.CreateZipFile(path));
      EXPECT_TRUE(packer.Add("a.xml", "a"));
    }
    EXPECT_FALSE(QFile::exists(path));
  }
}

TEST(ZipPacker, ArchiveWithoutEntriesIsTheEndRecord) {
  TBytesStream stream;
  TZVZipPacker packer;
  ASSERT_TRUE(packer.CreateZipInStream(&stream));
  ASSERT_TRUE(packer.Close());
  // The end record alone: 4 signature bytes and 18 zero bytes, which are 36 hexadecimal digits.
  EXPECT_EQ(stream.Bytes().toHex(), "504b0506" + QByteArray(36, '0'));
  // Close finishes the archive once; a second call reports failure although the first succeeded.
  EXPECT_FALSE(packer.Close());
}

}  // namespace
