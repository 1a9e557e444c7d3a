// Fuzz target for the CHM container as the importer unpacks it through chmlib: any input unpacks
// or is refused with EChmUnpackError, without a crash, a hang or a sanitizer report, and nothing
// is written outside the target folder or as a link.
// CTest replays corpus/chm_container/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "import/importers/chm_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  QTemporaryDir parent;
  const QString file = parent.filePath(QStringLiteral("fuzz.chm"));
  const QString work = parent.filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) std::abort();
    out.write(reinterpret_cast<const char*>(aData), qint64(aSize));
  }
  vlx::import::TChmUnpackLimits limits;
  limits.MaxObjects = 1000;
  limits.MaxUnpackedBytes = 1 << 22;
  try {
    vlx::import::UnpackChmFile(file, work, limits);
  } catch (const vlx::import::EChmUnpackError&) {}
  const QStringList expected{QStringLiteral("fuzz.chm"), QStringLiteral("work")};
  if (QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) != expected)
    std::abort();
  QDirIterator it(work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    if (it.nextFileInfo().isSymLink()) std::abort();
  return 0;
}
