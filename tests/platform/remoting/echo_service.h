// A small pair of services for the remoting tests, shared by the tests and the test library.
//   "Open" (no session needed): Echo (answers its parameters as "Result", a record "Echo"),
//     Fail (raises ETestError with the message "aText" and the field "Code" from "aCode"),
//     FailPlain (raises vlx::rtl::Exception "plain failure"), Login (makes the caller's session and
//     stores "aUser" as "UserID"), Logout, Notify (stores an event "Ping" with "aText" for the
//     caller's session), Big (answers "aCount" bytes).
//   "Guarded" (needs a session): WhoAmI (answers the session's "UserID").
#pragma once

#include "platform/remoting/dispatcher.h"
#include "platform/remoting/exceptions.h"
#include "platform/remoting/values.h"

namespace vlx::remoting::test {

class ETestError : public ERemoteError {
  VLX_CLASS_NAME(ETestError)
 public:
  explicit ETestError(const QString& aMessage, int aCode = 0) : ERemoteError(aMessage), FCode(aCode) {}
  int Code() const { return FCode; }
  void WriteFields(TRoParams& aFields) const override { aFields.Add(QStringLiteral("Code"), TRoValue::Integer(FCode)); }
  void ReadFields(const TRoParams& aFields) override {
    FCode = ReadField(aFields, QStringLiteral("Code"), TRoType::Integer).AsInteger();
  }

 private:
  int FCode;
};

// Lowers the message size limit while it lives.
class TLimitsScope {
 public:
  explicit TLimitsScope(std::int64_t aMaxMessageBytes) : FSaved(RoLimits()) {
    TRoLimits limits = FSaved;
    limits.MaxMessageBytes = aMaxMessageBytes;
    SetRoLimits(limits);
  }
  ~TLimitsScope() { SetRoLimits(FSaved); }

 private:
  TRoLimits FSaved;
};

inline TRoMessage MakeEvent(const QString& aName, const QString& aText) {
  TRoMessage event;
  event.Kind = TRoMessageKind::Event;
  event.LibraryName = QStringLiteral("TestLib");
  event.InterfaceName = QStringLiteral("TestEvents");
  event.MessageName = aName;
  event.Params.Add(QStringLiteral("aText"), TRoValue::WideString(aText));
  return event;
}

inline void RegisterEchoServices(TDispatcher& aDispatcher) {
  RegisterRemoteException<ETestError>();
  TServiceRegistration open;
  open.InterfaceName = QStringLiteral("Open");
  open.Operations.insert(QStringLiteral("Echo"), [](TCallContext& aCall) {
    TRoRecord echo{QStringLiteral("Echo"), aCall.In()};
    aCall.Out().Add(QStringLiteral("Result"), TRoValue::Record(echo));
  });
  open.Operations.insert(QStringLiteral("Fail"), [](TCallContext& aCall) {
    throw ETestError(aCall.In().Get(QStringLiteral("aText"), TRoType::WideString).AsWideString(),
                     aCall.In().Get(QStringLiteral("aCode"), TRoType::Integer).AsInteger());
  });
  open.Operations.insert(QStringLiteral("FailPlain"),
                         [](TCallContext&) { throw vlx::rtl::Exception(QStringLiteral("plain failure")); });
  open.Operations.insert(QStringLiteral("Login"), [](TCallContext& aCall) {
    auto session = aCall.Sessions().CreateSession(aCall.ClientId());
    session->SetValue(QStringLiteral("UserID"),
                      aCall.In().Get(QStringLiteral("aUser"), TRoType::Utf8String).AsUtf8String());
    aCall.Out().Add(QStringLiteral("Result"), TRoValue::Boolean(true));
  });
  open.Operations.insert(QStringLiteral("Logout"),
                         [](TCallContext& aCall) { aCall.Sessions().DeleteSession(aCall.ClientId()); });
  open.Operations.insert(QStringLiteral("Notify"), [](TCallContext& aCall) {
    QString text = aCall.In().Get(QStringLiteral("aText"), TRoType::WideString).AsWideString();
    int delivered =
        aCall.Events().StoreEvent(EncodeMessage(MakeEvent(QStringLiteral("Ping"), text)), {aCall.ClientId()});
    aCall.Out().Add(QStringLiteral("Result"), TRoValue::Integer(delivered));
  });
  open.Operations.insert(QStringLiteral("Big"), [](TCallContext& aCall) {
    int count = aCall.In().Get(QStringLiteral("aCount"), TRoType::Integer).AsInteger();
    aCall.Out().Add(QStringLiteral("Result"), TRoValue::Binary(QByteArray(count, 'z')));
  });
  aDispatcher.RegisterService(std::move(open));

  TServiceRegistration guarded;
  guarded.InterfaceName = QStringLiteral("Guarded");
  guarded.RequiresSession = true;
  guarded.Operations.insert(QStringLiteral("WhoAmI"), [](TCallContext& aCall) {
    aCall.Out().Add(QStringLiteral("Result"), TRoValue::WideString(aCall.Session()->Value(QStringLiteral("UserID"))));
  });
  aDispatcher.RegisterService(std::move(guarded));
}

}  // namespace vlx::remoting::test
