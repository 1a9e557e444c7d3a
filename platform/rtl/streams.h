// Byte streams with Delphi semantics: TStream (abstract), TBytesStream (over a QByteArray) and
// TFileStream (over a QFile). Positions and sizes are 64-bit; Read and Write move at most what was
// asked and answer the count moved; ReadBuffer and WriteBuffer raise when the full count cannot move.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/rtl/exception.h"

namespace vlx::rtl {

VLX_DECLARE_EXCEPTION(EStreamError, Exception)
VLX_DECLARE_EXCEPTION(EReadError, EStreamError)
VLX_DECLARE_EXCEPTION(EWriteError, EStreamError)
VLX_DECLARE_EXCEPTION(EFOpenError, EStreamError)

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Moves up to aCount bytes; answers how many moved (0 at the end or for a negative count).
  virtual std::int64_t Read(void* aBuffer, std::int64_t aCount) = 0;
  virtual std::int64_t Write(const void* aBuffer, std::int64_t aCount) = 0;
  // Answers the new position; seeking past the end is allowed (a later write fills the gap).
  virtual std::int64_t Seek(std::int64_t aOffset, TSeekOrigin aOrigin) = 0;
  virtual void SetSize(std::int64_t aNewSize) = 0;
  virtual std::int64_t Size();
  // A hint that about aCount more bytes follow the position; a stream in memory makes room for
  // them at once. Changes neither the size nor the position.
  virtual void Reserve(std::int64_t aCount) { (void)aCount; }

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t aPosition) { Seek(aPosition, TSeekOrigin::soBeginning); }
  // Bytes from the position to the end, 0 when the position lies past the end.
  virtual std::int64_t Remaining();

  // EReadError "Stream read error" / EWriteError "Stream write error" when short.
  void ReadBuffer(void* aBuffer, std::int64_t aCount);
  void WriteBuffer(const void* aBuffer, std::int64_t aCount);
  void WriteBytes(const QByteArray& aBytes) { WriteBuffer(aBytes.constData(), aBytes.size()); }
  // Reads exactly aCount bytes (EReadError when fewer remain; nothing is allocated before the check).
  QByteArray ReadBytes(std::int64_t aCount);
  // Everything from the position to the end.
  QByteArray ReadRest();
  // Copies aCount bytes from aSource (0: all of aSource from its beginning); answers the count.
  std::int64_t CopyFrom(TStream& aSource, std::int64_t aCount);
};

// A stream over its own QByteArray; the array grows as written, its capacity geometrically.
class TBytesStream : public TStream {
 public:
  TBytesStream() = default;
  explicit TBytesStream(QByteArray aBytes) : FBytes(std::move(aBytes)), FSize(FBytes.size()) {}

  std::int64_t Read(void* aBuffer, std::int64_t aCount) override;
  std::int64_t Write(const void* aBuffer, std::int64_t aCount) override;
  std::int64_t Seek(std::int64_t aOffset, TSeekOrigin aOrigin) override;
  void SetSize(std::int64_t aNewSize) override;
  std::int64_t Size() override { return FSize; }
  std::int64_t Remaining() override { return FPosition < FSize ? FSize - FPosition : 0; }
  void Reserve(std::int64_t aCount) override;

  const QByteArray& Bytes() const {
    if (FBytes.size() != FSize) FBytes.resize(static_cast<qsizetype>(FSize));
    return FBytes;
  }

 private:
  // Makes room for aEnd bytes at least, doubling the capacity; the array then spans its capacity.
  void Grow(std::int64_t aEnd);

  // Past FSize the array holds room for writes (its size follows its capacity, so a write does not
  // resize it); Bytes() cuts it to FSize.
  mutable QByteArray FBytes;
  std::int64_t FSize = 0;
  std::int64_t FPosition = 0;
};

// A file stream. fmCreate creates or truncates; fmOpenRead reads; fmOpenReadWrite keeps the content.
// Raises EFOpenError "Cannot open file \"<name>\". <reason>" when the file cannot be opened.
class TFileStream : public TStream {
 public:
  enum class TMode { fmCreate, fmOpenRead, fmOpenReadWrite };
  TFileStream(const QString& aFileName, TMode aMode);
  ~TFileStream() override;

  std::int64_t Read(void* aBuffer, std::int64_t aCount) override;
  std::int64_t Write(const void* aBuffer, std::int64_t aCount) override;
  std::int64_t Seek(std::int64_t aOffset, TSeekOrigin aOrigin) override;
  void SetSize(std::int64_t aNewSize) override;
  std::int64_t Size() override;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::rtl
