// The server side of a call: services registered by interface name, each with a handler per
// operation; ProcessMessage turns one encoded request into one encoded response.
//
// Order of a request: decode (a damaged request gets an EMessageFormatError response); find the
// service (EUnknownServiceError) and operation (EUnknownOperationError); when the service needs a
// session, find the caller's by client id (ESessionNotFoundError); hold the service's lock when it
// admits one call at a time; run the handler with the call's TCallContext; answer a response named
// "<Operation>Response" with the handler's results, or an exception message for whatever the
// handler raised. The response is compressed when the request was or when SetCompressResponses is
// on. ProcessMessage never raises.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "platform/remoting/events.h"
#include "platform/remoting/message.h"
#include "platform/remoting/session.h"

namespace vlx::remoting {

class TDispatcher;

// What a handler sees of the call it runs. Valid only while the handler runs; Current() gives it
// to code deeper down on the same thread (nullptr outside a dispatched call).
class TCallContext {
 public:
  TCallContext(TDispatcher& aDispatcher, const TRoMessage& aRequest, TRoMessage& aResponse);
  ~TCallContext();
  TCallContext(const TCallContext&) = delete;
  TCallContext& operator=(const TCallContext&) = delete;

  static TCallContext* Current();

  const TRoMessage& Request() const { return FRequest; }
  const TRoParams& In() const { return FRequest.Params; }
  TRoMessage& Response() { return FResponse; }
  TRoParams& Out() { return FResponse.Params; }
  const QUuid& ClientId() const { return FRequest.ClientId; }
  TSessionManager& Sessions() const;
  TEventRepository& Events() const;
  // The caller's live session, looked up again when none was found yet (a login makes one).
  std::shared_ptr<TSession> Session();

 private:
  TDispatcher& FDispatcher;
  const TRoMessage& FRequest;
  TRoMessage& FResponse;
  std::shared_ptr<TSession> FSession;
  TCallContext* FOuter;
};

using TOperationHandler = std::function<void(TCallContext& aCall)>;

struct TServiceRegistration {
  QString InterfaceName;
  bool RequiresSession = false;  // calls without a live session are refused
  bool OneCallAtATime = false;   // calls of this service are serialised
  QHash<QString, TOperationHandler> Operations;
};

class TDispatcher {
 public:
  // Reports every exception that a request ends with: the request (possibly empty when it could
  // not be decoded) and the exception message sent back. Must not raise.
  using TExceptionHook = std::function<void(const TRoMessage& aRequest, const TRoMessage& aError)>;

  TDispatcher();
  ~TDispatcher();
  TDispatcher(const TDispatcher&) = delete;
  TDispatcher& operator=(const TDispatcher&) = delete;

  TSessionManager& Sessions();
  TEventRepository& Events();

  // Adds or replaces the service of aService.InterfaceName.
  void RegisterService(TServiceRegistration aService);
  void UnregisterService(const QString& aInterfaceName);
  bool HasService(const QString& aInterfaceName) const;

  void SetCompressResponses(bool aCompress);
  void SetOnException(TExceptionHook aHook);

  // One request in, one response out; never raises. Thread-safe. aRoom zero bytes come before the
  // response (as EncodeMessage gives them); empty when not even an error could be encoded.
  QByteArray ProcessMessage(const QByteArray& aRequest, qsizetype aRoom = 0) noexcept;
  // The same for a decoded request (also used by ProcessMessage).
  TRoMessage Dispatch(const TRoMessage& aRequest) noexcept;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::remoting
