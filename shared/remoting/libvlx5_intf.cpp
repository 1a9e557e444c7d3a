/*
 * Turns method calls into named remote operations and their answers back into C++ values. A proxy
 * method packs its arguments as name and value pairs, Send passes them to TRemoteService::Call,
 * and a reading helper picks what it needs, mostly "Result", out of the returned parameters. The
 * quoted names travel in the request, so renaming a C++ parameter must not change them. The proxy
 * methods cache no answers; each call is a new request. In the other direction, the event receiver
 * filters incoming messages and hands the table name of a matching one to its handler.
 */
#include "shared/remoting/libvlx5_intf.h"

#include <initializer_list>

#include "platform/remoting/channel.h"
#include "shared/remoting/libvlx5_wire.h"

namespace vlx::libvlx5 {

using namespace vlx::remoting;
using namespace vlx::libvlx5::wire;

namespace {

// The name under which the answer carries an operation's return value; output parameters come back
// beside it under their own names.
const QString Result = QStringLiteral("Result");

// One input argument before it is packed. Name is a bare pointer that is not copied here, which
// suits the string literals passed below.
struct TIn {
  const char* Name;
  TRoValue Value;
};

// Parameters are added in the order of the list, so the order written at the call is the order
// given to Call. The returned set holds the answer, and callers without a return value simply drop
// it.
TRoParams Send(TRemoteService& aService, const char* aOperation, std::initializer_list<TIn> aIn = {}) {
  TRoParams params;
  for (const TIn& in : aIn) params.Add(QLatin1String(in.Name), in.Value);
  return aService.Call(QLatin1String(aOperation), std::move(params));
}

// Both proxies get their service here, under the same LibraryName; only the service name tells
// them apart.
std::shared_ptr<TRemoteService> MakeService(const QLatin1String& aName, std::shared_ptr<TClientChannel> aChannel,
                                            const QUuid& aClientId) {
  return std::make_shared<TRemoteService>(LibraryName, aName, std::move(aChannel), aClientId);
}

}  // namespace

// ---- project service ----

Tu_Svr_SvcVlx5_Proxy::Tu_Svr_SvcVlx5_Proxy(std::shared_ptr<TRemoteService> aService) : FService(std::move(aService)) {
  // The channel constructor delegates to this one, so the registration runs however the proxy is
  // made, and before its first call. The methods dereference FService without a check, so aService
  // must not be null.
  RegisterLibVlx5();
}

Tu_Svr_SvcVlx5_Proxy::Tu_Svr_SvcVlx5_Proxy(std::shared_ptr<TClientChannel> aChannel, const QUuid& aClientId)
    : Tu_Svr_SvcVlx5_Proxy(MakeService(SvcVlx5Name, std::move(aChannel), aClientId)) {}

QString Tu_Svr_SvcVlx5_Proxy::GetSchema(const QString& aFilter) {
  return ReadUtf8(Send(*FService, "GetSchema", {{"aFilter", U(aFilter)}}), Result);
}

QByteArray Tu_Svr_SvcVlx5_Proxy::GetData(const QStringList& aTableNameArray,
                                         const TableRequestInfoArray& aTableRequestInfoArray) {
  // The lengths of the two arrays are not compared here; they are sent as the caller gives them.
  return ReadBinary(Send(*FService, "GetData",
                         {{"aTableNameArray", Strings(aTableNameArray)},
                          {"aTableRequestInfoArray", ToValue(aTableRequestInfoArray)}}),
                    Result);
}

QByteArray Tu_Svr_SvcVlx5_Proxy::UpdateData(const QByteArray& aDelta) {
  return ReadBinary(Send(*FService, "UpdateData", {{"aDelta", Bin(aDelta)}}), Result);
}

std::int32_t Tu_Svr_SvcVlx5_Proxy::ExecuteCommand(const QString& aCommandName,
                                                  const DataParameterArray& aParameterArray) {
  return ReadInteger(Send(*FService, "ExecuteCommand",
                          {{"aCommandName", U(aCommandName)}, {"aParameterArray", ToValue(aParameterArray)}}),
                     Result);
}

std::int32_t Tu_Svr_SvcVlx5_Proxy::ExecuteCommandEx(const QString& aCommandName,
                                                    const DataParameterArray& aInputParameters,
                                                    DataParameterArray& aOutputParameters) {
  // aOutputParameters is purely an output: what the caller put in it is not sent, and the answer's
  // array replaces it.
  TRoParams out = Send(*FService, "ExecuteCommandEx",
                       {{"aCommandName", U(aCommandName)}, {"aInputParameters", ToValue(aInputParameters)}});
  std::int32_t result = ReadInteger(out, Result);
  // Assigned last, so an exception raised while sending or reading leaves the caller's array as it
  // was.
  aOutputParameters = DataParameterArrayFrom(out.Get(QStringLiteral("aOutputParameters"), TRoType::Array));
  return result;
}

QString Tu_Svr_SvcVlx5_Proxy::GetTableSchema(const QStringList& aTableNameArray) {
  return ReadUtf8(Send(*FService, "GetTableSchema", {{"aTableNameArray", Strings(aTableNameArray)}}), Result);
}

QString Tu_Svr_SvcVlx5_Proxy::GetCommandSchema(const QStringList& aCommandNameArray) {
  return ReadUtf8(Send(*FService, "GetCommandSchema", {{"aCommandNameArray", Strings(aCommandNameArray)}}), Result);
}

QByteArray Tu_Svr_SvcVlx5_Proxy::SQLGetData(const QString& aSQLText, bool aIncludeSchema, std::int32_t aMaxRecords) {
  // aMaxRecords is passed on as it is, with no special handling of 0 or negative values on this
  // side.
  return ReadBinary(
      Send(*FService, "SQLGetData",
           {{"aSQLText", U(aSQLText)}, {"aIncludeSchema", B(aIncludeSchema)}, {"aMaxRecords", I(aMaxRecords)}}),
      Result);
}

QByteArray Tu_Svr_SvcVlx5_Proxy::SQLGetDataEx(const QString& aSQLText, bool aIncludeSchema, std::int32_t aMaxRecords,
                                              const QString& aDynamicWhereXML) {
  // The same request as SQLGetData plus aDynamicWhereXML. The two texts go through different
  // wrappers, so one line is no pattern for the other.
  return ReadBinary(Send(*FService, "SQLGetDataEx",
                         {{"aSQLText", U(aSQLText)},
                          {"aIncludeSchema", B(aIncludeSchema)},
                          {"aMaxRecords", I(aMaxRecords)},
                          {"aDynamicWhereXML", W(aDynamicWhereXML)}}),
                    Result);
}

std::int32_t Tu_Svr_SvcVlx5_Proxy::SQLExecuteCommand(const QString& aSQLText) {
  return ReadInteger(Send(*FService, "SQLExecuteCommand", {{"aSQLText", U(aSQLText)}}), Result);
}

std::int32_t Tu_Svr_SvcVlx5_Proxy::SQLExecuteCommandEx(const QString& aSQLText, const QString& aDynamicWhereXML) {
  return ReadInteger(
      Send(*FService, "SQLExecuteCommandEx", {{"aSQLText", U(aSQLText)}, {"aDynamicWhereXML", W(aDynamicWhereXML)}}),
      Result);
}

QString Tu_Svr_SvcVlx5_Proxy::GetDatasetScripts(const QString& DatasetNames) {
  return ReadUtf8(Send(*FService, "GetDatasetScripts", {{"DatasetNames", U(DatasetNames)}}), Result);
}

void Tu_Svr_SvcVlx5_Proxy::RegisterForDataChangeNotification(const QString& aTableName) {
  // Only sends the request. Incoming events reach a handler through a TDataUpdateEvent_Receiver,
  // which has to be set up separately.
  Send(*FService, "RegisterForDataChangeNotification", {{"aTableName", U(aTableName)}});
}

void Tu_Svr_SvcVlx5_Proxy::UnregisterForDataChangeNotification(const QString& aTableName) {
  Send(*FService, "UnregisterForDataChangeNotification", {{"aTableName", U(aTableName)}});
}

// The operation sent is "_GenerateException", not the method's own name, and the answer is
// dropped.
void Tu_Svr_SvcVlx5_Proxy::NoOperation() { Send(*FService, "_GenerateException"); }

bool Tu_Svr_SvcVlx5_Proxy::CloseProject() { return ReadBoolean(Send(*FService, "CloseProject"), Result); }

bool Tu_Svr_SvcVlx5_Proxy::CopyProject(const QString& aNewProjectName, bool OpenNewOne) {
  return ReadBoolean(
      Send(*FService, "CopyProject", {{"aNewProjectName", W(aNewProjectName)}, {"OpenNewOne", B(OpenNewOne)}}), Result);
}

bool Tu_Svr_SvcVlx5_Proxy::DeleteLibraryItemContent(const QString& anItemId) {
  return ReadBoolean(Send(*FService, "DeleteLibraryItemContent", {{"anItemId", W(anItemId)}}), Result);
}

bool Tu_Svr_SvcVlx5_Proxy::DeleteProject(const QString& aProjectName) {
  return ReadBoolean(Send(*FService, "DeleteProject", {{"aProjectName", W(aProjectName)}}), Result);
}

double Tu_Svr_SvcVlx5_Proxy::GetDateTime() { return ReadDateTime(Send(*FService, "GetDateTime"), Result); }

QString Tu_Svr_SvcVlx5_Proxy::GetDbVersion() { return ReadWide(Send(*FService, "GetDbVersion"), Result); }

QByteArray Tu_Svr_SvcVlx5_Proxy::GetLibraryItemContent(const QString& anItemId) {
  return ReadBinary(Send(*FService, "GetLibraryItemContent", {{"anItemId", W(anItemId)}}), Result);
}

QString Tu_Svr_SvcVlx5_Proxy::GetLibraryItemContentChecksum(const QString& anItemId) {
  return ReadWide(Send(*FService, "GetLibraryItemContentChecksum", {{"anItemId", W(anItemId)}}), Result);
}

QStringList Tu_Svr_SvcVlx5_Proxy::GetLibraryItemsWithSameContent(const QString& anItemId,
                                                                 const QStringList& anExclusionList) {
  // The second name is sent as "anExclustionList", which differs from the C++ parameter. The
  // spelling is part of the request, so changing it changes the message.
  return ReadStringArray(Send(*FService, "GetLibraryItemsWithSameContent",
                              {{"anItemId", W(anItemId)}, {"anExclustionList", Strings(anExclusionList)}}),
                         Result);
}

std::int64_t Tu_Svr_SvcVlx5_Proxy::GetMemoryUsed_FastMM() {
  return ReadInt64(Send(*FService, "GetMemoryUsed_FastMM"), Result);
}

std::int64_t Tu_Svr_SvcVlx5_Proxy::GetMemoryUsed_PageFile() {
  return ReadInt64(Send(*FService, "GetMemoryUsed_PageFile"), Result);
}

QByteArray Tu_Svr_SvcVlx5_Proxy::GetTopicContent(const QString& aTopicId) {
  return ReadBinary(Send(*FService, "GetTopicContent", {{"aTopicId", W(aTopicId)}}), Result);
}

AVlxProjectInfo Tu_Svr_SvcVlx5_Proxy::ListProjects() {
  // An array has no one-step reader like the simple types: Get fetches the entry as an Array, and
  // ProjectInfoArrayFrom then builds the records.
  return ProjectInfoArrayFrom(Send(*FService, "ListProjects").Get(Result, TRoType::Array));
}

QStringList Tu_Svr_SvcVlx5_Proxy::MigrateDirectory(const QString& aDirectory) {
  return ReadStringArray(Send(*FService, "MigrateDirectory", {{"aDirectory", W(aDirectory)}}), Result);
}

bool Tu_Svr_SvcVlx5_Proxy::MoveProject(const QString& aNewProjectName) {
  return ReadBoolean(Send(*FService, "MoveProject", {{"aNewProjectName", W(aNewProjectName)}}), Result);
}

QString Tu_Svr_SvcVlx5_Proxy::NewProject(const QString& aProjectName) {
  // Answers a text, unlike the Boolean of CopyProject, MoveProject and DeleteProject, so it cannot
  // be tested the same way.
  return ReadWide(Send(*FService, "NewProject", {{"aProjectName", W(aProjectName)}}), Result);
}

QString Tu_Svr_SvcVlx5_Proxy::OpenProject(const QString& aProjectName, bool doApplyMigration) {
  return ReadWide(
      Send(*FService, "OpenProject", {{"aProjectName", W(aProjectName)}, {"doApplyMigration", B(doApplyMigration)}}),
      Result);
}

bool Tu_Svr_SvcVlx5_Proxy::SetLibraryItemContent(const QString& anItemId, const QByteArray& anItemContent) {
  // The content travels as raw bytes, in the same form GetLibraryItemContent returns. A false
  // answer is handed back without an exception, so the caller has to check it.
  return ReadBoolean(
      Send(*FService, "SetLibraryItemContent", {{"anItemId", W(anItemId)}, {"anItemContent", Bin(anItemContent)}}),
      Result);
}

bool Tu_Svr_SvcVlx5_Proxy::SetTopicContent(const QString& aTopicId, const QByteArray& aTopicContent) {
  return ReadBoolean(
      Send(*FService, "SetTopicContent", {{"aTopicId", W(aTopicId)}, {"aTopicContent", Bin(aTopicContent)}}), Result);
}

bool Tu_Svr_SvcVlx5_Proxy::VacuumProject() { return ReadBoolean(Send(*FService, "VacuumProject"), Result); }

// The proxy does not remember that a save was begun. Pairing this with EndSave, also on error
// paths, is up to the caller.
bool Tu_Svr_SvcVlx5_Proxy::BeginSave() { return ReadBoolean(Send(*FService, "BeginSave"), Result); }

bool Tu_Svr_SvcVlx5_Proxy::EndSave(bool doCommit) {
  // doCommit is sent as given, so the caller decides the outcome; the returned Boolean is the
  // answer to this request, not an echo of doCommit.
  return ReadBoolean(Send(*FService, "EndSave", {{"doCommit", B(doCommit)}}), Result);
}

// ---- login service ----

Tu_Svr_SvcLogin_Proxy::Tu_Svr_SvcLogin_Proxy(std::shared_ptr<TRemoteService> aService) : FService(std::move(aService)) {
  RegisterLibVlx5();
}

Tu_Svr_SvcLogin_Proxy::Tu_Svr_SvcLogin_Proxy(std::shared_ptr<TClientChannel> aChannel, const QUuid& aClientId)
    : Tu_Svr_SvcLogin_Proxy(MakeService(SvcLoginName, std::move(aChannel), aClientId)) {}

bool Tu_Svr_SvcLogin_Proxy::Login(const QString& aUserID, const QString& aPassword, UserInfo& aUserInfo) {
  // Both texts go out as ordinary parameters of the request; nothing in this method hashes or
  // transforms the password beforehand.
  TRoParams out = Send(*FService, "Login", {{"aUserID", U(aUserID)}, {"aPassword", U(aPassword)}});
  bool result = ReadBoolean(out, Result);
  // Filled whatever the result is, so aUserInfo means something only after the returned value has
  // been checked. The record is expected in the answer of a refused login as well.
  aUserInfo = UserInfoFrom(out.Get(QStringLiteral("aUserInfo"), TRoType::Record));
  return result;
}

bool Tu_Svr_SvcLogin_Proxy::LoginEx(const QString& aLoginString) {
  return ReadBoolean(Send(*FService, "LoginEx", {{"aLoginString", U(aLoginString)}}), Result);
}

// No answer is read, and FService is kept, so the same proxy can send another Login.
void Tu_Svr_SvcLogin_Proxy::Logout() { Send(*FService, "Logout"); }

// ---- event receiver ----

TDataUpdateEvent_Receiver::TDataUpdateEvent_Receiver(IDataUpdateEvent& aHandler) : FHandler(aHandler) {
  RegisterLibVlx5();
}

bool TDataUpdateEvent_Receiver::Receive(const TRoMessage& aEvent) {
  // Kind, interface and event name must all match. False means the message was not for this
  // receiver and the handler was not called, so a caller can offer it elsewhere.
  if (aEvent.Kind != TRoMessageKind::Event || aEvent.InterfaceName != DataUpdateEventName ||
      aEvent.MessageName != OnDataUpdateName)
    return false;
  // TableName is read only after the match, since other messages need not carry it. The handler
  // runs inside this call, on the caller's thread, and true is returned once it has finished.
  FHandler.OnDataUpdate(ReadWide(aEvent.Params, QStringLiteral("TableName")));
  return true;
}

}  // namespace vlx::libvlx5
