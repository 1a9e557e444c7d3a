/*
 * Each call looks at FBackend afresh and goes either to the back end or to the in-process FBytes.
 */
#include "services/topic_clipboard.h"

#include "shared/stringres/vlx_stringres.h"

namespace vlx::services {

void TVlxCliServiceTopicClipboard::SetTopicData(const QByteArray& aBytes) {
  if (FBackend.Set) FBackend.Set(MimeType(), aBytes);
  else FBytes = aBytes;
}

std::optional<QByteArray> TVlxCliServiceTopicClipboard::GetTopicData() {
  return FBackend.Get ? FBackend.Get(MimeType()) : FBytes;
}

QString TVlxCliServiceTopicClipboard::MimeType() const {
  return ClipboardFormatMimeType(QString::fromLatin1(VlxTopicClipboardFormatName));
}

// A half-filled back end counts as none. FBytes stays untouched, so earlier in-process bytes show
// again.
void TVlxCliServiceTopicClipboard::SetBackend(TVlxTopicClipboardBackend aBackend) {
  if (aBackend.Get && aBackend.Set) FBackend = std::move(aBackend);
  else FBackend = {};
}

}  // namespace vlx::services
