/*
 * Implements byte streams whose exact-count calls rest on the virtual Read, Write and Seek of the
 * memory and file streams. Those primitives report a short or failed transfer through the count
 * they answer, and ReadBuffer and WriteBuffer turn a shortfall into an exception. The memory
 * stream keeps its logical size apart from its array's size, so bytes past FSize are spare room
 * and not content.
 */
#include "platform/rtl/streams.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>

namespace vlx::rtl {

// Finds the size by seeking to the end, then returns to the old position so the caller sees no
// move.
std::int64_t TStream::Size() {
  std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

std::int64_t TStream::Remaining() {
  std::int64_t rest = Size() - Position();
  return rest > 0 ? rest : 0;
}

// Makes one Read call and does not retry; after a failure the bytes already moved stay consumed.
void TStream::ReadBuffer(void* aBuffer, std::int64_t aCount) {
  if (aCount != 0 && Read(aBuffer, aCount) != aCount) throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* aBuffer, std::int64_t aCount) {
  if (aCount != 0 && Write(aBuffer, aCount) != aCount) throw EWriteError(QStringLiteral("Stream write error"));
}

QByteArray TStream::ReadBytes(std::int64_t aCount) {
  // Checked before the allocation, so a huge count taken from damaged data costs no memory.
  if (aCount < 0 || aCount > Remaining() || aCount > std::numeric_limits<qsizetype>::max() / 2)
    throw EReadError(QStringLiteral("Stream read error"));
  QByteArray result(static_cast<qsizetype>(aCount), Qt::Uninitialized);
  ReadBuffer(result.data(), aCount);
  return result;
}

QByteArray TStream::ReadRest() { return ReadBytes(Remaining()); }

std::int64_t TStream::CopyFrom(TStream& aSource, std::int64_t aCount) {
  // Zero selects the whole source, rewound first; it does not mean copying nothing.
  if (aCount == 0) {
    aSource.SetPosition(0);
    aCount = aSource.Size();
  }
  std::int64_t left = aCount;
  char buffer[65536];
  while (left > 0) {
    std::int64_t n = std::min<std::int64_t>(left, sizeof buffer);
    aSource.ReadBuffer(buffer, n);
    WriteBuffer(buffer, n);
    left -= n;
  }
  return aCount;
}

std::int64_t TBytesStream::Read(void* aBuffer, std::int64_t aCount) {
  // Seek does not clamp, so the position may lie before the start or past the end.
  if (aCount <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
  std::int64_t n = std::min<std::int64_t>(aCount, FSize - FPosition);
  std::memcpy(aBuffer, FBytes.constData() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

std::int64_t TBytesStream::Write(const void* aBuffer, std::int64_t aCount) {
  if (aCount <= 0 || FPosition < 0) return 0;
  std::int64_t end = FPosition + aCount;
  if (end > std::numeric_limits<qsizetype>::max() / 2) return 0;
  if (end > FBytes.size()) Grow(end);
  // A gap left by a seek past the end reads as zeros.
  if (FPosition > FSize) std::memset(FBytes.data() + FSize, 0, static_cast<size_t>(FPosition - FSize));
  std::memcpy(FBytes.data() + FPosition, aBuffer, static_cast<size_t>(aCount));
  FPosition = end;
  if (end > FSize) FSize = end;
  return aCount;
}

void TBytesStream::Grow(std::int64_t aEnd) {
  // Doubling keeps a run of small writes at amortised constant cost; FSize stays exact.
  constexpr std::int64_t limit = std::numeric_limits<qsizetype>::max() / 2;
  // With a capacity of 100, a write ending at 101 asks for 200.
  if (aEnd > FBytes.capacity())
    FBytes.reserve(
        static_cast<qsizetype>(std::max(aEnd, std::min<std::int64_t>(limit, 2 * std::int64_t(FBytes.capacity())))));
  // Spanning the whole capacity lets later small writes skip the resize.
  FBytes.resize(std::max<qsizetype>(FBytes.capacity(), static_cast<qsizetype>(aEnd)));
}

std::int64_t TBytesStream::Seek(std::int64_t aOffset, TSeekOrigin aOrigin) {
  switch (aOrigin) {
    case TSeekOrigin::soBeginning: FPosition = aOffset; break;
    case TSeekOrigin::soCurrent: FPosition += aOffset; break;
    case TSeekOrigin::soEnd: FPosition = FSize + aOffset; break;
  }
  return FPosition;
}

void TBytesStream::Reserve(std::int64_t aCount) {
  if (aCount <= 0 || FPosition < 0) return;
  // Only a hint: a wild estimate takes no more than this at once.
  const std::int64_t end = FPosition + std::min<std::int64_t>(aCount, std::int64_t(256) << 20);
  if (end > FBytes.capacity() && end <= std::numeric_limits<qsizetype>::max() / 2)
    FBytes.reserve(static_cast<qsizetype>(end));
}

void TBytesStream::SetSize(std::int64_t aNewSize) {
  if (aNewSize < 0 || aNewSize > std::numeric_limits<qsizetype>::max() / 2)
    throw EStreamError(QStringLiteral("Invalid stream size"));
  // Cutting to FSize first drops the spare bytes; growing straight from the larger array would
  // expose their old contents instead of zeros.
  FBytes.resize(static_cast<qsizetype>(FSize));
  FBytes.resize(static_cast<qsizetype>(aNewSize), '\0');
  FSize = aNewSize;
  // A shrink pulls the position back to the new end.
  if (FPosition > aNewSize) FPosition = aNewSize;
}

struct TFileStream::TImpl {
  QFile File;
};

TFileStream::TFileStream(const QString& aFileName, TMode aMode) : FImpl(std::make_unique<TImpl>()) {
  FImpl->File.setFileName(aFileName);
  QIODevice::OpenMode mode = QIODevice::ReadOnly;
  if (aMode == TMode::fmCreate) mode = QIODevice::ReadWrite | QIODevice::Truncate;
  // QFile creates a missing file in this mode too.
  if (aMode == TMode::fmOpenReadWrite) mode = QIODevice::ReadWrite;
  if (!FImpl->File.open(mode))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, FImpl->File.errorString()));
}

// Defined here because unique_ptr needs the complete TImpl to destroy it.
TFileStream::~TFileStream() = default;

std::int64_t TFileStream::Read(void* aBuffer, std::int64_t aCount) {
  if (aCount <= 0) return 0;
  qint64 n = FImpl->File.read(static_cast<char*>(aBuffer), aCount);
  // A device error looks like the end of the file here; ReadBuffer then raises.
  return n < 0 ? 0 : n;
}

std::int64_t TFileStream::Write(const void* aBuffer, std::int64_t aCount) {
  if (aCount <= 0) return 0;
  qint64 n = FImpl->File.write(static_cast<const char*>(aBuffer), aCount);
  return n < 0 ? 0 : n;
}

std::int64_t TFileStream::Seek(std::int64_t aOffset, TSeekOrigin aOrigin) {
  std::int64_t target = aOffset;
  if (aOrigin == TSeekOrigin::soCurrent) target += FImpl->File.pos();
  if (aOrigin == TSeekOrigin::soEnd) target += FImpl->File.size();
  // A negative target is ignored and the unchanged position answered, while TBytesStream keeps a
  // negative position.
  if (target >= 0) FImpl->File.seek(target);
  return FImpl->File.pos();
}

void TFileStream::SetSize(std::int64_t aNewSize) {
  if (!FImpl->File.resize(aNewSize)) throw EStreamError(QStringLiteral("Invalid stream size"));
}

std::int64_t TFileStream::Size() { return FImpl->File.size(); }

}  // namespace vlx::rtl
