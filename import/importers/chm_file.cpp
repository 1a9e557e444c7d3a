/*
 * Unpacks a compiled help file with chmlib and turns its contents sitemap and context tables into
 * a tree of entries. Before the library opens the file, its directory is read here directly and
 * refused when it does not fit the file or its pages loop. The objects are then collected,
 * measured against the limits as a whole, and only after that written one by one. The parsers work
 * on data already in memory and share no state; the tree, the texts by offset and the number pairs
 * meet in AssignChmHelpContexts.
 */
#include "import/importers/chm_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

#include "document/formats/html/htmlentities.h"
#include "document/model/zvcodepages.h"
#include "generation/chm_api.h"
#include "generation/html_tokenizer.h"
#include "import/common/work_folder.h"
#include "platform/rtl/format.h"
#include "platform/rtl/safepaths.h"

namespace vlx::import {

// --- Unpacking ---

namespace {

struct TChmCloser {
  void operator()(chmFile* aFile) const { generation::ChmApi().chm_close(aFile); }
};

// The whole unit info is kept because chm_retrieve_object needs it after the enumeration is over.
struct TChmObject {
  chmUnitInfo Info;
  QString Name;  // without the leading "/"
};

// Fills the vector behind aContext. With the default limit of 100000 the walk stops at 200001
// objects; CHM_ENUMERATOR_SUCCESS ends it without making chm_enumerate fail, so the caller can
// raise its own message about the count.
int CollectChmObject(chmFile*, chmUnitInfo* anInfo, void* aContext) {
  auto* objects = static_cast<std::vector<TChmObject>*>(aContext);
  // Past the limit only counting matters: the caller refuses the file.
  if (objects->size() > size_t(TChmUnpackLimits().MaxObjects) * 2) return CHM_ENUMERATOR_SUCCESS;
  TChmObject o;
  o.Info = *anInfo;
  // The last element of the array, so fromUtf8 below is sure to find an end inside it.
  o.Info.path[CHM_MAX_PATHLEN] = '\0';
  o.Name = QString::fromUtf8(o.Info.path);
  objects->push_back(o);
  return CHM_ENUMERATOR_CONTINUE;
}

// Folds from the highest byte down: the bytes 34 12 give 0x12, then 0x1234. The caller must have
// checked that anOffset + aSize lies within aBytes.
std::uint64_t LittleEndian(const QByteArray& aBytes, qsizetype anOffset, int aSize) {
  std::uint64_t value = 0;
  for (int i = aSize - 1; i >= 0; --i) value = (value << 8) | std::uint8_t(aBytes[anOffset + i]);
  return value;
}

// One directory page; empty when it lies outside the file.
QByteArray ChmPage(QFile& aFile, std::uint64_t aPagesAt, std::uint64_t aPageLength, std::int64_t aPage) {
  if (aPage < 0 || !aFile.seek(qint64(aPagesAt + std::uint64_t(aPage) * aPageLength))) return {};
  const QByteArray page = aFile.read(qint64(aPageLength));
  // A page cut off by the end of the file counts as missing, so a page that is not empty has its
  // full length.
  return page.size() == qsizetype(aPageLength) ? page : QByteArray();
}

// An encoded integer of a directory entry (7 bits a byte, high bit: more follow); moves anAt.
std::uint64_t ChmEncInt(const QByteArray& aPage, qsizetype& anAt, qsizetype anEnd) {
  // The first byte holds the highest bits: 81 02 gives 1, then 1 * 128 + 2 = 130. A value cut off
  // at anEnd gives what was read so far.
  std::uint64_t value = 0;
  while (anAt < anEnd) {
    const std::uint8_t b = std::uint8_t(aPage[anAt++]);
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) break;
  }
  return value;
}

// True when the listing's chain of pages or the index, as the library walks them, comes back to a
// page it has left: the library would walk the loop forever. Index pages are followed through
// every entry, a superset of the path a lookup takes.
bool ChmPagesLoop(QFile& aFile, std::uint64_t aPagesAt, std::uint64_t aPageLength, std::int64_t aHead,
                  std::int64_t aRoot) {
  QSet<std::int64_t> listed;
  // Follows the link to the next page, a signed number at 0x10, until -1 ends the chain. Each
  // round either adds a new page to the set or leaves the loop, so the walk itself ends.
  for (std::int64_t page = aHead; page != -1;) {
    if (listed.contains(page)) return true;
    listed.insert(page);
    const QByteArray p = ChmPage(aFile, aPagesAt, aPageLength, page);
    if (p.size() < 0x14 || !p.startsWith("PMGL")) break;  // the library refuses it
    page = std::int32_t(LittleEndian(p, 0x10, 4));
  }
  // Depth-first through the index pages; a page met again while below itself is a loop.
  QHash<std::int64_t, bool> open;  // page -> still on the path
  std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> path;
  auto enter = [&](std::int64_t aPage) {
    const QByteArray p = ChmPage(aFile, aPagesAt, aPageLength, aPage);
    std::vector<std::int64_t> below;
    if (p.size() >= 8 && p.startsWith("PMGI")) {
      // The field at 4 is the unused space at the end of the page, capped so that end never drops
      // below 8, where the entries start. With 4096-byte pages, 96 unused bytes give 4000, and a
      // field of 5000 gives 8.
      const qsizetype end = qsizetype(aPageLength - std::min<std::uint64_t>(LittleEndian(p, 4, 4), aPageLength - 8));
      for (qsizetype at = 8; at < end;) {
        // An entry is a name length, the name and a page number. The right side runs first and
        // moves at past the length: a length of 3 read at 8 puts at on 9 and then on 12, where the
        // page number starts. The cap makes an oversized length end the loop instead of
        // overflowing.
        at += qsizetype(std::min<std::uint64_t>(ChmEncInt(p, at, end), std::uint64_t(end)));
        if (at < end) below.push_back(std::int32_t(ChmEncInt(p, at, end)));
      }
    }
    open.insert(aPage, true);
    path.emplace_back(aPage, std::move(below));
  };
  // A negative root means there is no index, and the walk starts at the first listing page.
  enter(aRoot <= -1 ? aHead : aRoot);
  while (!path.empty()) {
    if (path.back().second.empty()) {
      // Everything below this page is done. Meeting it again by another way is then no loop, and
      // it is not walked twice.
      open[path.back().first] = false;
      path.pop_back();
      continue;
    }
    // Copied and removed before enter runs, because enter appends to path and may move its
    // elements.
    const std::int64_t next = path.back().second.back();
    path.back().second.pop_back();
    const auto seen = open.constFind(next);
    if (seen != open.constEnd()) {
      // Still open means the page lies above the current one: with 1 leading to 2 and 2 back to 1,
      // page 1 is met while its value is true.
      if (*seen) return true;
      continue;
    }
    if (next != -1) enter(next);
  }
  return false;
}

// False when the header names a directory outside the file or directory pages larger than the
// directory, or when its pages loop: the library would allocate what the header says before
// reading a page, or walk the loop forever.
bool ChmDirectoryFits(QFile& aFile) {
  const QByteArray header = aFile.read(0x58);
  if (header.size() < 0x58 || !header.startsWith("ITSF")) return true;  // the library refuses it
  const std::uint64_t offset = LittleEndian(header, 0x48, 8), length = LittleEndian(header, 0x50, 8);
  // The offset is tested first so that the subtraction cannot wrap below zero.
  if (offset > std::uint64_t(aFile.size()) || length > std::uint64_t(aFile.size()) - offset) return false;
  if (!aFile.seek(qint64(offset))) return false;
  const QByteArray dir = aFile.read(0x54);
  if (dir.size() < 0x14 || !dir.startsWith("ITSP")) return true;
  const std::uint64_t pageLength = LittleEndian(dir, 0x10, 4);
  if (pageLength > length) return false;
  if (dir.size() < 0x54) return true;  // the library refuses it
  // The pages start right behind the 0x54-byte directory header. Both page numbers are read as
  // signed because -1 stands for no page.
  return !ChmPagesLoop(aFile, offset + 0x54, pageLength, std::int32_t(LittleEndian(dir, 0x20, 4)),
                       std::int32_t(LittleEndian(dir, 0x1C, 4)));
}

}  // namespace

TChmUnpackResult UnpackChmFile(const QString& aChmFile, const QString& aTargetFolder, const TChmUnpackLimits& aLimits) {
  if (!QFileInfo(aTargetFolder).isDir())
    throw EChmUnpackError(rtl::Format(QStringLiteral("The folder \"%s\" does not exist"), {aTargetFolder}));
  if (!QFileInfo(aChmFile).isFile()) throw EChmUnpackError(QStringLiteral("The file does not exist"));
  {
    // The inner scope closes the file before the library opens it by name.
    QFile file(aChmFile);
    if (!file.open(QIODevice::ReadOnly) || !ChmDirectoryFits(file))
      throw EChmUnpackError(QStringLiteral("The file is not a compiled HTML Help file or cannot be read"));
  }
  const QByteArray path = QFile::encodeName(aChmFile);
  std::unique_ptr<chmFile, TChmCloser> chm(generation::ChmApi().chm_open(path.constData()));
  if (!chm) throw EChmUnpackError(QStringLiteral("The file is not a compiled HTML Help file or cannot be read"));

  std::vector<TChmObject> objects;
  if (!generation::ChmApi().chm_enumerate(
          chm.get(), CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_SPECIAL | CHM_ENUMERATE_FILES | CHM_ENUMERATE_DIRS,
          CollectChmObject, &objects))
    throw EChmUnpackError(QStringLiteral("The directory of the compiled help file cannot be read"));
  if (std::int64_t(objects.size()) > aLimits.MaxObjects)
    throw EChmUnpackError(rtl::Format(QStringLiteral("The file holds more than %d objects"), {aLimits.MaxObjects}));
  // The declared lengths are tested before the first write, so a file over the limit leaves
  // nothing behind, and no buffer allocated below is larger than the limit.
  std::int64_t total = 0;
  for (const TChmObject& o : objects) {
    total += std::int64_t(o.Info.length);
    if (o.Info.length > std::uint64_t(aLimits.MaxUnpackedBytes) || total > aLimits.MaxUnpackedBytes)
      throw EChmUnpackError(
          rtl::Format(QStringLiteral("The file unpacks to more than %d bytes"), {aLimits.MaxUnpackedBytes}));
  }

  TChmUnpackResult result;
  for (TChmObject& o : objects) {
    // Leading slashes go first, so that "/index.htm" reaches ConfinedPath as "index.htm" and the
    // root "/" becomes empty.
    QString name = o.Name;
    while (name.startsWith(u'/')) name.remove(0, 1);
    if (name.isEmpty()) continue;         // the root folder
    if (name.startsWith(u':')) continue;  // storage objects ("::DataSpace/...")
    QString reason;
    const std::optional<QString> confined = ConfinedPath(aTargetFolder, name, &reason);
    if (!confined) {
      result.Refused << reason;
      continue;
    }
    const QString target = *confined;
    if (name.endsWith(u'/')) {
      QDir().mkpath(target);
      continue;
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || QFileInfo(target).isDir()) {
      result.Refused << rtl::Format(QStringLiteral("The folder of \"%s\" cannot be created"), {o.Name});
      continue;
    }
    // The object is read whole before its file is created, so a failed read leaves no empty or
    // partial file. An object of length 0 needs no library call and still gives an empty file.
    QByteArray data(qsizetype(o.Info.length), Qt::Uninitialized);
    const LONGINT64 got = o.Info.length == 0 ? 0
                                             : generation::ChmApi().chm_retrieve_object(
                                                   chm.get(), &o.Info, reinterpret_cast<unsigned char*>(data.data()), 0,
                                                   LONGINT64(o.Info.length));
    if (got != LONGINT64(o.Info.length)) {
      result.Refused << rtl::Format(QStringLiteral("The object \"%s\" cannot be read"), {o.Name});
      continue;
    }
    QFile out(target);
    // Unlike an unreadable object, a file that cannot be opened or written ends the run; the files
    // written before it stay.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size())
      throw EChmUnpackError(
          rtl::Format(QStringLiteral("The file \"%s\" cannot be written: %s"), {target, out.errorString()}));
    ++result.FilesWritten;
  }
  return result;
}

// --- The sitemap ---

bool ParseChmSitemap(const QString& aText, TChmTocTree& aTree, int aMaxDepth) {
  aTree.Clear();
  generation::THtmlTokenizer tokenizer(aText);
  generation::THtmlToken token;
  bool seenList = false;
  // Everything before the first list is skipped, objects included.
  while (tokenizer.Next(token))
    if (token.Kind == generation::THtmlTokenKind::htStartTag && token.Name == u"ul") {
      seenList = true;
      break;
    }
  if (!seenList) return false;
  // current is the entry that parameters go to, or -1 at the top; firstChildPending says a list
  // was opened whose first entry has not come yet. For A, a nested list with B, then C: A becomes
  // a root, the list sets the flag, B becomes a child of A, the end of the list moves current back
  // to A, and C is inserted after A.
  int current = -1;
  bool firstChildPending = false;
  while (tokenizer.Next(token)) {
    const bool start = token.Kind == generation::THtmlTokenKind::htStartTag;
    const bool end = token.Kind == generation::THtmlTokenKind::htEndTag;
    if (start && token.Name == u"object") {
      if (firstChildPending && current >= 0 && aTree.Depth(current) + 1 <= aMaxDepth) current = aTree.AddChild(current);
      else if (current >= 0) current = aTree.InsertAfter(current);
      else current = aTree.AddChild(-1);
      firstChildPending = false;
    } else if (start && token.Name == u"param") {
      // A parameter before the first entry has nothing to belong to.
      if (current < 0) continue;
      const QString name = token.Attribute(u"name").toUpper();
      const QString value = formats::DecodeCharacterReferences(token.Attribute(u"value"));
      if (name == u"NAME") aTree.Item(current).sName = value;
      else if (name == u"LOCAL") {
        // "page.htm#top" gives the page "page.htm" and the anchor "top". The split lets
        // AssignChmHelpContexts compare pages alone.
        const qsizetype hash = value.indexOf(u'#');
        aTree.Item(current).sUrl = hash < 0 ? value : value.left(hash);
        aTree.Item(current).sAnchor = hash < 0 ? QString() : value.mid(hash + 1);
      }
    } else if (start && token.Name == u"ul") {
      firstChildPending = true;
    } else if (end && token.Name == u"ul") {
      // A list that closes with the flag still set held no entry: current never went down, so it
      // must not go up.
      if (!firstChildPending && current >= 0) current = aTree.Parent(current);
      firstChildPending = false;
    }
  }
  return true;
}

// --- Context numbers ---

QHash<int, QString> ParseChmStrings(const QByteArray& aBytes) {
  QHash<int, QString> strings;
  const model::TZVCodePage codePage = model::SystemAnsiCodePage();
  qsizetype start = 0;
  for (qsizetype i = 0; i < aBytes.size(); ++i)
    if (aBytes[i] == '\0') {
      // The keys are byte offsets because "#IVB" refers to the texts that way: 00 61 62 00 gives
      // an empty text at 0 and "ab" at 1. Bytes after the last zero are dropped.
      strings.insert(int(start), model::AnsiToUnicodeCP(codePage, aBytes.mid(start, i - start)));
      start = i + 1;
    }
  return strings;
}

QList<QPair<int, int>> ParseChmIvb(const QByteArray& aBytes) {
  QList<QPair<int, int>> records;
  const auto word = [&](qsizetype at) {
    // Each byte passes through unsigned types, so one of 0x80 or more does not spread its sign
    // over the others.
    return std::int32_t(std::uint32_t(std::uint8_t(aBytes[at])) | std::uint32_t(std::uint8_t(aBytes[at + 1])) << 8 |
                        std::uint32_t(std::uint8_t(aBytes[at + 2])) << 16 |
                        std::uint32_t(std::uint8_t(aBytes[at + 3])) << 24);
  };
  // 20 bytes hold two records, at 4 and 12; 19 bytes hold only the first.
  for (qsizetype at = 4; at + 8 <= aBytes.size(); at += 8) records.append({word(at), word(at + 4)});
  return records;
}

void AssignChmHelpContexts(TChmTocTree& aTree, const QHash<int, QString>& aStrings,
                           const QList<QPair<int, int>>& aIvb) {
  const std::vector<int> order = aTree.PreOrder();
  // The first entry of each page in pre-order.
  QHash<QString, int> firstOfUrl;
  for (int node : order) {
    const QString& url = aTree.Item(node).sUrl;
    // Later entries of the same page, such as those that differ only in their anchor, get no
    // number.
    if (!firstOfUrl.contains(url)) firstOfUrl.insert(url, node);
  }
  for (const auto& [context, offset] : aIvb) {
    const auto text = aStrings.constFind(offset);
    // An offset must hit the first byte of a text; one that points into the middle is skipped.
    if (text == aStrings.cend()) continue;
    const auto node = firstOfUrl.constFind(*text);
    // When several records name the same page, the number of the last one stays.
    if (node != firstOfUrl.cend()) aTree.Item(*node).nHelpContext = context;
  }
}

}  // namespace vlx::import
