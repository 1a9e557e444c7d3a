/*
 * Drives a dispatcher through client services that reach it over an in-process channel, so a call
 * returns as result parameters or as an exception raised again on the calling side. The fixture
 * registers the echo services before each test, and its two services share one client id, so a
 * session made through Open is the one Guarded finds. Some tests go below the client side: they
 * hand encoded bytes to ProcessMessage or a decoded message to Dispatch, or put a canned reply
 * behind a service to test how replies are checked.
 */
#include "platform/remoting/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/remoting/channel.h"
#include "tests/platform/remoting/echo_service.h"

namespace vlx::remoting {
namespace {

using test::ETestError;

// No code here passes this class to RegisterRemoteException, so a caller receives
// EUnregisteredRemoteError carrying this class name instead of an EUnlisted.
class EUnlisted : public ERemoteError {
  VLX_CLASS_NAME(EUnlisted)
 public:
  using ERemoteError::ERemoteError;
  // Runs on the throwing side; the field added here turns up in Fields() of the exception the
  // caller catches.
  void WriteFields(TRoParams& aFields) const override {
    aFields.Add(QStringLiteral("Extra"), TRoValue::WideString(QStringLiteral("kept")));
  }
};

struct DispatcherFixture : ::testing::Test {
  // The declaration order matters: the channel is built from the dispatcher, and the services from
  // the channel and the client id. Members are built in this order and destroyed in reverse.
  TDispatcher Dispatcher;
  std::shared_ptr<TLocalChannel> Channel = std::make_shared<TLocalChannel>(Dispatcher);
  // Shared by both services below, because the server files a session under the client id of the
  // call.
  QUuid Client = QUuid::createUuid();
  TRemoteService Open{QStringLiteral("TestLib"), QStringLiteral("Open"), Channel, Client};
  TRemoteService Guarded{QStringLiteral("TestLib"), QStringLiteral("Guarded"), Channel, Client};
  // Holds the exception responses reported by the dispatcher's hook, oldest first.
  std::vector<TRoMessage> Errors;

  void SetUp() override {
    test::RegisterEchoServices(Dispatcher);
    // The hook keeps a pointer to the fixture, which lives as long as the dispatcher because the
    // dispatcher is its member.
    Dispatcher.SetOnException([this](const TRoMessage&, const TRoMessage& aError) { Errors.push_back(aError); });
  }

  // Leaves a session under Client whose UserID is "writer". The user has to be sent as a
  // Utf8String, since the Login operation asks for that type and reads are strict.
  void Login() {
    TRoParams in;
    in.Add(QStringLiteral("aUser"), TRoValue::Utf8String(QStringLiteral("writer")));
    Open.Call(QStringLiteral("Login"), std::move(in));
  }
};

TEST_F(DispatcherFixture, ResultsComeBackAsSent) {
  TRoParams in;
  in.Add(QStringLiteral("aText"), TRoValue::WideString(QStringLiteral("ü")));
  in.Add(QStringLiteral("aList"), TRoValue::Utf8StringArray({QStringLiteral("a"), QStringLiteral("b")}));
  in.Add(QStringLiteral("aWhen"), TRoValue::DateTime(45000.5));
  // Copied before the call, because the parameters are moved into it.
  TRoParams expected = in;
  TRoParams out = Open.Call(QStringLiteral("Echo"), std::move(in));
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out.Name(0), QStringLiteral("Result"));
  // Echo puts its incoming parameters into one record, so a single comparison covers the names,
  // types and values of the three sent.
  EXPECT_EQ(out.Get(QStringLiteral("Result"), TRoType::Record).AsRecordOf(QStringLiteral("Echo")).Fields, expected);
  // A call context is current while an operation runs, and must no longer be once the call has
  // returned.
  EXPECT_EQ(TCallContext::Current(), nullptr);
}

TEST_F(DispatcherFixture, ExceptionsArriveAsTheirClassWithMessageAndFields) {
  TRoParams in;
  in.Add(QStringLiteral("aText"), TRoValue::WideString(QStringLiteral("it failed: ü")));
  in.Add(QStringLiteral("aCode"), TRoValue::Integer(42));
  try {
    Open.Call(QStringLiteral("Fail"), std::move(in));
    // Reached when the call returns without throwing. An exception of another type passes the
    // catch and fails the test as well.
    FAIL();
  } catch (const ETestError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("it failed: ü"));
    // The 42 goes from aCode into the thrown ETestError, through WriteFields into the response as
    // "Code", and back through ReadFields into the new object.
    EXPECT_EQ(e.Code(), 42);
    EXPECT_EQ(e.ClassName(), QStringLiteral("ETestError"));
  }
  // An ASSERT, because the next line indexes the list.
  ASSERT_EQ(Errors.size(), 1u);  // the server's hook saw it
  EXPECT_EQ(Errors[0].ExceptionClass, QStringLiteral("ETestError"));

  try {
    Open.Call(QStringLiteral("FailPlain"), {});
    FAIL();
  } catch (const vlx::rtl::Exception& e) {
    EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
    EXPECT_EQ(e.Message(), QStringLiteral("plain failure"));
  }
}

TEST_F(DispatcherFixture, ClassesTheClientDoesNotKnowKeepNameMessageAndFields) {
  // RequiresSession stays at its default, which lets the service below call without logging in.
  TServiceRegistration odd;
  odd.InterfaceName = QStringLiteral("Odd");
  odd.Operations.insert(QStringLiteral("Unlisted"), [](TCallContext&) { throw EUnlisted(QStringLiteral("odd")); });
  odd.Operations.insert(QStringLiteral("Std"), [](TCallContext&) { throw std::runtime_error("std failure"); });
  odd.Operations.insert(QStringLiteral("Int"), [](TCallContext&) { throw 5; });
  Dispatcher.RegisterService(std::move(odd));
  TRemoteService service(QStringLiteral("TestLib"), QStringLiteral("Odd"), Channel);
  try {
    service.Call(QStringLiteral("Unlisted"), {});
    FAIL();
  } catch (const EUnregisteredRemoteError& e) {
    EXPECT_EQ(e.ClassName(), QStringLiteral("EUnlisted"));
    EXPECT_EQ(e.Message(), QStringLiteral("odd"));
    EXPECT_EQ(e.Fields().Get(QStringLiteral("Extra"), TRoType::WideString).AsWideString(), QStringLiteral("kept"));
  }
  // A standard exception keeps its what() text, while a thrown int has no text to keep and becomes
  // "Unknown error". Both arrive under the class name "Exception".
  struct {
    const char* Operation;
    const char* Message;
  } plain[] = {{"Std", "std failure"}, {"Int", "Unknown error"}};
  for (const auto& c : plain) {
    try {
      service.Call(QString::fromLatin1(c.Operation), {});
      FAIL() << c.Operation;
    } catch (const vlx::rtl::Exception& e) {
      EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
  }
}

TEST_F(DispatcherFixture, AFieldThatCannotBeReadNamesClassMessageAndField) {
  // Built by hand without parameters, so ETestError, registered in SetUp, is found by name but its
  // ReadFields has no "Code" to read.
  TRoMessage m;
  m.Kind = TRoMessageKind::Exception;
  m.ExceptionClass = QStringLiteral("ETestError");
  m.ExceptionMessage = QStringLiteral("no code");
  try {
    RaiseRemoteException(m);
    FAIL();
  } catch (const EMessageFormatError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot read field \"Code\" of ETestError \"no code\"")))
        << e.Message().toStdString();
  }
}

TEST_F(DispatcherFixture, UnknownServicesAndOperationsAreRefused) {
  TRemoteService nowhere(QStringLiteral("TestLib"), QStringLiteral("Nowhere"), Channel);
  // The service is looked up before the operation, so even an operation name that exists elsewhere
  // is reported as an unknown service.
  EXPECT_THROW(nowhere.Call(QStringLiteral("Echo"), {}), EUnknownServiceError);
  EXPECT_THROW(Open.Call(QStringLiteral("Missing"), {}), EUnknownOperationError);
  Dispatcher.UnregisterService(QStringLiteral("Open"));
  EXPECT_FALSE(Dispatcher.HasService(QStringLiteral("Open")));
  EXPECT_THROW(Open.Call(QStringLiteral("Echo"), {}), EUnknownServiceError);
}

// Answers every request with a fixed reply.
struct TFixedChannel : TClientChannel {
  // May be replaced between calls; the next Dispatch returns the new bytes.
  QByteArray Reply;
  QByteArray Dispatch(const QByteArray&) override { return Reply; }
};

TEST_F(DispatcherFixture, AReplyThatDoesNotAnswerTheCallIsRefused) {
  auto fixed = std::make_shared<TFixedChannel>();
  TRemoteService service(QStringLiteral("TestLib"), QStringLiteral("Open"), fixed);
  // A well-formed response from the right service, but named for Logout. A call of Echo accepts
  // "EchoResponse", so this one has to be refused.
  TRoMessage other;
  other.Kind = TRoMessageKind::Response;
  other.InterfaceName = QStringLiteral("Open");
  other.MessageName = QStringLiteral("LogoutResponse");
  fixed->Reply = EncodeMessage(other);
  EXPECT_THROW(service.Call(QStringLiteral("Echo"), {}), EMessageFormatError);
  // No bytes at all count as a failure of the channel, not as a damaged message; a missing channel
  // is reported the same way.
  fixed->Reply.clear();
  EXPECT_THROW(service.Call(QStringLiteral("Echo"), {}), EChannelError);
  service.SetChannel(nullptr);
  EXPECT_THROW(service.Call(QStringLiteral("Echo"), {}), EChannelError);
}

TEST_F(DispatcherFixture, AServiceThatNeedsASessionRefusesCallsWithoutOne) {
  // The refusal has to come before the operation runs, since WhoAmI dereferences Session()
  // directly.
  EXPECT_THROW(Guarded.Call(QStringLiteral("WhoAmI"), {}), ESessionNotFoundError);
  Login();
  EXPECT_EQ(
      Guarded.Call(QStringLiteral("WhoAmI"), {}).Get(QStringLiteral("Result"), TRoType::WideString).AsWideString(),
      QStringLiteral("writer"));
  // Another client id has no session.
  TRemoteService stranger(QStringLiteral("TestLib"), QStringLiteral("Guarded"), Channel);
  EXPECT_THROW(stranger.Call(QStringLiteral("WhoAmI"), {}), ESessionNotFoundError);
  // Sent through Open, yet it ends the session Guarded was using, because both send the same
  // client id.
  Open.Call(QStringLiteral("Logout"), {});
  EXPECT_THROW(Guarded.Call(QStringLiteral("WhoAmI"), {}), ESessionNotFoundError);
}

TEST_F(DispatcherFixture, TheLoginNeededHandlerCanLogInAndRetry) {
  int asked = 0;
  // Called when a call is refused for want of a session. It logs in through the same channel while
  // the refused call is still waiting, and must finish that before asking for the retry.
  Channel->SetOnLoginNeeded([&](const ESessionNotFoundError& aRefusal, bool& aRetry) {
    ++asked;
    EXPECT_TRUE(aRefusal.Message().contains(GuidToString(Client)));
    Login();
    aRetry = true;
  });
  EXPECT_EQ(
      Guarded.Call(QStringLiteral("WhoAmI"), {}).Get(QStringLiteral("Result"), TRoType::WideString).AsWideString(),
      QStringLiteral("writer"));
  // The session made by the handler is still there, so this call is not refused and asked stays at
  // 1.
  EXPECT_EQ(Guarded.Call(QStringLiteral("WhoAmI"), {}).Count(), 1);
  EXPECT_EQ(asked, 1);

  Open.Call(QStringLiteral("Logout"), {});
  // Without a retry the original refusal reaches the caller.
  Channel->SetOnLoginNeeded([&](const ESessionNotFoundError&, bool& aRetry) { aRetry = false; });
  EXPECT_THROW(Guarded.Call(QStringLiteral("WhoAmI"), {}), ESessionNotFoundError);
}

TEST_F(DispatcherFixture, DamagedRequestsAndOversizedResultsGetAnExceptionResponse) {
  // ProcessMessage does not throw on bytes it cannot decode: it answers with an encoded exception
  // message, and the hook sees the failure too.
  TRoMessage answer = DecodeMessage(Dispatcher.ProcessMessage(QByteArray("garbage")));
  EXPECT_EQ(answer.Kind, TRoMessageKind::Exception);
  EXPECT_EQ(answer.ExceptionClass, QStringLiteral("EMessageFormatError"));
  EXPECT_EQ(Errors.size(), 1u);

  TRoMessage response;
  response.Kind = TRoMessageKind::Response;
  answer = DecodeMessage(Dispatcher.ProcessMessage(EncodeMessage(response)));
  EXPECT_EQ(answer.ExceptionClass, QStringLiteral("EMessageFormatError"));  // only requests are served

  // The small request fits within 4096 bytes but the 10000-byte result does not, so the failure
  // arises after the operation has run.
  test::TLimitsScope limits(4096);
  TRoParams in;
  in.Add(QStringLiteral("aCount"), TRoValue::Integer(10000));
  EXPECT_THROW(Open.Call(QStringLiteral("Big"), std::move(in)), EMessageFormatError);
}

TEST_F(DispatcherFixture, ResponsesAreCompressedWhenTheRequestWas) {
  TRoMessage request;
  request.InterfaceName = QStringLiteral("Open");
  request.MessageName = QStringLiteral("Big");
  request.Params.Add(QStringLiteral("aCount"), TRoValue::Integer(5000));
  request.Params.Add(QStringLiteral("aPadding"), TRoValue::Binary(QByteArray(2000, 'p')));  // worth compressing
  for (bool compress : {false, true}) {
    // Starts at the opposite of the expected value, so a decode that leaves the flag alone fails
    // the check.
    bool wasCompressed = !compress;
    TRoMessage answer = DecodeMessage(Dispatcher.ProcessMessage(EncodeMessage(request, compress)), &wasCompressed);
    EXPECT_EQ(wasCompressed, compress);
    EXPECT_EQ(answer.MessageName, QStringLiteral("BigResponse"));
    EXPECT_EQ(answer.Params.Get(QStringLiteral("Result"), TRoType::Binary).AsBinary().size(), 5000);
  }
  Open.SetCompress(true);
  TRoParams in;
  in.Add(QStringLiteral("aCount"), TRoValue::Integer(3000));
  EXPECT_EQ(Open.Call(QStringLiteral("Big"), std::move(in)).Get(QStringLiteral("Result"), TRoType::Binary).AsBinary(),
            QByteArray(3000, 'z'));
}

TEST_F(DispatcherFixture, OneCallAtATimeServicesAreSerialised) {
  // Counts the calls inside Work at one moment; most keeps the highest count seen.
  std::atomic<int> active{0};
  std::atomic<int> most{0};
  TServiceRegistration serial;
  serial.InterfaceName = QStringLiteral("Serial");
  serial.OneCallAtATime = true;
  serial.Operations.insert(QStringLiteral("Work"), [&](TCallContext& aCall) {
    EXPECT_EQ(TCallContext::Current(), &aCall);
    int now = ++active;
    int seen = most.load();
    // Raises most to now unless it is already as high. A failed exchange reloads seen, so the loop
    // ends once another thread has stored a value at least as large.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {}
    // Keeps the operation open long enough for the other threads to overlap with it if nothing
    // held them back.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --active;
  });
  Dispatcher.RegisterService(std::move(serial));
  TRoMessage request;
  request.InterfaceName = QStringLiteral("Serial");
  request.MessageName = QStringLiteral("Work");
  std::vector<std::thread> threads;
  // Four threads make five calls each, 20 in all, sharing one request that they only read.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) EXPECT_EQ(Dispatcher.Dispatch(request).Kind, TRoMessageKind::Response);
    });
  // The threads use locals by reference, so they must end before the result is read and the test
  // returns.
  for (auto& t : threads) t.join();
  EXPECT_EQ(most.load(), 1);
}

}  // namespace
}  // namespace vlx::remoting
