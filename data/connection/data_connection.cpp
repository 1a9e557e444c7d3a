/*
 * Runs the client's link to the project server: it builds two channels, two services over them
 * and, for each entry of TableDefs, a table with an API clone. ActivateTables fills the tables
 * from one request, table changes mark the project as modified, and ApplyUpdates sends changed
 * rows and pending contents back in one transaction. The services start on the in-process channel;
 * ConnectTcp moves both to TCP, where a timer exchanges changes with the server. Channel callbacks
 * drive the connected state, the login and the timer. The bulk-change bracket disables controls by
 * table and silences the topic events.
 */
#include "data/connection/data_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <map>

#include "data/connection/service_access.h"
#include "data/rules/client_rules.h"
#include "data/session/data_session.h"
#include "platform/dataset/binary.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/rules.h"
#include "platform/remoting/channel.h"
#include "platform/remoting/dll_channel.h"
#include "platform/remoting/tcp.h"
#include "platform/rtl/format.h"
#include "services/debug_logging_service.h"
#include "services/events.h"
#include "services/user_notification.h"
#include "shared/remoting/libvlx5_intf.h"
#include "shared/schema/datasets.h"
#include "shared/schema/table_rules.h"

namespace vlx::data {

using dataset::TMemDataTable;
using dataset::TValue;

namespace {

// Name is the bare dataset name and ComponentName adds the prefix used as map key. Group is a bit
// position, not a mask: GroupTables tests it as 1u << Group.
struct TTableDef {
  const char* Name;
  const char* RulesId;
  TVlxDataCtrlGroup Group;
};

// Set-up order; the rules ids name the client rules of each table.
const TTableDef TableDefs[] = {
    {"vlxmeta", "ClientRules.VlxMeta", dcgVlx},
    {"projects", "ClientRules.Projects", dcgProject},
    {"projectsmeta", "ClientRules.ProjectsMeta", dcgProject},
    {"keywords", "ClientRules.Keywords", dcgKeywords},
    {"keywordsmeta", "ClientRules.KeywordsMeta", dcgKeywords},
    {"topics", "ClientRules.Topics", dcgTopics},
    {"topicsmeta", "ClientRules.TopicsMeta", dcgTopics},
    {"topicsproperties", "ClientRules.TopicsProperties", dcgTopics},
    {"topics_keywords", "ClientRules.Topics_Keywords", dcgTopics},
    {"topics_tags", "ClientRules.Topics_Tags", dcgTopics},
    {"libraryitems", "ClientRules.LibraryItems", dcgLibrary},
    {"libraryitemsmeta", "ClientRules.LibraryItemsMeta", dcgLibrary},
    {"builds", "ClientRules.Builds", dcgBuilds},
    {"buildsmeta", "ClientRules.BuildsMeta", dcgBuilds},
    {"builds_status", "ClientRules.BuildsStatus", dcgBuilds},
    {"builds_tags", "ClientRules.BuildsTags", dcgBuilds},
    {"status", "ClientRules.Status", dcgStatus},
    {"tags", "ClientRules.Tags", dcgTags},
};

// Turns "topics" into "tbl_topics", the form in which tables are keyed in the maps and passed to
// the control calls.
QString ComponentName(const char* aName) { return QStringLiteral("tbl_") + QLatin1String(aName); }

QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

// Qt can only tell the application's directory once an application object exists, so without one
// the current directory is taken.
QString DefaultLibraryPath() {
  const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir(dir).absoluteFilePath(QStringLiteral("vlx6lsvr.so"));
}

}  // namespace

// Receives the server's update events and ignores them; over TCP, fresh rows come from
// tmrRefreshTimer instead.
class TDataUpdateSink : public libvlx5::IDataUpdateEvent {
 public:
  void OnDataUpdate(const QString&) override {}
};

// Members are destroyed in reverse order, so the receiver goes before the Sink it was built on,
// and the proxies go before their services and channels. Keep that order when adding members.
struct TmodDataConnection::TImpl {
  std::shared_ptr<services::IVlxCliServiceDebugLogging> SvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceEvents> SvcEvents;
  std::shared_ptr<services::IVlxCliServiceUserNotification> SvcUserNotification;

  std::shared_ptr<remoting::TDllChannel> ChannelDLL;
  std::shared_ptr<remoting::TTcpChannel> ChannelTCP;
  std::shared_ptr<remoting::TRemoteService> ServiceVlx5;
  std::shared_ptr<remoting::TRemoteService> ServiceLogin;
  std::unique_ptr<libvlx5::Tu_Svr_SvcVlx5_Proxy> Vlx5Proxy;
  std::unique_ptr<libvlx5::Tu_Svr_SvcLogin_Proxy> LoginProxy;

  TDataUpdateSink Sink;
  std::unique_ptr<libvlx5::TDataUpdateEvent_Receiver> EventReceiver;
  std::unique_ptr<QTimer> RefreshTimer;

  // Set-up order; the maps do not own.
  std::vector<std::unique_ptr<TMemDataTable>> Tables;
  std::vector<std::unique_ptr<TMemDataTable>> Clones;
  // Keyed by component name, such as "tbl_topics". The pointers are valid only as long as Tables
  // holds the objects, so the destructor clears the maps first.
  QHash<QString, TMemDataTable*> TableList;
  QHash<QString, TMemDataTable*> ClonedTableList;
  // Nesting depth of DisableControls per table name; a name without an entry counts as 0, meaning
  // enabled.
  QHash<QString, int> ControlsDisabled;
  // Handle and callback. The callback sits in a shared_ptr so that the copy made by NotifyControls
  // keeps it alive even when a notice removes itself while running.
  std::vector<std::pair<int, std::shared_ptr<TControlsNotice>>> ControlsNotices;
  int LastControlsNotice = 0;
  void NotifyControls(const QString& aTableName, bool aDisabled) const {
    const auto notices = ControlsNotices;  // a notice may add or remove notices
    for (const auto& n : notices) (*n.second)(aTableName, aDisabled);
  }

  // Does nothing without a logging service, so catch blocks can call it without a test of their
  // own.
  void LogException(const QString& aTitle) const {
    if (SvcDebugLogging) SvcDebugLogging->LogException(aTitle);
  }
};

namespace {
// One prompt for the whole process, not one per connection. While it is null,
// ChannelTCPLoginNeeded can only try the remembered credentials.
TmodDataConnection::TVlxLoginPrompt GLoginPrompt = nullptr;
}

void TmodDataConnection::SetLoginPrompt(TVlxLoginPrompt aPrompt) { GLoginPrompt = aPrompt; }

// Wires the channels, creates the services on the in-process channel and sets up the tables, which
// stay closed until ActivateTables. The callbacks capture this, which is why the destructor has to
// detach those that could still fire.
TmodDataConnection::TmodDataConnection(TVlxDataSession& aSession, const QString& aLibraryPath)
    : FSession(aSession), FImpl(std::make_unique<TImpl>()) {
  // Any of the three services may be null, so each use tests for it first.
  FImpl->SvcDebugLogging = FindService<services::IVlxCliServiceDebugLogging>();
  FImpl->SvcEvents = TryService<services::IVlxCliServiceEvents>();
  FImpl->SvcUserNotification = TryService<services::IVlxCliServiceUserNotification>();
  FDataControlsUpdateCount = 0;

  FImpl->ChannelDLL =
      std::make_shared<remoting::TDllChannel>(aLibraryPath.isEmpty() ? DefaultLibraryPath() : aLibraryPath);
  FImpl->ChannelDLL->SetOnLoaded([this] {
    try {
      SetIsConnected(true);
    } catch (...) {
      FImpl->LogException(QStringLiteral("TmodDataConnection.ChannelDllDLLLoaded"));
      throw;
    }
  });
  // Unlike the loaded callback, this one logs a failure and does not raise it again, so unloading
  // carries on.
  FImpl->ChannelDLL->SetOnUnloaded([this] {
    try {
      SetIsConnected(false);
    } catch (...) {
      FImpl->LogException(QStringLiteral("TmodDataConnection.ChannelDllDLLUnloaded"));
    }
  });

  // Only a starting address: the channel is not activated here, and ConnectTcp sets host and port
  // before it does so.
  FImpl->ChannelTCP = std::make_shared<remoting::TTcpChannel>(QStringLiteral("127.0.0.1"), 8095);
  FImpl->ChannelTCP->SetSecurity(remoting::TTcpSecurity::Tls);
  FImpl->ChannelTCP->SetOnConnected([this] { ChannelTCPConnected(); });
  FImpl->ChannelTCP->SetOnDisconnected([this] { ChannelTCPDisconnected(); });
  FImpl->ChannelTCP->SetOnException([this](const rtl::Exception& e, bool& aRetry) { ChannelTCPException(e, aRetry); });
  // The answer of ChannelTCPLoginNeeded becomes the channel's retry flag: true once a login has
  // succeeded, false when the refusal should stand.
  FImpl->ChannelTCP->SetOnLoginNeeded([this](const remoting::ESessionNotFoundError& aRefusal, bool& aRetry) {
    aRetry = ChannelTCPLoginNeeded(aRefusal.Message());
  });
  // The receiver exists only while connected over TCP; an event that arrives without one is
  // dropped.
  FImpl->ChannelTCP->SetOnEvent([this](const remoting::TRoMessage& aEvent) {
    if (FImpl->EventReceiver) FImpl->EventReceiver->Receive(aEvent);
  });

  FIsConnected = false;
  FIsLoggedIn = false;
  FUserName.clear();
  FUserPass.clear();
  FUserSave = true;

  // Both services share one client id, so a login opens the session of both.
  const QUuid clientId = QUuid::createUuid();
  // The in-process channel is the default for both services. ConnectTcp and UseInProcessChannel
  // later swap the channel on these same objects, so the proxies built on them stay valid.
  FImpl->ServiceVlx5 = std::make_shared<remoting::TRemoteService>(
      QStringLiteral("u_Svr_LibVlx5"), QStringLiteral("u_Svr_SvcVlx5"), FImpl->ChannelDLL, clientId);
  FImpl->ServiceLogin = std::make_shared<remoting::TRemoteService>(
      QStringLiteral("u_Svr_LibVlx5"), QStringLiteral("u_Svr_SvcLogin"), FImpl->ChannelDLL, clientId);
  FImpl->Vlx5Proxy = std::make_unique<libvlx5::Tu_Svr_SvcVlx5_Proxy>(FImpl->ServiceVlx5);
  FImpl->LoginProxy = std::make_unique<libvlx5::Tu_Svr_SvcLogin_Proxy>(FImpl->ServiceLogin);

  // A QTimer needs the application's event loop, so without an application object there is no
  // periodic refresh, and every later use tests RefreshTimer for null.
  if (QCoreApplication::instance()) {
    FImpl->RefreshTimer = std::make_unique<QTimer>();
    // In milliseconds, so one refresh every 10 seconds. The timer is not started here but in
    // ChannelTCPConnected.
    FImpl->RefreshTimer->setInterval(10000);
    QObject::connect(FImpl->RefreshTimer.get(), &QTimer::timeout, [this] {
      try {
        tmrRefreshTimer();
      } catch (...) {
        // logged by the timer's work; a timer tick has nobody to report to
      }
    });
  }

  SetupDataTables();
}

// Stops what could still come in (timer and events), logs out while the channel is still usable,
// and only then closes the channel and frees the tables. Clones are freed before the tables whose
// cursors they cloned.
TmodDataConnection::~TmodDataConnection() {
  FRefreshTimerEnabled = false;
  if (FImpl->RefreshTimer) FImpl->RefreshTimer->stop();
  FImpl->EventReceiver.reset();
  try {
    Logout();
  } catch (...) {
    // the server may be gone already; nothing is left to log out from
  }
  // Detached before the close, so that closing does not run ChannelTCPDisconnected on an object
  // that is being destroyed.
  FImpl->ChannelTCP->SetOnDisconnected(nullptr);
  FImpl->ChannelTCP->SetActive(false);
  FImpl->ClonedTableList.clear();
  FImpl->Clones.clear();
  FImpl->TableList.clear();
  FImpl->Tables.clear();
  // The channel itself goes later, together with FImpl. An unload at that point must not call back
  // into this object.
  FImpl->ChannelDLL->SetOnUnloaded(nullptr);
}

const QStringList& TmodDataConnection::TableNames() {
  // Built on the first call and shared afterwards; the order is that of TableDefs.
  static const QStringList names = [] {
    QStringList n;
    for (const TTableDef& d : TableDefs) n << ComponentName(d.Name);
    return n;
  }();
  return names;
}

// Creates each table with its schema and its clone without one: the clone gets its structure and
// rows from CloneCursor in ActivateTables. Rules are registered before SetBusinessRulesID names
// them.
void TmodDataConnection::SetupDataTables() {
  try {
    schema::RegisterTypedTableRules();
    RegisterClientRules();
    for (const TTableDef& d : TableDefs) {
      const QString name = ComponentName(d.Name);
      auto table = std::make_unique<TMemDataTable>(schema::DatasetSchema(QLatin1String(d.Name)), name);
      auto clone = std::make_unique<TMemDataTable>(name + QStringLiteral("_clone"));
      // Table and clone both get the handlers, so a change made through either one marks the
      // project as modified.
      for (TMemDataTable* t : {table.get(), clone.get()}) {
        auto changed = [this](TMemDataTable&) { DoTableChanged(); };
        t->SetAfterEdit(changed);
        t->SetAfterInsert(changed);
        t->SetAfterDelete(changed);
        t->SetAfterPost(changed);
      }
      table->SetBusinessRulesID(QLatin1String(d.RulesId));
      FImpl->TableList.insert(name, table.get());
      FImpl->ClonedTableList.insert(name, clone.get());
      // The maps above took the raw pointers first, because the move leaves table and clone null.
      FImpl->Tables.push_back(std::move(table));
      FImpl->Clones.push_back(std::move(clone));
    }

    // Topic field events, shared with the clone through the row store.
    TMemDataTable* topics = FImpl->TableList.value(QStringLiteral("tbl_topics"));
    // Ties a text field of topics to one of the event service's events, given as a pointer to
    // member function. Listeners receive the topic id, the old text and the new text.
    auto hookText = [this, topics](const char* aField,
                                   services::TVlxEvent<const QString&, const QString&, const QString&>& (
                                       services::IVlxCliServiceEvents::*aEvent)()) {
      topics->AddFieldChangeHandler(topics->FieldIndex(QLatin1String(aField)),
                                    [this, aEvent](TMemDataTable& aTable, int, const TValue& aOld, const TValue& aNew) {
                                      // Inside the bulk-change bracket topic events are dropped,
                                      // not queued, so listeners have to reread the topics
                                      // afterwards.
                                      if (FDataControlsUpdateCount > 0 || !FImpl->SvcEvents) return;
                                      // The id is read from the table passed to the handler, not
                                      // from the captured topics, because a clone can stand on a
                                      // different row.
                                      const QString id = aTable.AsString(aTable.FieldIndex(QStringLiteral("idtopics")));
                                      ((*FImpl->SvcEvents).*aEvent)().Invoke(id, aOld.Text(), aNew.Text());
                                    });
    };
    // The same as hookText for whole-number fields, with the old and new values passed as int.
    auto hookInt = [this, topics](const char* aField, services::TVlxEvent<const QString&, int, int>& (
                                                          services::IVlxCliServiceEvents::*aEvent)()) {
      topics->AddFieldChangeHandler(topics->FieldIndex(QLatin1String(aField)),
                                    [this, aEvent](TMemDataTable& aTable, int, const TValue& aOld, const TValue& aNew) {
                                      if (FDataControlsUpdateCount > 0 || !FImpl->SvcEvents) return;
                                      const QString id = aTable.AsString(aTable.FieldIndex(QStringLiteral("idtopics")));
                                      ((*FImpl->SvcEvents).*aEvent)().Invoke(id, aOld.Int(), aNew.Int());
                                    });
    };
    hookText("description", &services::IVlxCliServiceEvents::OnTopicDescriptionChanged);
    hookInt("footerkind", &services::IVlxCliServiceEvents::OnTopicFooterKindChanged);
    hookInt("headerkind", &services::IVlxCliServiceEvents::OnTopicHeaderKindChanged);
    hookInt("helpcontext", &services::IVlxCliServiceEvents::OnTopicHelpContextChanged);
    hookText("helpid", &services::IVlxCliServiceEvents::OnTopicHelpIdChanged);
    hookInt("visibility", &services::IVlxCliServiceEvents::OnTopicVisibilityChanged);
    hookInt("kind", &services::IVlxCliServiceEvents::OnTopicKindChanged);
  } catch (...) {
    FImpl->LogException(QStringLiteral("TmodDataConnection.SetupDataTables"));
    throw;
  }
}

void TmodDataConnection::DoTableChanged() { Session().MarkProjectModified(); }

// An unknown name gives null without a log entry, unlike GetAPITable. The name is the prefixed
// one, such as "tbl_topics".
TMemDataTable* TmodDataConnection::GetTable(const QString& aTableName) const {
  return FImpl->TableList.value(aTableName);
}

TMemDataTable* TmodDataConnection::GetAPITable(const QString& aTableName) {
  try {
    // A missing clone is logged as an error but still returned as null, so callers have to test
    // the result.
    TMemDataTable* clone = FImpl->ClonedTableList.value(aTableName);
    if (!clone && FImpl->SvcDebugLogging)
      FImpl->SvcDebugLogging->LogError(QStringLiteral("Couldn't get API table \"%s\""), {aTableName});
    return clone;
  } catch (...) {
    FImpl->LogException(rtl::Format(QStringLiteral("TmodDataConnection.GetAPITable(\"%s\")"), {aTableName}));
    throw;
  }
}

// Opening touches only the tables that are closed, so a repeated call is cheap and leaves the rows
// of open tables alone. A failure part-way leaves the tables loaded so far open, and a later call
// then requests just the rest.
void TmodDataConnection::ActivateTables(bool doActivate) {
  try {
    if (!doActivate) {
      for (auto& t : FImpl->Tables)
        if (t->Active()) t->Close();
      return;
    }
    QStringList wanted;
    // Position in Tables of each requested name. If the first two tables are already open, indexes
    // starts 2, 3, and the first answer goes to Tables[2] and Clones[2].
    std::vector<size_t> indexes;
    for (size_t i = 0; i < FImpl->Tables.size(); ++i)
      if (!FImpl->Tables[i]->Active()) {
        wanted << FImpl->Tables[i]->LogicalName();
        indexes.push_back(i);
      }
    if (wanted.isEmpty()) return;
    // One data request for every table that opens.
    std::vector<dataset::TTableData> data = dataset::LoadDataPacket(ServiceVlx5().GetData(wanted, {}));
    // Answers are matched to requests by position, so the count is checked here and each name
    // below before any rows go into a table.
    if (data.size() != indexes.size())
      throw dataset::EDatabaseError(
          QStringLiteral("The server answered %1 tables for %2").arg(data.size()).arg(indexes.size()));
    for (size_t k = 0; k < indexes.size(); ++k) {
      TMemDataTable& table = *FImpl->Tables[indexes[k]];
      if (data[k].Schema().Name() != table.LogicalName())
        throw dataset::EDatabaseError(QStringLiteral("The server answered table '%1' for '%2'")
                                          .arg(data[k].Schema().Name(), table.LogicalName()));
      table.LoadData(std::move(data[k]));
      FImpl->Clones[indexes[k]]->CloneCursor(table);
    }
  } catch (...) {
    FImpl->LogException(rtl::Format(QStringLiteral("TmodDataConnection.ActivateTables(%s)"), {BoolText(doActivate)}));
    throw;
  }
}

// Works in two phases: everything is sent inside one server transaction, then the local tables
// take over the results. The order matters, because a failure before the commit must leave the
// local changes ready for another save.
void TmodDataConnection::ApplyUpdates() {
  std::vector<dataset::TDelta> deltas;
  for (auto& t : FImpl->Tables)
    if (t->Active() && t->HasChanges()) deltas.push_back(t->GetDelta());
  // Contents can be pending without a changed row, so the save is skipped only when both are
  // absent.
  const bool contents = Session().HasPendingContents();
  if (deltas.empty() && !contents) return;
  libvlx5::Iu_Svr_SvcVlx5& service = ServiceVlx5();
  // One transaction on the server: rows, library contents and topic contents are stored
  // together or not at all. Nothing is merged or dropped here before it commits.
  service.BeginSave();
  std::vector<dataset::TDelta> results;
  // A refused row is not an exception: the server reports it in the result, and the transaction
  // still commits the rows it accepted.
  bool refused = false;
  try {
    if (!deltas.empty()) results = dataset::LoadDeltaPacket(service.UpdateData(dataset::SaveDeltaPacket(deltas)));
    for (const dataset::TDelta& result : results)
      for (const dataset::TDeltaChange& change : result.Changes())
        if (change.Status == dataset::csFailed) refused = true;
    // With refused rows the resolved ones are stored alone; the contents wait for the next save.
    if (!refused) {
      Session().SendPendingContents();
    }
    service.EndSave(true);
  } catch (...) {
    // The rollback may fail as well, for instance when the connection is gone. That failure is
    // only logged, so that the original error is the one raised again.
    try {
      service.EndSave(false);
    } catch (...) {
      FImpl->LogException(QStringLiteral("TmodDataConnection.ApplyUpdates.Rollback"));
    }
    throw;
  }
  QStringList failures;
  for (const dataset::TDelta& result : results) {
    TMemDataTable* table = nullptr;
    // Results carry the logical table name, not the prefixed component name, so TableList cannot
    // be used for the lookup.
    for (auto& t : FImpl->Tables)
      if (t->LogicalName() == result.TableName()) table = t.get();
    if (!table) continue;
    // MergeDelta settles the accepted changes and returns the failed ones, whose messages are
    // gathered for the exception below.
    for (const dataset::TDeltaChange& failed : table->MergeDelta(result))
      failures << QStringLiteral("%1: %2").arg(result.TableName(), failed.Message);
  }
  // Throwing here also skips CancelPendingContents, which keeps the unsent contents for the next
  // save.
  if (!failures.isEmpty())
    throw EVlxSaveFailedError(QStringLiteral("The server refused %1 change(s); they are kept for the next save. %2")
                                  .arg(failures.size())
                                  .arg(failures.join(QStringLiteral("; "))));
  // Committed: the stores forget what they sent.
  Session().CancelPendingContents();
}

// ---- the bulk-change bracket ----

namespace {
// Expands a bit set of groups to table names. When activating, dcgVlx also brings in tbl_status,
// unless dcgStatus is set and has listed it already.
QStringList GroupTables(TVlxDataCtrlGroups aGroups, bool aActivating) {
  QStringList names;
  for (const TTableDef& d : TableDefs)
    if (aGroups & (1u << d.Group)) names << ComponentName(d.Name);
  if (aActivating && (aGroups & (1u << dcgVlx)) && !(aGroups & (1u << dcgStatus)))
    names << QStringLiteral("tbl_status");
  return names;
}
}  // namespace

void TmodDataConnection::DisableControls(const QString& aTableName) {
  // Only the step from 0 to 1 sends a notice; nested calls just raise the count.
  if (++FImpl->ControlsDisabled[aTableName] == 1) FImpl->NotifyControls(aTableName, true);
}

void TmodDataConnection::EnableControls(const QString& aTableName) {
  int& count = FImpl->ControlsDisabled[aTableName];
  // The mirror of DisableControls: the notice goes out on the step from 1 to 0, and a surplus call
  // at 0 is ignored, so the count never turns negative.
  if (count > 0 && --count == 0) FImpl->NotifyControls(aTableName, false);
}

int TmodDataConnection::AddControlsNotice(TControlsNotice aNotice) {
  // Counts up from 1 and is not lowered on removal, so an old handle does not come to mean a newer
  // notice.
  const int handle = ++FImpl->LastControlsNotice;
  FImpl->ControlsNotices.emplace_back(handle, std::make_shared<TControlsNotice>(std::move(aNotice)));
  return handle;
}

void TmodDataConnection::RemoveControlsNotice(int aHandle) {
  auto& n = FImpl->ControlsNotices;
  n.erase(std::remove_if(n.begin(), n.end(), [aHandle](const auto& x) { return x.first == aHandle; }), n.end());
}

int TmodDataConnection::ControlsDisabledCount(const QString& aTableName) const {
  return FImpl->ControlsDisabled.value(aTableName);
}

void TmodDataConnection::BeginUpdateDataControls(TVlxDataCtrlGroups aIncludedGroups) {
  // Only the outermost call disables anything; the groups passed to a nested call have no effect.
  if (FDataControlsUpdateCount++ == 0) ForceDataControlsDeactivation(aIncludedGroups);
}

void TmodDataConnection::EndUpdateDataControls(TVlxDataCtrlGroups aIncludedGroups) {
  if (FDataControlsUpdateCount > 0) --FDataControlsUpdateCount;
  // The groups of the call that closes the bracket decide what is enabled, so the outermost Begin
  // and End should pass the same set.
  if (FDataControlsUpdateCount == 0) ForceDataControlsActivation(aIncludedGroups);
}

void TmodDataConnection::ForceDataControlsDeactivation(TVlxDataCtrlGroups aIncludedGroups) {
  // Raises the count only from 0, so a table that is already disabled is not counted a second
  // time.
  for (const QString& name : GroupTables(aIncludedGroups, false))
    if (ControlsDisabledCount(name) == 0) DisableControls(name);
}

void TmodDataConnection::ForceDataControlsActivation(TVlxDataCtrlGroups aIncludedGroups) {
  // Runs the count down to 0 whatever its depth, which also ends disables made outside the
  // bracket.
  for (const QString& name : GroupTables(aIncludedGroups, true))
    while (ControlsDisabledCount(name) > 0) EnableControls(name);
}

// ---- login ----

bool TmodDataConnection::Login(const QString& aUserName, const QString& aPassword) {
  try {
    libvlx5::UserInfo info;
    FIsLoggedIn = ServiceLogin().Login(aUserName, aPassword, info);
    return FIsLoggedIn;
  } catch (...) {
    // The log gets the literal word PASSWORD in place of the real value.
    FImpl->LogException(rtl::Format(QStringLiteral("TmodDataConnection.Login(\"%s\", PASSWORD)"), {aUserName}));
    throw;
  }
}

void TmodDataConnection::Logout() {
  try {
    if (!FIsLoggedIn) return;
    // The local state is cleared before the remote call, so even a failed call leaves this client
    // logged out and a second Logout returns at once.
    FIsLoggedIn = false;
    FUserName.clear();
    FUserPass.clear();
    ServiceLogin().Logout();
  } catch (...) {
    FImpl->LogException(QStringLiteral("TmodDataConnection.Logout"));
    throw;
  }
}

// First tries the remembered user without asking, then the prompt. True means that a session is
// open and the refused call can be repeated.
bool TmodDataConnection::ChannelTCPLoginNeeded(const QString& aRefusal) {
  try {
    if (FImpl->SvcDebugLogging)
      FImpl->SvcDebugLogging->LogWarning(
          QStringLiteral("TmodDataConnection.ChannelTCPLoginNeeded.ReturnedExceptionFromServer: \"%s\""), {aRefusal});
    if (!FUserName.isEmpty() && Login(FUserName, FUserPass)) return true;
    // Working copies that also prefill the prompt; the fields change only if the user confirms.
    QString user = FUserName, pass = FUserPass;
    bool store = FUserSave;
    if (GLoginPrompt && GLoginPrompt(user, pass, store)) {
      FUserName = user;
      // With store off the password serves this one login and is not kept.
      FUserPass = store ? pass : QString();
      if (Login(user, pass)) return true;
      if (FImpl->SvcDebugLogging)
        FImpl->SvcDebugLogging->LogError(QStringLiteral("Invalid login credentials provided"));
      return false;
    }
    if (FImpl->SvcUserNotification)
      FImpl->SvcUserNotification->NotifyUser(
          QStringLiteral("Login has been cancelled. Please try again to access the server."),
          services::TMsgDlgType::mtError, services::mbOK, -1);
    return false;
  } catch (...) {
    FImpl->LogException(QStringLiteral("TmodDataConnection.ChannelTCPLoginNeeded"));
    throw;
  }
}

// ---- channels ----

libvlx5::Iu_Svr_SvcVlx5& TmodDataConnection::ServiceVlx5() { return *FImpl->Vlx5Proxy; }
libvlx5::Iu_Svr_SvcLogin& TmodDataConnection::ServiceLogin() { return *FImpl->LoginProxy; }
remoting::TDllChannel& TmodDataConnection::ChannelDLL() { return *FImpl->ChannelDLL; }
remoting::TTcpChannel& TmodDataConnection::ChannelTCP() { return *FImpl->ChannelTCP; }

// Testing one service is enough, because ConnectTcp and UseInProcessChannel switch both together.
bool TmodDataConnection::ServicesOnTcp() const { return FImpl->ServiceVlx5->Channel() == FImpl->ChannelTCP; }

void TmodDataConnection::ConnectTcp(const QString& aHost, quint16 aPort, const QByteArray& aTrustedCertificatesPem) {
  // The old connection is closed before host, port and certificates change.
  FImpl->ChannelTCP->SetActive(false);
  FImpl->ChannelTCP->SetHost(aHost);
  FImpl->ChannelTCP->SetPort(aPort);
  FImpl->ChannelTCP->SetTrustedCertificates(aTrustedCertificatesPem);
  FImpl->ChannelTCP->SetSecurity(remoting::TTcpSecurity::Tls);
  // A session of the other server does not carry over.
  FIsLoggedIn = false;
  // Both services move before the channel is activated: ChannelTCPConnected leads to
  // SetIsConnected, which creates the event receiver only if ServicesOnTcp is already true.
  FImpl->ServiceVlx5->SetChannel(FImpl->ChannelTCP);
  FImpl->ServiceLogin->SetChannel(FImpl->ChannelTCP);
  try {
    FImpl->ChannelTCP->SetActive(true);
  } catch (const rtl::Exception& e) {
    // The retry answer is not used here; the handler is called for its log entry and user message,
    // and the caller still gets the exception.
    bool retry = false;
    ChannelTCPException(e, retry);
    throw;
  }
}

void TmodDataConnection::UseInProcessChannel() {
  // Read before the switch, since afterwards ServicesOnTcp is false. Login data is dropped only
  // when TCP is really being left, so a call while already in-process keeps the login.
  const bool wasTcp = ServicesOnTcp();
  FImpl->ChannelTCP->SetActive(false);
  FImpl->ServiceVlx5->SetChannel(FImpl->ChannelDLL);
  FImpl->ServiceLogin->SetChannel(FImpl->ChannelDLL);
  if (wasTcp) {
    FIsLoggedIn = false;
    FUserName.clear();
    FUserPass.clear();
  }
}

void TmodDataConnection::SetIsConnected(bool aValue) {
  try {
    FIsConnected = aValue;
    if (!aValue) {
      FImpl->EventReceiver.reset();
      return;
    }
    // Only TCP gets an event receiver. An existing one is kept, so repeated calls do not replace
    // it.
    if (ServicesOnTcp() && !FImpl->EventReceiver)
      FImpl->EventReceiver = std::make_unique<libvlx5::TDataUpdateEvent_Receiver>(FImpl->Sink);
  } catch (...) {
    FImpl->LogException(rtl::Format(QStringLiteral("TmodDataConnection.SetIsConnected(%s)"), {BoolText(aValue)}));
    throw;
  }
}

void TmodDataConnection::SetIsServerMode(bool aValue) { FIsServerMode = aValue; }

void TmodDataConnection::ChannelTCPConnected() {
  try {
    SetIsConnected(true);
    SetIsServerMode(true);
    FRefreshTimerEnabled = true;
    if (FImpl->RefreshTimer) FImpl->RefreshTimer->start();
  } catch (...) {
    FImpl->LogException(QStringLiteral("TmodDataConnection.ChannelTCPConnected"));
    throw;
  }
}

void TmodDataConnection::ChannelTCPDisconnected() {
  try {
    // The timer stops before the state changes, so no further tick is started for the closed
    // connection.
    FRefreshTimerEnabled = false;
    if (FImpl->RefreshTimer) FImpl->RefreshTimer->stop();
    SetIsConnected(false);
    SetIsServerMode(false);
  } catch (...) {
    FImpl->LogException(QStringLiteral("TmodDataConnection.ChannelTCPDisconnected"));
  }
}

// Every error is logged, but only socket errors close the channel and reach the user. It never
// asks for a retry.
void TmodDataConnection::ChannelTCPException(const rtl::Exception& anError, bool& aRetry) {
  if (FImpl->SvcDebugLogging)
    FImpl->SvcDebugLogging->LogWarning(QStringLiteral("Exception in TmodDataConnection.ChannelTCPException: %s"),
                                       {anError.Message()});
  aRetry = false;
  const auto* socketError = dynamic_cast<const remoting::ESocketError*>(&anError);
  if (!socketError) return;
  FImpl->ChannelTCP->SetActive(false);
  // The error code picks the text: 10061 gives the message about connecting, 10054 the one about a
  // broken connection, and a code not listed the general one. The %s takes the exception's own
  // message.
  QString text;
  switch (socketError->ErrorCode()) {
    case 10054: text = QStringLiteral("The connection with the server has been broken: %s"); break;
    case 10053:
    case 10060:
    case 10061: text = QStringLiteral("An error occurred while connecting to the server: %s"); break;
    default: text = QStringLiteral("An error occurred while communicating with the server: %s"); break;
  }
  if (FImpl->SvcUserNotification)
    FImpl->SvcUserNotification->NotifyUser(rtl::Format(text, {anError.Message()}), services::TMsgDlgType::mtError,
                                           services::mbOK, -1);
}

// For each open table, sends local changes first and then fetches the server's rows. An error ends
// the whole tick, and the remaining tables wait for the next one.
void TmodDataConnection::tmrRefreshTimer() {
  try {
    if (!ServicesOnTcp()) return;
    for (size_t i = 0; i < FImpl->Tables.size(); ++i) {
      TMemDataTable& table = *FImpl->Tables[i];
      // A table in the middle of an edit or insert is passed over, so the refresh does not disturb
      // the row being typed.
      if (table.Active() && table.State() == dataset::dsBrowse) {
        DisableControls(table.Name());
        try {
          if (table.HasChanges()) {
            const std::vector<dataset::TDelta> results =
                dataset::LoadDeltaPacket(ServiceVlx5().UpdateData(dataset::SaveDeltaPacket({table.GetDelta()})));
            for (const dataset::TDelta& r : results)
              if (r.TableName() == table.LogicalName()) table.MergeDelta(r);
          }
          // Asked again because the server may have refused some changes. Such a table is not
          // refreshed now, as its unsent changes have to survive.
          if (!table.HasChanges()) {
            const std::vector<dataset::TTableData> data =
                dataset::LoadDataPacket(ServiceVlx5().GetData({table.LogicalName()}, {}));
            if (data.size() == 1) table.RefreshData(data[0]);
          }
        } catch (...) {
          // Balances the DisableControls above on the error path too; otherwise the table's
          // controls would stay disabled.
          EnableControls(table.Name());
          throw;
        }
        EnableControls(table.Name());
      }
      Session().ApplyPendingContents();
    }
  } catch (...) {
    FImpl->LogException(QStringLiteral("TmodDataConnection.tmrRefreshTimer"));
    throw;
  }
}

}  // namespace vlx::data
