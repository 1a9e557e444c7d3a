// The data connection module: binds vlx6 to the project server. It owns the in-process channel to
// vlx6lsvr.so (in the program's own folder), a TCP channel to a remote project server (TLS), the
// project and login services, and the 18 client tables of the open project ("tbl_topics" ...),
// each with one API clone ("tbl_topics_clone") that the business objects work on.
//
// - Tables are opened (rows fetched from the project service) and closed by ActivateTables; a
//   closed table has no rows and no change log. Clones share their table's rows, change log and
//   rules id, and have their own cursor, filter and sort.
// - ApplyUpdates sends the changes of all tables as one update request, then the pending library
//   item contents, then the pending topic contents. Changes the server refused stay pending; the
//   call then raises EVlxSaveFailedError naming them, after the resolved ones were merged.
// - Any edit, insert, delete or post on a table or clone marks the open project modified.
// - Edits of seven topic fields fire the events hub's topic events with the edited row's id,
//   unless a bulk-change bracket (BeginUpdateDataControls) is open.
// - The data-aware controls of the user interface are represented by a disable count per designed
//   table (ControlsDisabledCount), which the bracket and the Force operations drive.
// Main thread only. The module is made after the service container and freed before it.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dataset/memtable.h"
#include "platform/rtl/exception.h"

namespace vlx::remoting {
class TClientChannel;
class TDllChannel;
class TTcpChannel;
class TRemoteService;
}  // namespace vlx::remoting

namespace vlx::libvlx5 {
class Iu_Svr_SvcVlx5;
class Iu_Svr_SvcLogin;
}  // namespace vlx::libvlx5

namespace vlx::data {

// A save whose update request came back with refused changes.
VLX_DECLARE_EXCEPTION(EVlxSaveFailedError, rtl::Exception)

enum TVlxDataCtrlGroup : std::uint8_t {
  dcgVlx,
  dcgProject,
  dcgTopics,
  dcgKeywords,
  dcgLibrary,
  dcgBuilds,
  dcgTags,
  dcgStatus
};
// One bit per group: 1 << group; 255 is every group.
using TVlxDataCtrlGroups = std::uint8_t;
inline constexpr TVlxDataCtrlGroups dcgAll = 255;
constexpr TVlxDataCtrlGroups DataCtrlGroups(std::initializer_list<TVlxDataCtrlGroup> aGroups) {
  TVlxDataCtrlGroups g = 0;
  for (TVlxDataCtrlGroup x : aGroups) g = TVlxDataCtrlGroups(g | (1u << x));
  return g;
}

class TVlxDataSession;

class TmodDataConnection {
 public:
  // DataModuleCreate: takes the services from the service locator, makes the channels, services
  // and tables (SetupDataTables); binds both services to the in-process channel. The library is
  // loaded on the first call. aLibraryPath overrides the library's path (tests). The session
  // (which makes it) holds the business objects the update batch sends and marks modified.
  explicit TmodDataConnection(TVlxDataSession& aSession, const QString& aLibraryPath = QString());
  TVlxDataSession& Session() const { return FSession; }
  ~TmodDataConnection();
  TmodDataConnection(const TmodDataConnection&) = delete;
  TmodDataConnection& operator=(const TmodDataConnection&) = delete;

  static QString ClassName() { return QStringLiteral("TmodDataConnection"); }

  void ActivateTables(bool doActivate);
  void ApplyUpdates();

  void BeginUpdateDataControls(TVlxDataCtrlGroups aIncludedGroups);
  void EndUpdateDataControls(TVlxDataCtrlGroups aIncludedGroups);
  void ForceDataControlsDeactivation(TVlxDataCtrlGroups aIncludedGroups);
  void ForceDataControlsActivation(TVlxDataCtrlGroups aIncludedGroups);
  int DataControlsUpdateCount() const { return FDataControlsUpdateCount; }
  // How often the controls of a designed table ("tbl_topics") are disabled at the moment.
  int ControlsDisabledCount(const QString& aTableName) const;
  // Told when a designed table's controls become disabled (aDisabled true, the count leaves 0)
  // and when they are enabled again (false, the count is back at 0): views wait while it is
  // raised and show the rows again once it is down. The handle (never 0) removes the notice.
  using TControlsNotice = std::function<void(const QString& aTableName, bool aDisabled)>;
  int AddControlsNotice(TControlsNotice aNotice);
  void RemoveControlsNotice(int aHandle);

  // The API clone of a designed table by its component name ("tbl_topics"); null, with the debug
  // log line "Couldn't get API table \"%s\"", for any other name.
  dataset::TMemDataTable* GetAPITable(const QString& aTableName);
  // The designed table by its component name; null for any other name.
  dataset::TMemDataTable* GetTable(const QString& aTableName) const;
  // The 18 component names, in set-up order.
  static const QStringList& TableNames();

  // Logs in through the login service on the channel it is bound to; a refusal is false.
  bool Login(const QString& aUserName, const QString& aPassword);
  void Logout();

  bool IsConnected() const { return FIsConnected; }
  bool IsLoggedIn() const { return FIsLoggedIn; }
  bool IsServerMode() const { return FIsServerMode; }

  // The project service and the login service over the channel they are bound to.
  libvlx5::Iu_Svr_SvcVlx5& ServiceVlx5();
  libvlx5::Iu_Svr_SvcLogin& ServiceLogin();

  // Channel switching (the server-connection dialog and the close and disconnect commands):
  // ConnectTcp deactivates the TCP channel, sets host and port, binds both services to it and
  // activates it; UseInProcessChannel deactivates it and binds both back to the in-process one.
  // The TCP channel always speaks TLS and verifies the server's certificate against
  // aTrustedCertificatesPem, or the system's anchors when it is empty. A connection that fails
  // goes through the channel's exception handling (message to the user, channel deactivated) and
  // raises ESocketError.
  void ConnectTcp(const QString& aHost, quint16 aPort = 8095, const QByteArray& aTrustedCertificatesPem = {});
  void UseInProcessChannel();
  bool ServicesOnTcp() const;
  remoting::TDllChannel& ChannelDLL();
  remoting::TTcpChannel& ChannelTCP();

  // The refresh timer's work (every 10 s while connected over TCP); does nothing on the
  // in-process channel.
  void tmrRefreshTimer();
  bool RefreshTimerEnabled() const { return FRefreshTimerEnabled; }

  // The login-needed road of the TCP channel: retries with the kept credentials, then asks the
  // credential prompt (TVlxLoginPrompt); the prompt answers false when cancelled.
  using TVlxLoginPrompt = bool (*)(QString& aUserName, QString& aPassword, bool& doStorePassword);
  static void SetLoginPrompt(TVlxLoginPrompt aPrompt);
  bool ChannelTCPLoginNeeded(const QString& aRefusal);

 private:
  struct TImpl;
  void SetupDataTables();
  void SetIsConnected(bool aValue);
  void SetIsServerMode(bool aValue);
  void DoTableChanged();
  void ChannelTCPException(const rtl::Exception& anError, bool& aRetry);
  void ChannelTCPConnected();
  void ChannelTCPDisconnected();
  void DisableControls(const QString& aTableName);
  void EnableControls(const QString& aTableName);

  TVlxDataSession& FSession;
  std::unique_ptr<TImpl> FImpl;
  int FDataControlsUpdateCount = 0;
  bool FIsConnected = false;
  bool FIsLoggedIn = false;
  bool FIsServerMode = false;
  bool FRefreshTimerEnabled = false;
  // Kept in memory for the run only, cleared at logout; never logged.
  QString FUserName;
  QString FUserPass;
  bool FUserSave = true;
};

// Suspends the data-aware controls of every group for the length of a scope; nothing without a
// data connection.
class TVlxDataControlsUpdate {
 public:
  explicit TVlxDataControlsUpdate(TmodDataConnection* aConnection) : FConnection(aConnection) {
    if (FConnection) FConnection->BeginUpdateDataControls(dcgAll);
  }
  ~TVlxDataControlsUpdate() {
    if (FConnection) FConnection->EndUpdateDataControls(dcgAll);
  }
  TVlxDataControlsUpdate(const TVlxDataControlsUpdate&) = delete;
  TVlxDataControlsUpdate& operator=(const TVlxDataControlsUpdate&) = delete;

 private:
  TmodDataConnection* FConnection;
};

}  // namespace vlx::data
