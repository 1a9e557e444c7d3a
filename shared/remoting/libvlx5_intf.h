// The services of "u_Svr_LibVlx5" as C++ interfaces, with the client proxies that implement them
// by sending messages, and the receiver of the data-update event.
//
// Server objects and proxies implement the same interfaces, so a caller can be bound to either.
// Operations and their parameters are in interface order; "in" parameters travel by the names
// given here, results as "Result", out parameters after it. Binary values (table data, deltas,
// contents) are opaque bytes at this level. Results are new values the caller owns.
// A proxy raises what the call raises: the server's typed error as its own class (the library's
// errors once RegisterLibVlx5 has run, which the proxies do themselves), a refused call for want
// of a session as ESessionNotFoundError (after the channel's login-needed handler), and the
// channel's errors.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <memory>

#include "shared/remoting/libvlx5_types.h"

namespace vlx::remoting {
class TClientChannel;
class TRemoteService;
struct TRoMessage;
}  // namespace vlx::remoting

namespace vlx::libvlx5 {

// The data service of the data-access layer, which the project service extends. Utf8String
// parameters are QString values sent as UTF-8; StringArray is a QStringList of UTF-8 strings.
class IDataService {
 public:
  virtual ~IDataService() = default;
  virtual QString GetSchema(const QString& aFilter) = 0;
  virtual QByteArray GetData(const QStringList& aTableNameArray,
                             const TableRequestInfoArray& aTableRequestInfoArray) = 0;
  virtual QByteArray UpdateData(const QByteArray& aDelta) = 0;
  virtual std::int32_t ExecuteCommand(const QString& aCommandName, const DataParameterArray& aParameterArray) = 0;
  virtual std::int32_t ExecuteCommandEx(const QString& aCommandName, const DataParameterArray& aInputParameters,
                                        DataParameterArray& aOutputParameters) = 0;
  virtual QString GetTableSchema(const QStringList& aTableNameArray) = 0;
  virtual QString GetCommandSchema(const QStringList& aCommandNameArray) = 0;
  virtual QByteArray SQLGetData(const QString& aSQLText, bool aIncludeSchema, std::int32_t aMaxRecords) = 0;
  virtual QByteArray SQLGetDataEx(const QString& aSQLText, bool aIncludeSchema, std::int32_t aMaxRecords,
                                  const QString& aDynamicWhereXML) = 0;
  virtual std::int32_t SQLExecuteCommand(const QString& aSQLText) = 0;
  virtual std::int32_t SQLExecuteCommandEx(const QString& aSQLText, const QString& aDynamicWhereXML) = 0;
  virtual QString GetDatasetScripts(const QString& DatasetNames) = 0;
  virtual void RegisterForDataChangeNotification(const QString& aTableName) = 0;
  virtual void UnregisterForDataChangeNotification(const QString& aTableName) = 0;
};

// The project service "u_Svr_SvcVlx5". WideString parameters are QString values sent unit for
// unit; DateTime is days since 1899-12-30.
class Iu_Svr_SvcVlx5 : public IDataService {
 public:
  // The operation "_GenerateException": does nothing and answers an empty response.
  virtual void NoOperation() = 0;
  virtual bool CloseProject() = 0;
  virtual bool CopyProject(const QString& aNewProjectName, bool OpenNewOne) = 0;
  virtual bool DeleteLibraryItemContent(const QString& anItemId) = 0;
  virtual bool DeleteProject(const QString& aProjectName) = 0;
  virtual double GetDateTime() = 0;
  virtual QString GetDbVersion() = 0;
  virtual QByteArray GetLibraryItemContent(const QString& anItemId) = 0;
  virtual QString GetLibraryItemContentChecksum(const QString& anItemId) = 0;
  virtual QStringList GetLibraryItemsWithSameContent(const QString& anItemId, const QStringList& anExclusionList) = 0;
  virtual std::int64_t GetMemoryUsed_FastMM() = 0;
  virtual std::int64_t GetMemoryUsed_PageFile() = 0;
  virtual QByteArray GetTopicContent(const QString& aTopicId) = 0;
  virtual AVlxProjectInfo ListProjects() = 0;
  virtual QStringList MigrateDirectory(const QString& aDirectory) = 0;
  virtual bool MoveProject(const QString& aNewProjectName) = 0;
  virtual QString NewProject(const QString& aProjectName) = 0;
  virtual QString OpenProject(const QString& aProjectName, bool doApplyMigration) = 0;
  virtual bool SetLibraryItemContent(const QString& anItemId, const QByteArray& anItemContent) = 0;
  virtual bool SetTopicContent(const QString& aTopicId, const QByteArray& aTopicContent) = 0;
  virtual bool VacuumProject() = 0;
  // A save: BeginSave opens one transaction of the session's project that holds every update
  // and content written until EndSave commits it (doCommit) or rolls it back.
  virtual bool BeginSave() = 0;
  virtual bool EndSave(bool doCommit) = 0;
};

class IBaseLoginService {
 public:
  virtual ~IBaseLoginService() = default;
  virtual bool LoginEx(const QString& aLoginString) = 0;
  virtual void Logout() = 0;
};

class ISimpleLoginService : public IBaseLoginService {
 public:
  // aUserInfo is filled on success and left empty otherwise.
  virtual bool Login(const QString& aUserID, const QString& aPassword, UserInfo& aUserInfo) = 0;
};

// The login service "u_Svr_SvcLogin"; it adds no operation of its own.
class Iu_Svr_SvcLogin : public ISimpleLoginService {};

// The data-update event sink.
class IDataUpdateEvent {
 public:
  virtual ~IDataUpdateEvent() = default;
  virtual void OnDataUpdate(const QString& TableName) = 0;
};

// Client proxies. Each sends through a TRemoteService, whose channel may be changed between calls.
class Tu_Svr_SvcVlx5_Proxy : public Iu_Svr_SvcVlx5 {
 public:
  explicit Tu_Svr_SvcVlx5_Proxy(std::shared_ptr<vlx::remoting::TRemoteService> aService);
  // Makes the service "u_Svr_SvcVlx5" of library "u_Svr_LibVlx5" on aChannel for aClientId.
  Tu_Svr_SvcVlx5_Proxy(std::shared_ptr<vlx::remoting::TClientChannel> aChannel, const QUuid& aClientId);
  const std::shared_ptr<vlx::remoting::TRemoteService>& Service() const { return FService; }

  QString GetSchema(const QString& aFilter) override;
  QByteArray GetData(const QStringList& aTableNameArray, const TableRequestInfoArray& aTableRequestInfoArray) override;
  QByteArray UpdateData(const QByteArray& aDelta) override;
  std::int32_t ExecuteCommand(const QString& aCommandName, const DataParameterArray& aParameterArray) override;
  std::int32_t ExecuteCommandEx(const QString& aCommandName, const DataParameterArray& aInputParameters,
                                DataParameterArray& aOutputParameters) override;
  QString GetTableSchema(const QStringList& aTableNameArray) override;
  QString GetCommandSchema(const QStringList& aCommandNameArray) override;
  QByteArray SQLGetData(const QString& aSQLText, bool aIncludeSchema, std::int32_t aMaxRecords) override;
  QByteArray SQLGetDataEx(const QString& aSQLText, bool aIncludeSchema, std::int32_t aMaxRecords,
                          const QString& aDynamicWhereXML) override;
  std::int32_t SQLExecuteCommand(const QString& aSQLText) override;
  std::int32_t SQLExecuteCommandEx(const QString& aSQLText, const QString& aDynamicWhereXML) override;
  QString GetDatasetScripts(const QString& DatasetNames) override;
  void RegisterForDataChangeNotification(const QString& aTableName) override;
  void UnregisterForDataChangeNotification(const QString& aTableName) override;

  void NoOperation() override;
  bool CloseProject() override;
  bool CopyProject(const QString& aNewProjectName, bool OpenNewOne) override;
  bool DeleteLibraryItemContent(const QString& anItemId) override;
  bool DeleteProject(const QString& aProjectName) override;
  double GetDateTime() override;
  QString GetDbVersion() override;
  QByteArray GetLibraryItemContent(const QString& anItemId) override;
  QString GetLibraryItemContentChecksum(const QString& anItemId) override;
  QStringList GetLibraryItemsWithSameContent(const QString& anItemId, const QStringList& anExclusionList) override;
  std::int64_t GetMemoryUsed_FastMM() override;
  std::int64_t GetMemoryUsed_PageFile() override;
  QByteArray GetTopicContent(const QString& aTopicId) override;
  AVlxProjectInfo ListProjects() override;
  QStringList MigrateDirectory(const QString& aDirectory) override;
  bool MoveProject(const QString& aNewProjectName) override;
  QString NewProject(const QString& aProjectName) override;
  QString OpenProject(const QString& aProjectName, bool doApplyMigration) override;
  bool SetLibraryItemContent(const QString& anItemId, const QByteArray& anItemContent) override;
  bool SetTopicContent(const QString& aTopicId, const QByteArray& aTopicContent) override;
  bool VacuumProject() override;
  bool BeginSave() override;
  bool EndSave(bool doCommit) override;

 private:
  std::shared_ptr<vlx::remoting::TRemoteService> FService;
};

class Tu_Svr_SvcLogin_Proxy : public Iu_Svr_SvcLogin {
 public:
  explicit Tu_Svr_SvcLogin_Proxy(std::shared_ptr<vlx::remoting::TRemoteService> aService);
  Tu_Svr_SvcLogin_Proxy(std::shared_ptr<vlx::remoting::TClientChannel> aChannel, const QUuid& aClientId);
  const std::shared_ptr<vlx::remoting::TRemoteService>& Service() const { return FService; }

  bool Login(const QString& aUserID, const QString& aPassword, UserInfo& aUserInfo) override;
  bool LoginEx(const QString& aLoginString) override;
  void Logout() override;

 private:
  std::shared_ptr<vlx::remoting::TRemoteService> FService;
};

// Hands "OnDataUpdate" events of the sink "DataUpdateEvent" to a handler, which must outlive it.
class TDataUpdateEvent_Receiver {
 public:
  explicit TDataUpdateEvent_Receiver(IDataUpdateEvent& aHandler);
  // True when aEvent was this sink's event and went to the handler; other events are left alone.
  // A damaged "TableName" raises EMessageFormatError.
  bool Receive(const vlx::remoting::TRoMessage& aEvent);

 private:
  IDataUpdateEvent& FHandler;
};

}  // namespace vlx::libvlx5
