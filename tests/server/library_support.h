// Helpers of the tests that drive the real vlx6lsvr through its exported entry points: a client
// (login and project proxies over the library channel), table data and deltas made with the
// in-memory tables, and a second process that holds a project open.
#pragma once

#include <QProcess>
#include <QString>
#include <QUuid>
#include <map>
#include <memory>

#include "platform/dataset/memtable.h"
#include "platform/remoting/dll_channel.h"
#include "shared/remoting/libvlx5_intf.h"

namespace vlx::server::test {

// The library, loaded once for the test process by its absolute path.
std::shared_ptr<remoting::TDllChannel> ServerLibrary();

// One client of the server: its own client id, hence its own session.
class TServerClient {
 public:
  explicit TServerClient(std::shared_ptr<remoting::TClientChannel> aChannel = ServerLibrary());
  // Logs in with the default credential; raises when refused.
  void LogIn();
  libvlx5::Tu_Svr_SvcLogin_Proxy Login;
  libvlx5::Tu_Svr_SvcVlx5_Proxy Project;
  const QUuid Id;
};

// Every dataset of the open project, by name.
std::map<QString, dataset::TTableData> FetchAll(libvlx5::Iu_Svr_SvcVlx5& aProject);
dataset::TTableData Fetch(libvlx5::Iu_Svr_SvcVlx5& aProject, const QString& aTable);

// A table the way the client keeps one, loaded with what the server sent.
std::unique_ptr<dataset::TMemDataTable> Table(libvlx5::Iu_Svr_SvcVlx5& aProject, const QString& aTable);

// Sends the changes of the tables in one update; returns the deltas that came back, merged into
// the tables (failed changes stay pending there).
std::vector<dataset::TDelta> Save(libvlx5::Iu_Svr_SvcVlx5& aProject,
                                  const std::vector<dataset::TMemDataTable*>& aTables);

// The value of a field of the row whose first key field equals aKey; null when there is none.
dataset::TValue Cell(const dataset::TTableData& aData, const QString& aKey, const QString& aField);
int RowCount(const dataset::TTableData& aData);

// The test helper program (test_server_child).
QString ChildProgram();

// A second process that opens a project through its own copy of the library and keeps it open
// until Release (or destruction).
class TProjectHolder {
 public:
  explicit TProjectHolder(const QString& aProjectFile);
  ~TProjectHolder();
  // True once the child reports the project open.
  bool Opened() const { return FOpened; }
  void Release();

 private:
  QProcess FProcess;
  bool FOpened = false;
};

}  // namespace vlx::server::test
