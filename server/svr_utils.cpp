/*
 * Answers questions about project files and about the process's memory by asking the file system,
 * the allocator and Linux's /proc. The functions share no state and can be called in any order.
 */
#include "server/svr_utils.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>

#include "platform/rtl/exception.h"
#include "platform/rtl/sanitizer.h"

#if defined(VLX_ASAN)
// The sanitizer's allocator replaces malloc's, so its own count is the one to ask.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vlx::server {

// Judges by the first two bytes, not by the file extension; "SQLite format 3" starts with SQ.
// Missing, unopenable or shorter files are unknown, but a read error raises.
int DetectProjectFileKind(const QString& aFileName) {
  if (!QFileInfo(aFileName).isFile()) return VlxFileKindUnknown;
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return VlxFileKindUnknown;
  char head[2];
  qint64 read = file.read(head, 2);
  if (read < 0) throw rtl::EInOutError(file.errorString());
  if (read < 2) return VlxFileKindUnknown;
  if (head[0] == 'S' && head[1] == 'Q') return VlxFileKindSQLite;
  if (head[0] == '<' && head[1] == '?') return VlxFileKindXml;
  if (head[0] == 'P' && head[1] == 'K') return VlxFileKindZip;
  return VlxFileKindUnknown;
}

bool IsProjectFileReadOnly(const QString& aFileName) {
  const QByteArray path = aFileName.toLocal8Bit();
  struct stat st;
  if (::stat(path.constData(), &st) != 0) return false;
  // The owner's write bit is tested on its own because access() grants root writing even without
  // it.
  if ((st.st_mode & S_IWUSR) == 0) return true;
  return ::access(path.constData(), W_OK) != 0;
}

bool IsProjectFileUnreadable(const QString& aFileName) {
  const QByteArray path = aFileName.toLocal8Bit();
  struct stat st;
  // Denied access to a parent folder counts as unreadable; a missing file does not.
  if (::stat(path.constData(), &st) != 0) return errno == EACCES;
  return ::access(path.constData(), R_OK) != 0;
}

quint32 GetMemoryManagerUsage() {
#if defined(VLX_ASAN)
  return quint32(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 info = mallinfo2();
  // Adds the heap bytes in use to the blocks malloc mapped separately.
  return quint32(info.uordblks + info.hblkhd);
#endif
}

quint32 GetPageFileUsage() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return 0;
  quint64 kilobytes = 0;
  bool found = false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // Private memory is what is resident plus what is swapped out: 2000 kB and 500 kB give 2500 *
    // 1024 = 2560000 bytes.
    if (line.startsWith("RssAnon:") || line.startsWith("VmSwap:")) {
      QList<QByteArray> parts = line.simplified().split(' ');
      if (parts.size() >= 2) {
        kilobytes += parts[1].toULongLong();
        found = true;
      }
    }
  }
  return found ? quint32(kilobytes * 1024) : 0;
}

QString StreamMD5Hex(QIODevice& aStream) {
  // Rewinds first, so the hash covers the whole stream wherever the caller left it.
  aStream.seek(0);
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(&aStream);
  return QString::fromLatin1(hash.result().toHex());
}

}  // namespace vlx::server
