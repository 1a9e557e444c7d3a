// A write-only ZIP archive on libzip: entries are registered by Add and written at Close, into a
// file the packer creates or into a caller's stream. The first failure is sticky.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <list>

struct zip;
struct zip_source;

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

// The time stamped on each entry as it is added.
using TZVZipClock = std::function<QDateTime()>;

class TZVZipPacker {
 public:
  explicit TZVZipPacker(TZVZipClock aClock = {});
  ~TZVZipPacker();
  TZVZipPacker(const TZVZipPacker&) = delete;
  TZVZipPacker& operator=(const TZVZipPacker&) = delete;

  // Creates (or truncates) the file; false, and no target, when it cannot be created.
  bool CreateZipFile(const QString& aFileName);
  // The archive goes to aStream at Close, from its current position; the caller owns the stream.
  bool CreateZipInStream(vlx::rtl::TStream* aStream);

  // Registers one deflated entry; false (and Failed) for a refused name or without a target.
  bool Add(const QByteArray& aFileName, const QByteArray& aContent);
  bool Add(const QByteArray& aFileName, const char* aContent, quint32 aSize);
  // An entry kept uncompressed (method 0), as the ePub "mimetype" wants.
  bool AddStored(const QByteArray& aFileName, const QByteArray& aContent);
  // An entry read from a file at Close, so its bytes need not stay in memory.
  bool AddFile(const QByteArray& aFileName, const QString& aSourceFile);

  // Writes the archive; true when it is complete. After a failure a created file is removed and a
  // caller's stream is left as it was.
  bool Close();

  bool Failed() const { return FFailed; }
  // Names are relative, with forward slashes, no "..", no NUL, and given once.
  static bool IsValidEntryName(const QByteArray& aFileName);

 private:
  enum class TMethod { Deflate, Store };
  bool AddSource(const QByteArray& aFileName, ::zip_source* aSource, TMethod aMethod);
  bool AddBuffer(const QByteArray& aFileName, const QByteArray& aContent, TMethod aMethod);
  bool CheckName(const QByteArray& aFileName);
  bool Fail();
  void Discard();
  bool CopyBufferToStream();

  TZVZipClock FClock;
  ::zip* FZip = nullptr;
  ::zip_source* FBuffer = nullptr;
  vlx::rtl::TStream* FZipStream = nullptr;
  QString FZipFileName;
  QSet<QByteArray> FFileNames;
  // Contents libzip reads at Close.
  std::list<QByteArray> FContents;
  bool FFailed = false;
  bool FClosed = false;
};

}  // namespace vlx::formats
