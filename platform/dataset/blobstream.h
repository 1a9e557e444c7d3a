// A byte stream that tells its owner when its content changes; the content streams of the typed
// rules are of this kind.
//
// Every write or resize made outside an update bracket calls the change handler once, after the
// change; inside a bracket (BeginUpdate ... EndUpdate, nestable) the handler is called once when
// the outermost EndUpdate closes a bracket in which something changed. Load replaces the content
// and rewinds without calling the handler (for the owner filling the stream).
#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

#include "platform/rtl/streams.h"

namespace vlx::dataset {

class TBlobStream : public rtl::TBytesStream {
 public:
  TBlobStream() = default;
  TBlobStream(const TBlobStream&) = delete;
  TBlobStream& operator=(const TBlobStream&) = delete;

  std::int64_t Write(const void* aBuffer, std::int64_t aCount) override;
  void SetSize(std::int64_t aNewSize) override;

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }

  void SetOnChange(std::function<void()> aHandler) { FOnChange = std::move(aHandler); }
  void Load(const QByteArray& aBytes);

 private:
  void Changed();

  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
  std::function<void()> FOnChange;
};

}  // namespace vlx::dataset
