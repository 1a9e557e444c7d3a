/*
 * Calls a server library inside this process through four exported functions. Load resolves the
 * exports into TImpl, and Exchange frames a request, passes it to the library and shows the answer
 * to a reader before the library frees it; Dispatch and DispatchAndDecode differ only in that
 * reader. Events come the other way, from the library through EventTrampoline to DeliverEvent.
 * FRegistered lists the sessions whose registrations must be withdrawn before the library is
 * closed.
 */
#include "platform/remoting/dll_channel.h"

#include <dlfcn.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

#include "platform/remoting/dll_abi.h"
#include "platform/rtl/format.h"

namespace vlx::remoting {

using vlx::rtl::Format;

// Either wholly empty or wholly filled: Load and Unload replace it in one assignment, so a
// non-null Handle means that the four functions can be called.
struct TDllChannel::TImpl {
  void* Handle = nullptr;
  TVlxDllProcessMessage Process = nullptr;
  TVlxDllFreeMessage Free = nullptr;
  TVlxDllRegisterEventHandler Register = nullptr;
  TVlxDllUnRegisterEventHandler UnRegister = nullptr;
};

TDllChannel::TDllChannel(const QString& aLibraryPath) : FLibraryPath(aLibraryPath), FImpl(std::make_unique<TImpl>()) {}

TDllChannel::~TDllChannel() {
  FOnUnloaded = nullptr;  // the owner may be going away too
  Unload();
}

void TDllChannel::SetLibraryPath(const QString& aLibraryPath) {
  if (aLibraryPath == FLibraryPath) return;
  Unload();
  FLibraryPath = aLibraryPath;
}

bool TDllChannel::IsLoaded() const { return FImpl->Handle != nullptr; }

void TDllChannel::Load() {
  if (IsLoaded()) return;
  if (FLibraryPath.isEmpty()) throw EChannelError(QStringLiteral("No server library is set"));
  if (!QDir::isAbsolutePath(FLibraryPath))
    throw EChannelError(
        Format(QStringLiteral("The server library \"%s\" is not given by an absolute path"), {FLibraryPath}));
  QFileInfo info(FLibraryPath);
  if (!info.exists() || info.isDir())
    throw EChannelError(Format(QStringLiteral("The server library \"%s\" does not exist"), {FLibraryPath}));

  QByteArray path = QFile::encodeName(FLibraryPath);
  // Clears an older error, so that the text read after a failed dlopen belongs to that call.
  dlerror();
  // RTLD_NOW makes an unresolved function symbol fail here rather than at its first call;
  // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
  void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    throw EChannelError(Format(QStringLiteral("The server library \"%s\" could not be loaded: %s"),
                               {FLibraryPath, QString::fromLocal8Bit(reason ? reason : "unknown reason")}));
  }
  auto resolve = [&](const char* aName) {
    void* symbol = dlsym(handle, aName);
    if (!symbol) {
      // Closes the library before raising. FImpl has not been touched yet, so the channel stays
      // unloaded and a later Load starts afresh.
      dlclose(handle);
      throw EChannelError(Format(QStringLiteral("The server library \"%s\" has no export \"%s\""),
                                 {FLibraryPath, QString::fromLatin1(aName)}));
    }
    return symbol;
  };
  TImpl loaded;
  loaded.Process = reinterpret_cast<TVlxDllProcessMessage>(resolve(DllProcessMessageName));
  loaded.Free = reinterpret_cast<TVlxDllFreeMessage>(resolve(DllFreeMessageName));
  loaded.Register = reinterpret_cast<TVlxDllRegisterEventHandler>(resolve(DllRegisterEventHandlerName));
  loaded.UnRegister = reinterpret_cast<TVlxDllUnRegisterEventHandler>(resolve(DllUnRegisterEventHandlerName));
  loaded.Handle = handle;
  *FImpl = loaded;
  // Runs last, so the callback finds IsLoaded() true and may use the channel.
  if (FOnLoaded) FOnLoaded();
}

void TDllChannel::Unload() {
  if (!IsLoaded()) return;
  // The library holds this channel's address and EventTrampoline for each of these sessions, so
  // they are withdrawn while UnRegister can still be called, before dlclose.
  for (const QUuid& id : FRegistered) {
    QByteArray raw = id.toRfc4122();
    FImpl->UnRegister(reinterpret_cast<const unsigned char*>(raw.constData()));
  }
  FRegistered.clear();
  dlclose(FImpl->Handle);
  *FImpl = TImpl();
  if (FOnUnloaded) FOnUnloaded();
}

void TDllChannel::Exchange(const QByteArray& aRequest, const std::function<void(const QByteArray& aResponse)>& aRead) {
  Load();
  // The block is a 4-byte length and then the message: a request of 300 bytes makes 304, beginning
  // 2C 01 00 00.
  QByteArray block(aRequest.size() + 4, Qt::Uninitialized);
  qToLittleEndian<quint32>(static_cast<quint32>(aRequest.size()), block.data());
  std::memcpy(block.data() + 4, aRequest.constData(), static_cast<std::size_t>(aRequest.size()));

  void* answer = FImpl->Process(block.constData());
  if (!answer)
    throw EChannelError(Format(QStringLiteral("The server library \"%s\" gave no response"), {FLibraryPath}));
  // Frees the block on each way out, including the raise below for a bad size and an exception
  // from aRead. It uses the library's own Free, so the library must stay loaded until then.
  struct TGiveBack {
    TImpl& Impl;
    void* Block;
    ~TGiveBack() { Impl.Free(Block); }
  } giveBack{*FImpl, answer};
  quint32 size = qFromLittleEndian<quint32>(answer);
  // A view of the block: whatever the reader keeps, it copies.
  QByteArray response;
  // A size of zero and one over the limit both leave response empty, so the one check below
  // refuses both.
  if (static_cast<std::int64_t>(size) <= RoLimits().MaxMessageBytes)
    response = QByteArray::fromRawData(static_cast<const char*>(answer) + 4, static_cast<qsizetype>(size));
  if (response.isEmpty())
    throw EChannelError(
        Format(QStringLiteral("The server library \"%s\" gave an empty or oversized response"), {FLibraryPath}));
  aRead(response);
}

QByteArray TDllChannel::Dispatch(const QByteArray& aRequest) {
  QByteArray response;
  // Copies the bytes by pointer and length. Assigning aView itself would share its pointer into a
  // block that is about to be freed.
  Exchange(aRequest, [&](const QByteArray& aView) { response = QByteArray(aView.constData(), aView.size()); });
  return response;
}

std::optional<TRoMessage> TDllChannel::DispatchAndDecode(const QByteArray& aRequest) {
  std::optional<TRoMessage> message;
  Exchange(aRequest, [&](const QByteArray& aView) { message = DecodeMessage(aView); });
  return message;
}

void TDllChannel::EventTrampoline(void* aContext, const void* aMessage, std::uint32_t aByteCount) {
  // aContext is the channel that RegisterEventHandler passed as this. The bytes are copied because
  // they are valid only during the callback.
  static_cast<TDllChannel*>(aContext)->DeliverEvent(
      QByteArray(static_cast<const char*>(aMessage), static_cast<qsizetype>(aByteCount)));
}

bool TDllChannel::RegisterEventHandler(const QUuid& aSessionId) {
  Load();
  QByteArray raw = aSessionId.toRfc4122();
  if (!FImpl->Register(reinterpret_cast<const unsigned char*>(raw.constData()), &EventTrampoline, this)) return false;
  // Noted only once the library has accepted, and once per session, however often it is
  // registered.
  if (!FRegistered.contains(aSessionId)) FRegistered.append(aSessionId);
  return true;
}

void TDllChannel::UnregisterEventHandler(const QUuid& aSessionId) {
  // Nothing to do when unloaded, as Unload has already withdrawn the registrations and cleared the
  // list.
  if (!IsLoaded()) return;
  QByteArray raw = aSessionId.toRfc4122();
  FImpl->UnRegister(reinterpret_cast<const unsigned char*>(raw.constData()));
  FRegistered.removeAll(aSessionId);
}

}  // namespace vlx::remoting
