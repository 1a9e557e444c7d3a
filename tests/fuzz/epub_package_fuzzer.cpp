// Fuzz target for the ePub importer's reading of an extracted book: the input, split at its first
// zero byte, is the package file and the NCX (or navigation document) beside a fixed container.
// Any input gives a manifest and a tree or a refusal, without a crash, a hang or a sanitizer
// report; the tree keeps its nesting cap, every entry is reached once, and no page path found
// leaves the work folder.
// CTest replays corpus/epub_package/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "import/importers/epub_file.h"

namespace {

void Write(const QString& aPath, const QByteArray& aBytes) {
  QDir().mkpath(QFileInfo(aPath).path());
  QFile out(aPath);
  if (!out.open(QIODevice::WriteOnly)) std::abort();
  out.write(aBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  const QByteArray bytes(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  const qsizetype split = bytes.indexOf('\0');
  const QByteArray package = split < 0 ? bytes : bytes.left(split);
  const QByteArray toc = split < 0 ? QByteArray() : bytes.mid(split + 1);

  QTemporaryDir parent;
  const QString work = parent.filePath(QStringLiteral("book")) + QLatin1Char('/');
  Write(work + QStringLiteral("META-INF/container.xml"),
        "<?xml version=\"1.0\"?><container version=\"1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
        "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
  Write(work + QStringLiteral("OEBPS/content.opf"), package);
  Write(work + QStringLiteral("OEBPS/toc.ncx"), toc);
  Write(work + QStringLiteral("OEBPS/nav.xhtml"), toc);
  Write(work + QStringLiteral("OEBPS/page.xhtml"), "<html/>");

  vlx::import::TEPubBook book(work);
  if (!book.FindContentFile()) return 0;
  bool malformed = false;
  if (!book.ParseContentFile(malformed)) return 0;
  const int maxDepth = 8;
  if (!book.ParseTocFile(maxDepth)) return 0;
  const vlx::import::THelpTocTree& tree = book.TocTree();
  const std::vector<int> order = tree.PreOrder();
  if (int(order.size()) != tree.Count()) std::abort();
  const QString inside = QDir(work).canonicalPath() + QLatin1Char('/');
  for (int node : order) {
    if (tree.Depth(node) > maxDepth) std::abort();
    const QString page = book.PagePath(tree.Item(node).sUrl);
    if (!page.isEmpty() && !QFileInfo(page).canonicalFilePath().startsWith(inside)) std::abort();
  }
  return 0;
}
