/*
 * Turns one encoded request into one encoded response by way of a registered handler.
 * ProcessMessage decodes the bytes and passes the message to Dispatch, which finds the service and
 * operation by name and runs the handler with a TCallContext that writes straight into the
 * response. A failure in decoding or in the call becomes an exception message in place of the
 * results and is shown to the hook through Report. One lock guards the service table, the
 * compression switch and the hook; it is released before a handler or the hook runs, so these may
 * call the dispatcher again.
 */
#include "platform/remoting/dispatcher.h"

#include <mutex>
#include <utility>

#include "platform/remoting/exceptions.h"
#include "platform/remoting/remoting.h"
#include "platform/rtl/format.h"
#include "platform/rtl/log_categories.h"

namespace vlx::remoting {

using vlx::rtl::Format;

namespace {

// The innermost call running on this thread. Each TCallContext remembers the one before it in
// FOuter, so nested dispatches unwind in order.
thread_local TCallContext* CurrentCall = nullptr;

struct TService {
  TServiceRegistration Registration;
  // Held by pointer so that it can be locked through the shared_ptr<const TService> that Dispatch
  // works with.
  std::shared_ptr<std::mutex> CallLock;
};

}  // namespace

struct TDispatcher::TImpl {
  TSessionManager Sessions;
  TEventRepository Events;
  mutable std::mutex Lock;
  QHash<QString, std::shared_ptr<const TService>> Services;
  bool CompressResponses = false;
  TExceptionHook OnException;

  void Report(const TRoMessage& aRequest, const TRoMessage& aError) {
    TExceptionHook hook;
    {
      // The hook is copied under the lock and run without it, so it may itself call
      // SetOnException.
      std::lock_guard lock(Lock);
      hook = OnException;
    }
    if (!hook) return;
    try {
      hook(aRequest, aError);
    } catch (...) {
      rtl::WarnCurrentException(rtl::lcPlatform(), "TDispatcher.OnException");
    }
  }
};

TCallContext::TCallContext(TDispatcher& aDispatcher, const TRoMessage& aRequest, TRoMessage& aResponse)
    : FDispatcher(aDispatcher), FRequest(aRequest), FResponse(aResponse), FOuter(CurrentCall) {
  CurrentCall = this;
}

TCallContext::~TCallContext() { CurrentCall = FOuter; }

TCallContext* TCallContext::Current() { return CurrentCall; }

TSessionManager& TCallContext::Sessions() const { return FDispatcher.Sessions(); }
TEventRepository& TCallContext::Events() const { return FDispatcher.Events(); }

std::shared_ptr<TSession> TCallContext::Session() {
  if (!FSession) FSession = FDispatcher.Sessions().FindSession(ClientId(), false);
  return FSession;
}

TDispatcher::TDispatcher() : FImpl(std::make_unique<TImpl>()) {}
TDispatcher::~TDispatcher() = default;

TSessionManager& TDispatcher::Sessions() { return FImpl->Sessions; }
TEventRepository& TDispatcher::Events() { return FImpl->Events; }

void TDispatcher::RegisterService(TServiceRegistration aService) {
  auto service = std::make_shared<TService>();
  service->CallLock = std::make_shared<std::mutex>();
  // Copied first, because the key is still needed after aService has been moved from.
  QString name = aService.InterfaceName;
  service->Registration = std::move(aService);
  std::lock_guard lock(FImpl->Lock);
  FImpl->Services.insert(name, std::move(service));
}

void TDispatcher::UnregisterService(const QString& aInterfaceName) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->Services.remove(aInterfaceName);
}

bool TDispatcher::HasService(const QString& aInterfaceName) const {
  std::lock_guard lock(FImpl->Lock);
  return FImpl->Services.contains(aInterfaceName);
}

void TDispatcher::SetCompressResponses(bool aCompress) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->CompressResponses = aCompress;
}

void TDispatcher::SetOnException(TExceptionHook aHook) {
  std::lock_guard lock(FImpl->Lock);
  FImpl->OnException = std::move(aHook);
}

TRoMessage TDispatcher::Dispatch(const TRoMessage& aRequest) noexcept {
  TRoMessage response;
  response.Kind = TRoMessageKind::Response;
  response.ClientId = aRequest.ClientId;
  response.LibraryName = aRequest.LibraryName;
  response.InterfaceName = aRequest.InterfaceName;
  response.MessageName = aRequest.MessageName + QStringLiteral("Response");
  try {
    if (aRequest.Kind != TRoMessageKind::Request)
      throw EMessageFormatError(QStringLiteral("The server takes only request messages"));
    std::shared_ptr<const TService> service;
    {
      // The lock covers only the lookup. The shared_ptr keeps the service and its handlers alive
      // for this call even when another thread unregisters or replaces it meanwhile.
      std::lock_guard lock(FImpl->Lock);
      service = FImpl->Services.value(aRequest.InterfaceName);
    }
    if (!service)
      throw EUnknownServiceError(Format(QStringLiteral("Unknown service \"%s\""), {aRequest.InterfaceName}));
    const TServiceRegistration& reg = service->Registration;
    auto op = reg.Operations.constFind(aRequest.MessageName);
    if (op == reg.Operations.cend())
      throw EUnknownOperationError(Format(QStringLiteral("Unknown operation \"%s\" of service \"%s\""),
                                          {aRequest.MessageName, aRequest.InterfaceName}));
    // Leaves scope before the catch block below runs, so a hook that asks for Current() gets the
    // outer call or nullptr, not this one.
    TCallContext call(*this, aRequest, response);
    if (reg.RequiresSession && !FImpl->Sessions.FindSession(aRequest.ClientId))
      throw ESessionNotFoundError(
          Format(QStringLiteral("Session %s does not exist or has expired"), {GuidToString(aRequest.ClientId)}));
    if (reg.OneCallAtATime) {
      // The mutex is not recursive: a handler of such a service must not dispatch to the same
      // service on its own thread.
      std::lock_guard serial(*service->CallLock);
      op.value()(call);
    } else {
      op.value()(call);
    }
  } catch (...) {
    // Drops results the handler had already written, so the error does not carry half an answer.
    // The client id and names set above stay.
    response.Params = TRoParams();
    ExceptionToMessage(std::current_exception(), response);
    FImpl->Report(aRequest, response);
  }
  return response;
}

QByteArray TDispatcher::ProcessMessage(const QByteArray& aRequest, qsizetype aRoom) noexcept {
  bool compress = false;
  {
    std::lock_guard lock(FImpl->Lock);
    compress = FImpl->CompressResponses;
  }
  TRoMessage request;
  TRoMessage response;
  try {
    bool wasCompressed = false;
    request = DecodeMessage(aRequest, &wasCompressed);
    // Reached only after a successful decode: with the switch off, a compressed request gets a
    // compressed answer, while an unreadable one gets a plain error.
    compress = compress || wasCompressed;
    response = Dispatch(request);
  } catch (...) {
    // The request could not be read: answer with what is known of it.
    response = TRoMessage();
    // Dispatch is noexcept and reports its own errors, so nothing is reported twice; after a
    // failed decode, request is still empty here.
    ExceptionToMessage(std::current_exception(), response);
    FImpl->Report(request, response);
  }
  try {
    // The response's data bytes become the message (only its parameters are given up).
    return EncodeMessage(std::move(response), compress, aRoom);
  } catch (...) {
    // The results do not fit a message (too large): say so instead.
    TRoMessage error;
    error.ClientId = response.ClientId;
    error.LibraryName = response.LibraryName;
    error.InterfaceName = response.InterfaceName;
    error.MessageName = response.MessageName;
    ExceptionToMessage(std::current_exception(), error);
    try {
      return EncodeMessage(error, compress, aRoom);
    } catch (...) {
      return QByteArray();
    }
  }
}

}  // namespace vlx::remoting
