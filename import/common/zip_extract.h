// Extraction of zip archives (ePub books, extension packages) into an import's work folder. Names
// stored in an archive are outside input: an entry is written only under its own name inside the
// target folder, and an archive cannot make the extraction fill the disk.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/rtl/exception.h"

namespace vlx::import {

// The archive cannot be opened or read, or it exceeds a limit; what was written before stays.
VLX_DECLARE_EXCEPTION(EZipExtractError, vlx::rtl::EInOutError)

struct TZipExtractLimits {
  std::int64_t MaxEntries = 100000;
  std::int64_t MaxUnpackedBytes = std::int64_t(1) << 30;  // 1 GiB over all entries
};

struct TZipExtractResult {
  int FilesWritten = 0;
  // One line per entry left out, naming it and why.
  QStringList Refused;
};

// Writes every file entry of the archive below aTargetFolder (which must exist), creating the
// folders of its stored path; "\" in a stored name counts as "/". An entry is refused (skipped,
// listed in Refused) when it is a symbolic link or ConfinedPath (work_folder.h) refuses its name. Raises
// EZipExtractError when the archive is not a readable zip ("The archive "<file>" cannot be read: <reason>"), holds more
// than MaxEntries entries, or unpacks to more than MaxUnpackedBytes.
TZipExtractResult ExtractZipFile(const QString& aArchive, const QString& aTargetFolder,
                                 const TZipExtractLimits& aLimits = {});
// The same over an archive held in memory; aDisplayName names it in messages.
TZipExtractResult ExtractZipBytes(const QByteArray& aArchive, const QString& aDisplayName, const QString& aTargetFolder,
                                  const TZipExtractLimits& aLimits = {});

}  // namespace vlx::import
