// Fuzz target for the zip extraction of imports: any input is extracted or refused without a
// crash, and nothing is ever written outside the target folder.
// CTest replays corpus/import_zip/ through replay_main.cpp; longer runs use libFuzzer (ARCHITECTURE.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include "import/common/zip_extract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  QTemporaryDir parent;
  const QString work = parent.filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  vlx::import::TZipExtractLimits limits;
  limits.MaxEntries = 1000;
  limits.MaxUnpackedBytes = 1 << 22;
  try {
    vlx::import::ExtractZipBytes(QByteArray(reinterpret_cast<const char*>(aData), qsizetype(aSize)),
                                 QStringLiteral("fuzz.zip"), work, limits);
  } catch (const vlx::import::EZipExtractError&) {}
  // The parent holds the work folder and nothing else.
  if (QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) !=
      QStringList{QStringLiteral("work")})
    std::abort();
  QDirIterator it(work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    if (it.nextFileInfo().isSymLink()) std::abort();
  return 0;
}
