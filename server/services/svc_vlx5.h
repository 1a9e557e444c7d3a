// The project service "u_Svr_SvcVlx5": opens, creates, closes, copies, moves, deletes, migrates
// and compacts project files for the caller's session, reads and writes topic and library item
// contents one at a time, and serves the datasets of the open project (fetch filtered to the
// session's project, updates through the server rules).
//
// One object serves every session; each operation works on the session of the current call
// (TCallContext; without one it raises ESessionNotFoundError) and holds the data module's
// ProjectLock while it runs. The session's "ProjectName" (trimmed path) and "ProjectID" say which
// project is open; the call's database connection is the pooled one of that path, acquired on
// first use and given back (an open transaction rolled back) when the operation returns.
//
// Failures: OpenProject raises its typed errors unwrapped (missing, read-only, locked, unknown
// format, too old, needs migration, too new) and plain errors for a missing connection or an
// empty project id; a refused open leaves the session with no project and no lock of that file.
// Most other operations raise wrapped errors: "<fixed text>: \"<message> - <class name>\"".
// Command execution and client SQL are refused with EVlxSvrAccessDenied.
#pragma once

#include <memory>

#include "shared/remoting/libvlx5_intf.h"

namespace vlx::server {

class TServerDataModule;

class Tu_Svr_SvcVlx5 final : public libvlx5::Iu_Svr_SvcVlx5 {
 public:
  explicit Tu_Svr_SvcVlx5(TServerDataModule& aModule);
  ~Tu_Svr_SvcVlx5() override;

  // The data service.
  QString GetSchema(const QString& aFilter) override;
  QByteArray GetData(const QStringList& aTableNameArray,
                     const libvlx5::TableRequestInfoArray& aTableRequestInfoArray) override;
  QByteArray UpdateData(const QByteArray& aDelta) override;
  std::int32_t ExecuteCommand(const QString& aCommandName, const libvlx5::DataParameterArray& aParameterArray) override;
  std::int32_t ExecuteCommandEx(const QString& aCommandName, const libvlx5::DataParameterArray& aInputParameters,
                                libvlx5::DataParameterArray& aOutputParameters) override;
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

  // The project service.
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
  libvlx5::AVlxProjectInfo ListProjects() override;
  QStringList MigrateDirectory(const QString& aDirectory) override;
  bool MoveProject(const QString& aNewProjectName) override;
  QString NewProject(const QString& aProjectName) override;
  QString OpenProject(const QString& aProjectName, bool doApplyMigration) override;
  bool SetLibraryItemContent(const QString& anItemId, const QByteArray& anItemContent) override;
  bool SetTopicContent(const QString& aTopicId, const QByteArray& aTopicContent) override;
  bool VacuumProject() override;
  // A save holds the project's transaction across calls until EndSave; closing the project, the
  // session's end or an idle pool time-out rolls it back, and EndSave(true) then raises.
  bool BeginSave() override;
  bool EndSave(bool doCommit) override;

  // The session's "ProjectName", empty when unset.
  QString SessionGetProjectName();

 private:
  friend class TCallScope;
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::server
