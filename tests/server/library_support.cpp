/*
 * Gives the tests a client of the real server library and a way to hold a project from another
 * process. Calls go through two proxies over one shared channel; table contents arrive as data
 * packets, changes leave as deltas, and the server's answer is merged into the same in-memory
 * tables. The table helpers work on the project open in the client's session, so login and opening
 * must come first. The other process reports over its standard output and is told to end by
 * closing its input.
 */
#include "tests/server/library_support.h"

#include "tests/support/isolated_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/dataset/binary.h"
#include "shared/schema/datasets.h"

namespace vlx::server::test {

namespace {

// Constructed during static initialisation, so it stands before a test first calls ServerLibrary,
// which loads the library on that call.
vlx::test::TIsolatedHome IsolatedHome;

}  // namespace

std::shared_ptr<remoting::TDllChannel> ServerLibrary() {
  static auto channel = std::make_shared<remoting::TDllChannel>(QStringLiteral(VLX_SERVER_LIBRARY));
  return channel;
}

// Members are initialised in the order the class declares them, so Login must stay first: Project
// and Id take the client id from it. Sharing that id is what lets Project use the session Login
// opens.
TServerClient::TServerClient(std::shared_ptr<remoting::TClientChannel> aChannel)
    : Login(aChannel, QUuid::createUuid()),
      Project(aChannel, Login.Service()->ClientId()),
      Id(Login.Service()->ClientId()) {}

void TServerClient::LogIn() {
  libvlx5::UserInfo info;
  if (!Login.Login(QStringLiteral("HomeSession"), QStringLiteral("HomeSession"), info))
    throw rtl::Exception(QStringLiteral("The login was refused"));
}

std::map<QString, dataset::TTableData> FetchAll(libvlx5::Iu_Svr_SvcVlx5& aProject) {
  QStringList names;
  for (const schema::TDatasetInfo& info : schema::Datasets()) names << info.Name;
  std::map<QString, dataset::TTableData> result;
  for (dataset::TTableData& data : dataset::LoadDataPacket(aProject.GetData(names, {})))
    result[data.Schema().Name()] = std::move(data);
  return result;
}

dataset::TTableData Fetch(libvlx5::Iu_Svr_SvcVlx5& aProject, const QString& aTable) {
  std::vector<dataset::TTableData> data = dataset::LoadDataPacket(aProject.GetData({aTable}, {}));
  if (data.size() != 1) throw rtl::Exception(QStringLiteral("One table was asked for"));
  return std::move(data.front());
}

std::unique_ptr<dataset::TMemDataTable> Table(libvlx5::Iu_Svr_SvcVlx5& aProject, const QString& aTable) {
  auto table = std::make_unique<dataset::TMemDataTable>(schema::DatasetSchema(aTable), QStringLiteral("tbl_") + aTable);
  table->Open();
  table->LoadData(Fetch(aProject, aTable));
  return table;
}

std::vector<dataset::TDelta> Save(libvlx5::Iu_Svr_SvcVlx5& aProject,
                                  const std::vector<dataset::TMemDataTable*>& aTables) {
  std::vector<dataset::TDelta> deltas;
  for (dataset::TMemDataTable* table : aTables) deltas.push_back(table->GetDelta());
  std::vector<dataset::TDelta> back = dataset::LoadDeltaPacket(aProject.UpdateData(dataset::SaveDeltaPacket(deltas)));
  // Matched by table name, so the reply need not follow the order of aTables.
  for (const dataset::TDelta& delta : back)
    for (dataset::TMemDataTable* table : aTables)
      if (table->LogicalName() == delta.TableName()) table->MergeDelta(delta);
  return back;
}

// Compares the first key field alone, as text; with a key of several fields the first matching row
// wins. An unknown field raises even when no row matches.
dataset::TValue Cell(const dataset::TTableData& aData, const QString& aKey, const QString& aField) {
  const int key = aData.Schema().PrimaryKey().front();
  const int field = aData.Schema().FieldIndexOrRaise(aField);
  for (qsizetype r = 0; r < aData.RowCount(); ++r)
    if (aData.Cell(r, key).Text() == aKey) return aData.Cell(r, field);
  return dataset::TValue();
}

int RowCount(const dataset::TTableData& aData) { return int(aData.RowCount()); }

QString ChildProgram() { return QStringLiteral(VLX_TEST_SERVER_CHILD); }

TProjectHolder::TProjectHolder(const QString& aProjectFile) {
  // Errors of the child go to the test's own output, while standard output stays reserved for the
  // "open" line.
  FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  FProcess.start(ChildProgram(), {QStringLiteral("hold"), QStringLiteral(VLX_SERVER_LIBRARY), aProjectFile});
  if (!FProcess.waitForStarted(10000)) return;
  while (FProcess.waitForReadyRead(20000) || FProcess.bytesAvailable() > 0) {
    while (FProcess.canReadLine())
      if (FProcess.readLine().trimmed() == "open") {
        FOpened = true;
        return;
      }
    // Without this exit, an unfinished last line of a dead child would keep bytesAvailable above
    // zero and the loop would never end.
    if (FProcess.state() != QProcess::Running) return;
  }
}

TProjectHolder::~TProjectHolder() { Release(); }

void TProjectHolder::Release() {
  if (FProcess.state() == QProcess::NotRunning) return;
  FProcess.closeWriteChannel();
  if (!FProcess.waitForFinished(20000)) {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
}

}  // namespace vlx::server::test
