/*
 * Implements a server library's exports on top of a TDispatcher. A request block is checked,
 * viewed in place and passed to ProcessMessage, which leaves room for the size in front of its
 * response; TBlocks fills in that size and keeps the buffer until DllFreeMessage returns its
 * address. Event registration wraps the caller's C callback in a sink of the dispatcher's event
 * repository. Exceptions are turned into a response or a return value, or logged, since none may
 * cross the C boundary.
 */
#include "platform/remoting/dll_server.h"

#include <QByteArray>
#include <QUuid>
#include <QtEndian>
#include <mutex>
#include <unordered_map>

#include "platform/remoting/dispatcher.h"
#include "platform/remoting/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/log_categories.h"

namespace vlx::remoting {

namespace {

constexpr qsizetype SizeBytes = 4;

// The blocks handed out: each is the encoded response itself, written after room for its size,
// kept here until the caller gives it back, so a response is never copied into a block.
class TBlocks {
 public:
  // aFramed: SizeBytes of room, then the message (or nothing at all).
  void* Hand(QByteArray aFramed) noexcept {
    try {
      // An empty array means that not even an error could be encoded; it becomes a block with size
      // 0. Otherwise a frame of 104 bytes gets the size 100.
      if (aFramed.size() < SizeBytes) aFramed = QByteArray(SizeBytes, '\0');
      qToLittleEndian<quint32>(static_cast<quint32>(aFramed.size() - SizeBytes), aFramed.data());
      // Moving the array into the map hands over its buffer without relocating it, so this address
      // stays valid as both the key and the caller's block.
      void* block = aFramed.data();
      std::lock_guard lock(FLock);
      FHeld.emplace(block, std::move(aFramed));
      return block;
    } catch (...) {
      // Reached when memory runs out; the caller then gets nullptr instead of a block.
      return nullptr;
    }
  }
  void GiveBack(void* aBlock) noexcept {
    std::lock_guard lock(FLock);
    FHeld.erase(aBlock);
  }

 private:
  std::mutex FLock;
  std::unordered_map<void*, QByteArray> FHeld;
};

TBlocks& Blocks() {
  static TBlocks blocks;
  return blocks;
}

QByteArray ErrorResponse(const std::exception_ptr& aError) noexcept {
  try {
    TRoMessage m;
    ExceptionToMessage(aError, m);
    // Leaves the same room as ProcessMessage, so Hand can frame either kind of response.
    return EncodeMessage(m, false, SizeBytes);
  } catch (...) {
    return QByteArray();
  }
}

}  // namespace

void* DllProcessMessage(TDispatcher* aDispatcher, const void* aRequest) noexcept {
  QByteArray response;
  try {
    if (!aRequest) throw EMessageFormatError(QStringLiteral("No request block was given"));
    quint32 size = qFromLittleEndian<quint32>(aRequest);
    // Checked before the view is made, so a length over the limit is refused without reading the
    // bytes after it.
    if (static_cast<std::int64_t>(size) > RoLimits().MaxMessageBytes)
      throw EMessageFormatError(vlx::rtl::Format(QStringLiteral("The request of %u bytes is larger than %d bytes"),
                                                 {static_cast<unsigned>(size), RoLimits().MaxMessageBytes}));
    if (!aDispatcher) throw ERemotingError(QStringLiteral("The server is not running"));
    // A view of the caller's block, which outlives the call: the reader copies what it keeps.
    const QByteArray request =
        QByteArray::fromRawData(static_cast<const char*>(aRequest) + 4, static_cast<qsizetype>(size));
    response = aDispatcher->ProcessMessage(request, SizeBytes);
  } catch (...) {
    response = ErrorResponse(std::current_exception());
  }
  return Blocks().Hand(std::move(response));
}

void DllFreeMessage(void* aBlock) noexcept {
  if (aBlock) Blocks().GiveBack(aBlock);
}

int DllRegisterEventHandler(TDispatcher* aDispatcher, const unsigned char* aSessionId, TVlxDllEventCallback aCallback,
                            void* aContext) noexcept {
  if (!aDispatcher || !aSessionId) return 0;
  // Without a callback nothing is registered, but 1 still tells the caller that events are
  // available.
  if (!aCallback) return 1;
  try {
    QUuid id = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(aSessionId), 16));
    // The sink keeps both raw pointers, so aContext must stay valid for as long as the sink can be
    // called.
    aDispatcher->Events().AddSession(id, [aCallback, aContext](const QByteArray& aMessage) {
      aCallback(aContext, aMessage.constData(), static_cast<std::uint32_t>(aMessage.size()));
    });
    return 1;
  } catch (...) {
    return 0;
  }
}

void DllUnRegisterEventHandler(TDispatcher* aDispatcher, const unsigned char* aSessionId) noexcept {
  if (!aDispatcher || !aSessionId) return;
  try {
    aDispatcher->Events().RemoveSession(
        QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(aSessionId), 16)));
  } catch (...) {
    rtl::WarnCurrentException(rtl::lcPlatform(), "DllUnRegisterEventHandler");
  }
}

}  // namespace vlx::remoting
