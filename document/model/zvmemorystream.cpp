/*
 * Keeps a byte stream in one realloc-managed block, with size, capacity and position as separate
 * numbers. Write and SetSize grow the block through SetCapacity and fill any new gap with zeros.
 * Seek accepts a position below zero or past the end; Read and Write judge it when they run.
 * Loading and saving move the whole contents, whatever the position.
 */
#include "document/model/zvmemorystream.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace vlx::model {

namespace {
[[noreturn]] void RaiseOutOfMemory() {
  throw vlx::rtl::EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
}
}  // namespace

TZVMemoryStream::TZVMemoryStream(const QByteArray& aBytes) {
  WriteBuffer(aBytes.constData(), aBytes.size());
  // Writing left the position at the end; the first Read has to start at the first byte.
  FPosition = 0;
}

TZVMemoryStream::~TZVMemoryStream() { std::free(FMemory); }

void TZVMemoryStream::SetCapacity(std::int64_t aNewCapacity) {
  // Rounds up to whole steps, so 1 becomes 262144 and 262145 becomes 524288. A request equal to
  // the current size is taken exactly, without spare room.
  if (aNewCapacity > 0 && aNewCapacity != FSize) {
    if (aNewCapacity > std::numeric_limits<std::int64_t>::max() - MemoryDelta) RaiseOutOfMemory();
    aNewCapacity = (aNewCapacity + MemoryDelta - 1) / MemoryDelta * MemoryDelta;
  }
  if (aNewCapacity == FCapacity) return;
  if (aNewCapacity <= 0) {
    std::free(FMemory);
    FMemory = nullptr;
    FCapacity = 0;
    return;
  }
  if (static_cast<std::uint64_t>(aNewCapacity) > std::numeric_limits<size_t>::max()) RaiseOutOfMemory();
  // The result goes to a local first: when realloc fails, the old block stays valid and FMemory
  // still owns it.
  void* memory = std::realloc(FMemory, static_cast<size_t>(aNewCapacity));
  if (!memory) RaiseOutOfMemory();
  FMemory = static_cast<char*>(memory);
  FCapacity = aNewCapacity;
}

std::int64_t TZVMemoryStream::Read(void* aBuffer, std::int64_t aCount) {
  if (FPosition < 0 || aCount < 0) return 0;
  const std::int64_t left = FSize - FPosition;
  if (left <= 0) return 0;
  const std::int64_t n = aCount < left ? aCount : left;
  std::memcpy(aBuffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

std::int64_t TZVMemoryStream::Read(QByteArray& aBuffer, qsizetype aOffset, std::int64_t aCount) {
  // Subtracting the offset instead of adding it to the count keeps the test free of overflow.
  if (aOffset < 0 || aCount < 0 || aCount > aBuffer.size() - aOffset) return 0;
  return Read(aBuffer.data() + aOffset, aCount);
}

std::int64_t TZVMemoryStream::Write(const void* aBuffer, std::int64_t aCount) {
  if (FPosition < 0 || aCount < 0) return 0;
  if (aCount > std::numeric_limits<std::int64_t>::max() - FPosition) RaiseOutOfMemory();
  const std::int64_t end = FPosition + aCount;
  if (end <= 0) return 0;
  if (end > FSize) {
    // FSize must still be the old size here, because the gap is measured from it: size 10,
    // position 15 and 5 bytes zero bytes 10 to 14 and end at size 20.
    if (end > FCapacity) SetCapacity(end);
    // A gap left by seeking past the end reads as zeros.
    if (FPosition > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(FMemory + FPosition, aBuffer, static_cast<size_t>(aCount));
  FPosition = end;
  return aCount;
}

std::int64_t TZVMemoryStream::Seek(std::int64_t aOffset, vlx::rtl::TSeekOrigin aOrigin) {
  switch (aOrigin) {
    case vlx::rtl::TSeekOrigin::soBeginning: FPosition = aOffset; break;
    case vlx::rtl::TSeekOrigin::soCurrent: FPosition += aOffset; break;
    case vlx::rtl::TSeekOrigin::soEnd: FPosition = FSize + aOffset; break;
  }
  return FPosition;
}

void TZVMemoryStream::SetSize(std::int64_t aNewSize) {
  if (aNewSize < 0) aNewSize = 0;
  const std::int64_t oldPosition = FPosition;
  // May throw, so it runs before FSize changes and a failed growth leaves size and contents as
  // they were.
  SetCapacity(aNewSize);
  if (aNewSize > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(aNewSize - FSize));
  FSize = aNewSize;
  if (oldPosition > aNewSize) Seek(0, vlx::rtl::TSeekOrigin::soEnd);
}

void TZVMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TZVMemoryStream::LoadFromStream(vlx::rtl::TStream& aStream) {
  aStream.SetPosition(0);
  const std::int64_t count = aStream.Size();
  SetSize(count);
  // An empty source leaves FMemory null, so there is no buffer to read into.
  if (count != 0) aStream.ReadBuffer(FMemory, count);
  FPosition = 0;
}

void TZVMemoryStream::LoadFromFile(const QString& aFileName) {
  vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
  LoadFromStream(file);
}

void TZVMemoryStream::SaveToStream(vlx::rtl::TStream& aStream) {
  if (FSize != 0) aStream.WriteBuffer(FMemory, FSize);
}

void TZVMemoryStream::SaveToFile(const QString& aFileName) {
  vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
  SaveToStream(file);
}

}  // namespace vlx::model
