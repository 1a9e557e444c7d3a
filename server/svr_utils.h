// Routines only the server has: the kind of a project file by its first two bytes, the read-only
// test, two measures of memory in use and the MD5 digest of a stream.
#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

namespace vlx::server {

// File kinds by the first two bytes.
inline constexpr int VlxFileKindUnknown = -1;  // anything else, fewer than two bytes, no such file
inline constexpr int VlxFileKindXml = 1;       // "<?": the oldest project format
inline constexpr int VlxFileKindZip = 2;       // "PK": the next older project format
inline constexpr int VlxFileKindSQLite = 3;    // "SQ": a current project file

// Raises rtl::EInOutError when the opened file cannot be read.
int DetectProjectFileKind(const QString& aFileName);

// True when the file exists and its mode has no owner write bit, or the process may not write it.
// Looks at the mode bits, so a file made read-only counts as such also for root. A missing file
// is not read-only.
bool IsProjectFileReadOnly(const QString& aFileName);
// True when the file exists and the process may not read it (a missing file is not unreadable).
bool IsProjectFileUnreadable(const QString& aFileName);

// Bytes the process's allocator has handed out and not taken back (wraps at 32 bits).
quint32 GetMemoryManagerUsage();
// Private memory committed to the process (resident anonymous plus swapped), 0 when unknown.
quint32 GetPageFileUsage();

// Rewinds the stream and returns the MD5 digest of its whole content in lower-case hex.
QString StreamMD5Hex(QIODevice& aStream);

}  // namespace vlx::server
