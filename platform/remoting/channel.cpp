/*
 * Carries a client's call from parameters to a checked response. A service builds a request
 * message, encodes it and passes it to its channel, which answers with a decoded message or none;
 * the service then raises, retries or returns the parameters. The local channel hands the bytes
 * straight to a dispatcher, while events take a separate path to the channel's event handler.
 */
#include "platform/remoting/channel.h"

#include "platform/remoting/dispatcher.h"
#include "platform/remoting/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/log_categories.h"

namespace vlx::remoting {

using vlx::rtl::Format;

// Being noexcept, an escaping exception would end the program, so failures of decoding and of the
// handler are both logged here.
void TClientChannel::DeliverEvent(const QByteArray& aMessage) noexcept {
  if (!FOnEvent) return;
  try {
    TRoMessage event = DecodeMessage(aMessage);
    if (event.Kind == TRoMessageKind::Event) FOnEvent(event);
  } catch (...) {
    rtl::WarnCurrentException(rtl::lcPlatform(), "TClientChannel.DeliverEvent");
  }
}

std::optional<TRoMessage> TClientChannel::DispatchAndDecode(const QByteArray& aRequest) {
  const QByteArray bytes = Dispatch(aRequest);
  if (bytes.isEmpty()) return std::nullopt;
  return DecodeMessage(bytes);
}

QByteArray TLocalChannel::Dispatch(const QByteArray& aRequest) { return FDispatcher.ProcessMessage(aRequest); }

TRemoteService::TRemoteService(QString aLibraryName, QString aServiceName, std::shared_ptr<TClientChannel> aChannel,
                               QUuid aClientId)
    : FLibraryName(std::move(aLibraryName)),
      FServiceName(std::move(aServiceName)),
      FChannel(std::move(aChannel)),
      FClientId(aClientId) {}

TRoParams TRemoteService::Call(const QString& aOperation, TRoParams aParams) {
  TRoMessage request;
  request.Kind = TRoMessageKind::Request;
  request.LibraryName = FLibraryName;
  request.InterfaceName = FServiceName;
  request.MessageName = aOperation;
  request.Params = std::move(aParams);
  // Each pass reads the channel, client id and compression again, so a login handler may change
  // them before the resend. The parameters stay in the request for that reason.
  for (;;) {
    if (!FChannel)
      throw EChannelError(Format(QStringLiteral("The service \"%s\" is bound to no channel"), {FServiceName}));
    request.ClientId = FClientId;
    // This copy keeps the channel alive even if the handler binds the service to another one.
    std::shared_ptr<TClientChannel> channel = FChannel;
    std::optional<TRoMessage> answer = channel->DispatchAndDecode(EncodeMessage(request, FCompress));
    if (!answer)
      throw EChannelError(Format(QStringLiteral("The server gave no answer to %s.%s"), {FServiceName, aOperation}));
    TRoMessage& response = *answer;
    if (response.Kind == TRoMessageKind::Exception) {
      try {
        RaiseRemoteException(response);
      } catch (const ESessionNotFoundError& refusal) {
        // Without a handler this stays false and the refusal goes on to the caller; other
        // exception classes are not caught here at all.
        bool retry = false;
        if (channel->OnLoginNeeded()) channel->OnLoginNeeded()(refusal, retry);
        if (retry) continue;
        throw;
      }
    }
    // A call of "Add" accepts only a message named "AddResponse" from the same service.
    if (response.Kind != TRoMessageKind::Response || response.InterfaceName != FServiceName ||
        response.MessageName != aOperation + QStringLiteral("Response"))
      throw EMessageFormatError(Format(QStringLiteral("The server's answer \"%s\" does not answer %s.%s"),
                                       {response.MessageName, FServiceName, aOperation}));
    return std::move(response.Params);
  }
}

}  // namespace vlx::remoting
