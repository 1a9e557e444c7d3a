/*
 * Turns remote requests into calls on the service interfaces through a table that maps an
 * operation name to a handler. Registration registers the library's error classes, fills the table
 * through a TBuilder and hands it to the caller. When a request arrives, the handler gets a
 * service object from the factory before it reads any parameter, so a missing object is reported
 * ahead of a bad parameter. Results are added after the operation returns, so one that raises
 * leaves none behind. Events go the other way: the writer encodes a message and leaves it with the
 * event repository.
 */
#include "shared/remoting/libvlx5_invk.h"

#include "platform/remoting/message.h"
#include "platform/rtl/format.h"
#include "shared/remoting/libvlx5_wire.h"

namespace vlx::libvlx5 {

using namespace vlx::remoting;
using namespace vlx::libvlx5::wire;
using vlx::rtl::Format;

namespace {

const QString kResult = QStringLiteral("Result");

QString N(const char* aName) { return QString::fromLatin1(aName); }

// Builds a registration whose handlers each get the service object, the in and the out parameters.
template <class I>
class TBuilder {
 public:
  using TFactory = std::function<std::shared_ptr<I>()>;
  using TBody = std::function<void(I& aService, const TRoParams& aIn, TRoParams& aOut)>;

  TBuilder(const char* aInvoker, QLatin1String aServiceName, TFactory aFactory)
      : FInvoker(aInvoker), FServiceName(aServiceName), FFactory(std::move(aFactory)) {
    Registration.InterfaceName = aServiceName;
  }

  // The name is both the lookup key and part of the error text. It is captured as a bare pointer,
  // so it must outlive the registration, as the string literals passed below do.
  void Add(const char* aOperation, TBody aBody) {
    // The handler holds its own copies because the builder is gone by the time a request arrives.
    // FFactory is copied, not moved: after a move, the next Add could not rely on it still holding
    // a factory.
    Registration.Operations.insert(N(aOperation), [invoker = FInvoker, name = FServiceName, factory = FFactory,
                                                   aOperation, body = std::move(aBody)](TCallContext& aCall) {
      // An empty factory and one that answers null both end in EIntfCastError; calling an empty
      // std::function would raise std::bad_function_call instead. The local shared_ptr keeps an
      // object made for this call alive until the body has written its results.
      std::shared_ptr<I> service = factory ? factory() : nullptr;
      if (!service)
        throw EIntfCastError(
            Format(QStringLiteral("Critical error in %s.Invoke_%s: __Instance does not support %s interface"),
                   {N(invoker), N(aOperation), QString(name)}));
      body(*service, aCall.In(), aCall.Out());
    });
  }

  TServiceRegistration Registration;

 private:
  // Not owned. Handlers copy the pointer, so the text must live as long as the registration.
  const char* FInvoker;
  // A view of the name, not a copy, under the same lifetime rule.
  QLatin1String FServiceName;
  TFactory FFactory;
};

}  // namespace

TServiceRegistration Tu_Svr_SvcVlx5_Invoker::Registration(TFactory aFactory) {
  // Must be done before a call is served, so that the library's errors are registered by the time
  // an operation can raise one.
  RegisterLibVlx5();
  TBuilder<Iu_Svr_SvcVlx5> b("Tu_Svr_SvcVlx5_Invoker", SvcVlx5Name, std::move(aFactory));
  b.Registration.RequiresSession = true;
  // This orders single calls. A save from BeginSave to EndSave spans several calls, so the flag
  // alone does not keep other calls from running in between.
  b.Registration.OneCallAtATime = true;
  using S = Iu_Svr_SvcVlx5;
  using P = const TRoParams&;
  using O = TRoParams&;

  // The data service's operations.
  b.Add("GetSchema", [](S& s, P in, O out) { out.Add(kResult, U(s.GetSchema(ReadUtf8(in, N("aFilter"))))); });
  // The lengths of the two arrays are not compared here; the implementation receives both as they
  // were sent.
  b.Add("GetData", [](S& s, P in, O out) {
    out.Add(kResult, Bin(s.GetData(ReadStringArray(in, N("aTableNameArray")),
                                   TableRequestInfoArrayFrom(in.Get(N("aTableRequestInfoArray"), TRoType::Array)))));
  });
  b.Add("UpdateData", [](S& s, P in, O out) { out.Add(kResult, Bin(s.UpdateData(ReadBinary(in, N("aDelta"))))); });
  b.Add("ExecuteCommand", [](S& s, P in, O out) {
    out.Add(kResult, I(s.ExecuteCommand(ReadUtf8(in, N("aCommandName")),
                                        DataParameterArrayFrom(in.Get(N("aParameterArray"), TRoType::Array)))));
  });
  // The service fills the local array during the call, so it is converted only afterwards.
  // "Result" is added first and the out parameter after it, the order the interface lays down.
  b.Add("ExecuteCommandEx", [](S& s, P in, O out) {
    DataParameterArray output;
    std::int32_t result = s.ExecuteCommandEx(
        ReadUtf8(in, N("aCommandName")), DataParameterArrayFrom(in.Get(N("aInputParameters"), TRoType::Array)), output);
    out.Add(kResult, I(result));
    out.Add(N("aOutputParameters"), ToValue(output));
  });
  b.Add("GetTableSchema",
        [](S& s, P in, O out) { out.Add(kResult, U(s.GetTableSchema(ReadStringArray(in, N("aTableNameArray"))))); });
  b.Add("GetCommandSchema", [](S& s, P in, O out) {
    out.Add(kResult, U(s.GetCommandSchema(ReadStringArray(in, N("aCommandNameArray")))));
  });
  b.Add("SQLGetData", [](S& s, P in, O out) {
    out.Add(kResult, Bin(s.SQLGetData(ReadUtf8(in, N("aSQLText")), ReadBoolean(in, N("aIncludeSchema")),
                                      ReadInteger(in, N("aMaxRecords")))));
  });
  // The SQL text is a Utf8String but the dynamic where clause is a WideString. Types are checked
  // on reading, so using the other reader for either would refuse valid requests.
  b.Add("SQLGetDataEx", [](S& s, P in, O out) {
    out.Add(kResult, Bin(s.SQLGetDataEx(ReadUtf8(in, N("aSQLText")), ReadBoolean(in, N("aIncludeSchema")),
                                        ReadInteger(in, N("aMaxRecords")), ReadWide(in, N("aDynamicWhereXML")))));
  });
  b.Add("SQLExecuteCommand",
        [](S& s, P in, O out) { out.Add(kResult, I(s.SQLExecuteCommand(ReadUtf8(in, N("aSQLText"))))); });
  b.Add("SQLExecuteCommandEx", [](S& s, P in, O out) {
    out.Add(kResult, I(s.SQLExecuteCommandEx(ReadUtf8(in, N("aSQLText")), ReadWide(in, N("aDynamicWhereXML")))));
  });
  b.Add("GetDatasetScripts",
        [](S& s, P in, O out) { out.Add(kResult, U(s.GetDatasetScripts(ReadUtf8(in, N("DatasetNames"))))); });
  // An operation without a result adds nothing to the out parameters, so its response carries no
  // "Result".
  b.Add("RegisterForDataChangeNotification",
        [](S& s, P in, O) { s.RegisterForDataChangeNotification(ReadUtf8(in, N("aTableName"))); });
  b.Add("UnregisterForDataChangeNotification",
        [](S& s, P in, O) { s.UnregisterForDataChangeNotification(ReadUtf8(in, N("aTableName"))); });

  // The library's own operations.
  b.Add("_GenerateException", [](S& s, P, O) { s.NoOperation(); });
  b.Add("CloseProject", [](S& s, P, O out) { out.Add(kResult, B(s.CloseProject())); });
  b.Add("CopyProject", [](S& s, P in, O out) {
    out.Add(kResult, B(s.CopyProject(ReadWide(in, N("aNewProjectName")), ReadBoolean(in, N("OpenNewOne")))));
  });
  b.Add("DeleteLibraryItemContent",
        [](S& s, P in, O out) { out.Add(kResult, B(s.DeleteLibraryItemContent(ReadWide(in, N("anItemId"))))); });
  b.Add("DeleteProject",
        [](S& s, P in, O out) { out.Add(kResult, B(s.DeleteProject(ReadWide(in, N("aProjectName"))))); });
  // The value counts days, with the time of day as the fraction: 2.5 is noon on 1 January 1900.
  b.Add("GetDateTime", [](S& s, P, O out) { out.Add(kResult, DT(s.GetDateTime())); });
  b.Add("GetDbVersion", [](S& s, P, O out) { out.Add(kResult, W(s.GetDbVersion())); });
  b.Add("GetLibraryItemContent",
        [](S& s, P in, O out) { out.Add(kResult, Bin(s.GetLibraryItemContent(ReadWide(in, N("anItemId"))))); });
  b.Add("GetLibraryItemContentChecksum",
        [](S& s, P in, O out) { out.Add(kResult, W(s.GetLibraryItemContentChecksum(ReadWide(in, N("anItemId"))))); });
  b.Add("GetLibraryItemsWithSameContent", [](S& s, P in, O out) {
    out.Add(kResult, Strings(s.GetLibraryItemsWithSameContent(ReadWide(in, N("anItemId")),
                                                              ReadStringArray(in, N("anExclustionList")))));
  });
  // The figure stays 64 bits wide all the way; a 32-bit integer would overflow past 2147483647.
  b.Add("GetMemoryUsed_FastMM", [](S& s, P, O out) { out.Add(kResult, I64(s.GetMemoryUsed_FastMM())); });
  b.Add("GetMemoryUsed_PageFile", [](S& s, P, O out) { out.Add(kResult, I64(s.GetMemoryUsed_PageFile())); });
  b.Add("GetTopicContent",
        [](S& s, P in, O out) { out.Add(kResult, Bin(s.GetTopicContent(ReadWide(in, N("aTopicId"))))); });
  b.Add("ListProjects", [](S& s, P, O out) { out.Add(kResult, ToValue(s.ListProjects())); });
  b.Add("MigrateDirectory",
        [](S& s, P in, O out) { out.Add(kResult, Strings(s.MigrateDirectory(ReadWide(in, N("aDirectory"))))); });
  b.Add("MoveProject",
        [](S& s, P in, O out) { out.Add(kResult, B(s.MoveProject(ReadWide(in, N("aNewProjectName"))))); });
  b.Add("NewProject", [](S& s, P in, O out) { out.Add(kResult, W(s.NewProject(ReadWide(in, N("aProjectName"))))); });
  b.Add("OpenProject", [](S& s, P in, O out) {
    out.Add(kResult, W(s.OpenProject(ReadWide(in, N("aProjectName")), ReadBoolean(in, N("doApplyMigration")))));
  });
  b.Add("SetLibraryItemContent", [](S& s, P in, O out) {
    out.Add(kResult, B(s.SetLibraryItemContent(ReadWide(in, N("anItemId")), ReadBinary(in, N("anItemContent")))));
  });
  b.Add("SetTopicContent", [](S& s, P in, O out) {
    out.Add(kResult, B(s.SetTopicContent(ReadWide(in, N("aTopicId")), ReadBinary(in, N("aTopicContent")))));
  });
  b.Add("VacuumProject", [](S& s, P, O out) { out.Add(kResult, B(s.VacuumProject())); });
  // Nothing here ties this call to the later EndSave. The factory is asked again for each call, so
  // the state of an open save must live in something that outlasts one call, such as a shared
  // service object or the session.
  b.Add("BeginSave", [](S& s, P, O out) { out.Add(kResult, B(s.BeginSave())); });
  b.Add("EndSave", [](S& s, P in, O out) { out.Add(kResult, B(s.EndSave(ReadBoolean(in, N("doCommit"))))); });
  // A member of a local is not moved implicitly on return, so without std::move the whole
  // operation table would be copied.
  return std::move(b.Registration);
}

TServiceRegistration Tu_Svr_SvcLogin_Invoker::Registration(TFactory aFactory) {
  RegisterLibVlx5();
  // The session and one-at-a-time settings keep their defaults, since a caller has no session yet
  // when it logs in.
  TBuilder<Iu_Svr_SvcLogin> b("Tu_Svr_SvcLogin_Invoker", SvcLoginName, std::move(aFactory));
  using S = Iu_Svr_SvcLogin;
  using P = const TRoParams&;
  using O = TRoParams&;
  // The user record is written whatever the result, so a refused login still answers an
  // "aUserInfo" parameter, with whatever the service left in it.
  b.Add("Login", [](S& s, P in, O out) {
    UserInfo info;
    bool result = s.Login(ReadUtf8(in, N("aUserID")), ReadUtf8(in, N("aPassword")), info);
    out.Add(kResult, B(result));
    out.Add(N("aUserInfo"), ToValue(info));
  });
  b.Add("LoginEx", [](S& s, P in, O out) { out.Add(kResult, B(s.LoginEx(ReadUtf8(in, N("aLoginString"))))); });
  b.Add("Logout", [](S& s, P, O) { s.Logout(); });
  return std::move(b.Registration);
}

TDataUpdateEvent_Writer::TDataUpdateEvent_Writer(TEventRepository& aRepository) : FRepository(aRepository) {}

// The message is encoded once and the same bytes serve all receiving sessions. aExcept is used
// twice: as the ClientId inside the message and as the session the repository leaves out. With the
// default it is the null id.
int TDataUpdateEvent_Writer::OnDataUpdate(const QString& TableName, const QList<QUuid>& aSessions,
                                          const QUuid& aExcept) {
  TRoMessage event;
  event.Kind = TRoMessageKind::Event;
  event.ClientId = aExcept;
  event.LibraryName = LibraryName;
  event.InterfaceName = DataUpdateEventName;
  event.MessageName = OnDataUpdateName;
  event.Params.Add(QStringLiteral("TableName"), W(TableName));
  return FRepository.StoreEvent(EncodeMessage(event), aSessions, aExcept);
}

}  // namespace vlx::libvlx5
