/*
 * Writes and resizes report through Changed, which calls the handler at once or leaves a flag for
 * the outermost EndUpdate.
 */
#include "platform/dataset/blobstream.h"

namespace vlx::dataset {

std::int64_t TBlobStream::Write(const void* aBuffer, std::int64_t aCount) {
  const std::int64_t n = TBytesStream::Write(aBuffer, aCount);
  if (n > 0) Changed();
  return n;
}

void TBlobStream::SetSize(std::int64_t aNewSize) {
  if (aNewSize == Size()) return;
  TBytesStream::SetSize(aNewSize);
  Changed();
}

void TBlobStream::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FChangedInUpdate) {
    // Cleared before the handler runs, so a bracket opened inside it starts with no change
    // recorded.
    FChangedInUpdate = false;
    if (FOnChange) FOnChange();
  }
}

void TBlobStream::Load(const QByteArray& aBytes) {
  // The qualified base calls bypass the overrides above, which would report a change.
  TBytesStream::SetSize(0);
  SetPosition(0);
  TBytesStream::Write(aBytes.constData(), aBytes.size());
  SetPosition(0);
}

void TBlobStream::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  if (FOnChange) FOnChange();
}

}  // namespace vlx::dataset
