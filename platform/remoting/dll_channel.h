// The in-process channel: loads a server library by absolute path and calls its exports
// (dll_abi.h). The library is loaded on first use or by Load, and unloaded by Unload, by a new
// path or at destruction (its event registrations are withdrawn first).
#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

#include "platform/remoting/channel.h"

namespace vlx::remoting {

class TDllChannel : public TClientChannel {
 public:
  explicit TDllChannel(const QString& aLibraryPath = QString());
  ~TDllChannel() override;

  const QString& LibraryPath() const { return FLibraryPath; }
  // Unloads a loaded library first.
  void SetLibraryPath(const QString& aLibraryPath);

  // Raises EChannelError naming the path when it is empty or not absolute (a bare name is never
  // looked up on the search path), when no such file exists, when it does not load, or when one
  // of the four exports is missing (naming the export too). Runs the loaded callback.
  void Load();
  // Runs the unloaded callback when a library was loaded.
  void Unload();
  bool IsLoaded() const;

  void SetOnLoaded(std::function<void()> aCallback) { FOnLoaded = std::move(aCallback); }
  void SetOnUnloaded(std::function<void()> aCallback) { FOnUnloaded = std::move(aCallback); }

  // Loads the library when needed, sends the request and copies the response out of the
  // library's block, which goes back to the library to be freed.
  QByteArray Dispatch(const QByteArray& aRequest) override;
  // The same, decoding the response in the library's block before it goes back.
  std::optional<TRoMessage> DispatchAndDecode(const QByteArray& aRequest) override;

  // Asks the library to deliver the events of a session to this channel's event handler; false
  // when the library has no event repository. Loads the library when needed.
  bool RegisterEventHandler(const QUuid& aSessionId);
  void UnregisterEventHandler(const QUuid& aSessionId);

 private:
  struct TImpl;
  QString FLibraryPath;
  std::unique_ptr<TImpl> FImpl;
  std::function<void()> FOnLoaded;
  std::function<void()> FOnUnloaded;
  QList<QUuid> FRegistered;

  // Sends the request and hands the response (empty when the block holds none or too much) to
  // aRead while the library's block is still there; the block goes back afterwards.
  void Exchange(const QByteArray& aRequest, const std::function<void(const QByteArray& aResponse)>& aRead);
  static void EventTrampoline(void* aContext, const void* aMessage, std::uint32_t aByteCount);
};

}  // namespace vlx::remoting
