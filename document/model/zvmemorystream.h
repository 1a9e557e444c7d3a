// The memory stream of every model reader and writer: capacity grows in steps of 256 KiB.
// Sizes and positions are 64-bit; a size the process cannot hold or allocate raises EStreamError
// "Out of memory while expanding memory stream" instead of failing silently.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/rtl/streams.h"

namespace vlx::model {

class TZVMemoryStream : public vlx::rtl::TStream {
 public:
  static constexpr std::int64_t MemoryDelta = 262144;

  TZVMemoryStream() = default;
  explicit TZVMemoryStream(const QByteArray& aBytes);
  TZVMemoryStream(const TZVMemoryStream&) = delete;
  TZVMemoryStream& operator=(const TZVMemoryStream&) = delete;
  ~TZVMemoryStream() override;

  // Nothing (0) for a negative position or count or an end position that is not positive.
  std::int64_t Read(void* aBuffer, std::int64_t aCount) override;
  // Into aBuffer from aOffset on; nothing when the range lies outside the buffer.
  std::int64_t Read(QByteArray& aBuffer, qsizetype aOffset, std::int64_t aCount);
  std::int64_t Write(const void* aBuffer, std::int64_t aCount) override;
  std::int64_t Seek(std::int64_t aOffset, vlx::rtl::TSeekOrigin aOrigin) override;
  // Sets the capacity and the size; a position beyond the new size moves to the end.
  void SetSize(std::int64_t aNewSize) override;
  std::int64_t Size() override { return FSize; }

  void Clear();
  void LoadFromStream(vlx::rtl::TStream& aStream);
  // Raises EFOpenError when the file cannot be opened.
  void LoadFromFile(const QString& aFileName);
  void SaveToStream(vlx::rtl::TStream& aStream);
  void SaveToFile(const QString& aFileName);

  char* Memory() { return FMemory; }
  const char* Memory() const { return FMemory; }
  std::int64_t Capacity() const { return FCapacity; }
  QByteArray Bytes() const { return QByteArray(FMemory, static_cast<qsizetype>(FSize)); }

 private:
  void SetCapacity(std::int64_t aNewCapacity);

  std::int64_t FCapacity = 0;
  char* FMemory = nullptr;
  std::int64_t FSize = 0;
  std::int64_t FPosition = 0;
};

}  // namespace vlx::model
