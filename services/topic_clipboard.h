// The topic clipboard service: holds the bytes of copied topics (the stream of data/topics'
// clipboard form) between a copy and a paste. In a command run the bytes stay in the process; the
// window installs a system-clipboard back end, which puts them on the system clipboard under
// MimeType() (and reads whatever another program put there). Singleton; main thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "shared/vlx_service.h"

namespace vlx::services {

// The system clipboard as the window reaches it: Get answers nullopt when the clipboard holds no
// data of the MIME type.
struct TVlxTopicClipboardBackend {
  std::function<std::optional<QByteArray>(const QString& aMimeType)> Get;
  std::function<void(const QString& aMimeType, const QByteArray& aBytes)> Set;
};

class IVlxCliServiceTopicClipboard : public virtual IVlxService {
 public:
  // Replaces the clipboard's content with the bytes.
  virtual void SetTopicData(const QByteArray& aBytes) = 0;
  // The bytes last set (by any program, with a back end); nullopt when there are none.
  virtual std::optional<QByteArray> GetTopicData() = 0;
  // The MIME type of the topic clipboard format.
  virtual QString MimeType() const = 0;
  // A back end with both functions, or an empty one for the in-process clipboard again.
  virtual void SetBackend(TVlxTopicClipboardBackend aBackend) = 0;
};

class TVlxCliServiceTopicClipboard : public TVlxService, public IVlxCliServiceTopicClipboard {
  VLX_CLASS_NAME(TVlxCliServiceTopicClipboard)
 public:
  void SetTopicData(const QByteArray& aBytes) override;
  std::optional<QByteArray> GetTopicData() override;
  QString MimeType() const override;
  void SetBackend(TVlxTopicClipboardBackend aBackend) override;

 private:
  std::optional<QByteArray> FBytes;
  TVlxTopicClipboardBackend FBackend;
};

}  // namespace vlx::services
