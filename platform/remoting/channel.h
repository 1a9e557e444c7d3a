// The client side of a call: a channel carries encoded messages to a server; TRemoteService makes
// requests for one service and reads their responses. Not thread-safe: use a channel and its
// services from one thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "platform/remoting/message.h"
#include "platform/remoting/remoting.h"

namespace vlx::remoting {

class TDispatcher;

class TClientChannel {
 public:
  // A call was refused for want of a session; set aRetry to send it again (after logging in).
  using TLoginNeededHandler = std::function<void(const ESessionNotFoundError& aRefusal, bool& aRetry)>;
  // An event message arrived from the server.
  using TEventHandler = std::function<void(const TRoMessage& aEvent)>;

  virtual ~TClientChannel() = default;

  // Sends one encoded request and answers the encoded response; raises EChannelError (or a
  // descendant) when the server cannot be reached or answers nothing.
  virtual QByteArray Dispatch(const QByteArray& aRequest) = 0;
  // Dispatch, then the response decoded (DecodeMessage raises for a damaged one); none when the
  // response is empty. A channel may decode without copying the response first.
  virtual std::optional<TRoMessage> DispatchAndDecode(const QByteArray& aRequest);

  void SetOnLoginNeeded(TLoginNeededHandler aHandler) { FOnLoginNeeded = std::move(aHandler); }
  const TLoginNeededHandler& OnLoginNeeded() const { return FOnLoginNeeded; }
  void SetOnEvent(TEventHandler aHandler) { FOnEvent = std::move(aHandler); }

 protected:
  // Decodes an event message and hands it to the event handler; a damaged message, or one that is
  // not an event, is dropped, and a handler's exception does not pass.
  void DeliverEvent(const QByteArray& aMessage) noexcept;

 private:
  TLoginNeededHandler FOnLoginNeeded;
  TEventHandler FOnEvent;
};

// Calls a dispatcher of the same process; the dispatcher must outlive the channel.
class TLocalChannel : public TClientChannel {
 public:
  explicit TLocalChannel(TDispatcher& aDispatcher) : FDispatcher(aDispatcher) {}
  QByteArray Dispatch(const QByteArray& aRequest) override;

 private:
  TDispatcher& FDispatcher;
};

// One remote service as the client sees it: the library and service names, the channel it is
// bound to (which may change between calls) and the client id that keys the caller's session.
// Services of one client share the client id, so a login through one opens the session of all.
class TRemoteService {
 public:
  TRemoteService(QString aLibraryName, QString aServiceName, std::shared_ptr<TClientChannel> aChannel,
                 QUuid aClientId = QUuid::createUuid());

  const QString& LibraryName() const { return FLibraryName; }
  const QString& ServiceName() const { return FServiceName; }
  const std::shared_ptr<TClientChannel>& Channel() const { return FChannel; }
  void SetChannel(std::shared_ptr<TClientChannel> aChannel) { FChannel = std::move(aChannel); }
  const QUuid& ClientId() const { return FClientId; }
  void SetClientId(const QUuid& aClientId) { FClientId = aClientId; }
  bool Compress() const { return FCompress; }
  void SetCompress(bool aCompress) { FCompress = aCompress; }

  // Sends aOperation with aParams and answers the parameters of the response. An exception
  // response is raised as the class it names (RaiseRemoteException); a refusal for want of a
  // session first goes to the channel's login-needed handler, and the call is sent again while
  // the handler asks for it. No channel raises EChannelError; a response that does not answer
  // this call raises EMessageFormatError.
  TRoParams Call(const QString& aOperation, TRoParams aParams);

 private:
  QString FLibraryName;
  QString FServiceName;
  std::shared_ptr<TClientChannel> FChannel;
  QUuid FClientId;
  bool FCompress = false;
};

}  // namespace vlx::remoting
