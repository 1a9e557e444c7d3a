// Fake implementations of the project and login services for the remoting tests, shared by the
// tests and the test server library. They keep their per-client state in the caller's session,
// as the real server does, and raise the typed errors for a few reserved file names.
#pragma once

#include <QHash>
#include <QMutex>
#include <memory>

#include "platform/remoting/dispatcher.h"
#include "platform/remoting/remoting.h"
#include "shared/remoting/libvlx5_invk.h"

namespace vlx::libvlx5::test {

// Serves as both user name and password.
inline constexpr char Credential[] = "HomeSession";

// Gives null when the thread is not handling a call. The project methods use the result directly,
// so they have to run inside a dispatched call whose client has a session.
inline std::shared_ptr<vlx::remoting::TSession> CallerSession() {
  vlx::remoting::TCallContext* call = vlx::remoting::TCallContext::Current();
  return call ? call->Session() : nullptr;
}

// One instance answers all clients. Which project is open is kept in the caller's session, so
// clients don't disturb each other, while topics and library items live in the object and are
// common to all of them, whatever project is open.
class TFakeProjectService : public Iu_Svr_SvcVlx5 {
 public:
  // Data service: answers show what arrived.
  QString GetSchema(const QString& aFilter) override { return QStringLiteral("schema:") + aFilter; }
  // Packs the request into text so that a test can see each argument arrive. Tables A and B with
  // one info of schema flag 1, at most 10 records, no parameters and fields x and y give
  // "A,B|1,10,0,x+y".
  QByteArray GetData(const QStringList& aTables, const TableRequestInfoArray& aInfos) override {
    QString text = aTables.join(QLatin1Char(','));
    for (const TableRequestInfo& info : aInfos)
      text += QStringLiteral("|%1,%2,%3,%4")
                  .arg(info.IncludeSchema)
                  .arg(info.MaxRecords)
                  .arg(info.Parameters.size())
                  .arg(info.DynamicSelectFieldNames.join(QLatin1Char('+')));
    return text.toUtf8();
  }
  QByteArray UpdateData(const QByteArray& aDelta) override { return aDelta + QByteArray("/applied"); }
  // The answer depends on both arguments: a name of 3 characters with 2 parameters gives 5.
  std::int32_t ExecuteCommand(const QString& aName, const DataParameterArray& aParams) override {
    return static_cast<std::int32_t>(aName.size() + aParams.size());
  }
  std::int32_t ExecuteCommandEx(const QString& aName, const DataParameterArray& aIn,
                                DataParameterArray& aOut) override {
    // Reversed so that the out parameter can be told apart from an echo of the input.
    aOut.assign(aIn.rbegin(), aIn.rend());
    return static_cast<std::int32_t>(aName.size());
  }
  QString GetTableSchema(const QStringList& aTables) override { return aTables.join(QLatin1Char(';')); }
  QString GetCommandSchema(const QStringList& aCommands) override { return aCommands.join(QLatin1Char(';')); }
  // Joins the arguments with slashes, and the variant with a where clause appends that as a
  // further part: "q", true, 5 and "w" give "q/1/5/w".
  QByteArray SQLGetData(const QString& aSQL, bool aSchema, std::int32_t aMax) override {
    return QStringLiteral("%1/%2/%3").arg(aSQL).arg(aSchema).arg(aMax).toUtf8();
  }
  QByteArray SQLGetDataEx(const QString& aSQL, bool aSchema, std::int32_t aMax, const QString& aWhere) override {
    return SQLGetData(aSQL, aSchema, aMax) + '/' + aWhere.toUtf8();
  }
  std::int32_t SQLExecuteCommand(const QString& aSQL) override { return static_cast<std::int32_t>(aSQL.size()); }
  std::int32_t SQLExecuteCommandEx(const QString& aSQL, const QString& aWhere) override {
    return static_cast<std::int32_t>(aSQL.size() + aWhere.size());
  }
  QString GetDatasetScripts(const QString& aNames) override { return aNames.toUpper(); }
  // Sends the data-update event for the table to the caller's session.
  void RegisterForDataChangeNotification(const QString& aTableName) override {
    TDataUpdateEvent_Writer(vlx::remoting::TCallContext::Current()->Events())
        .OnDataUpdate(aTableName, {vlx::remoting::TCallContext::Current()->ClientId()});
  }
  void UnregisterForDataChangeNotification(const QString&) override {}

  // Project service.
  void NoOperation() override {}
  // Closing stores empty strings and keeps the session itself; GetDbVersion and VacuumProject read
  // an empty name as no open project.
  bool CloseProject() override {
    CallerSession()->SetValue(QStringLiteral("ProjectName"), QString());
    CallerSession()->SetValue(QStringLiteral("ProjectID"), QString());
    return true;
  }
  // Copies nothing; it only decides which name is open afterwards. As it goes through OpenProject
  // without migration, a reserved name raises the same typed error here and in MoveProject.
  bool CopyProject(const QString& aNewName, bool aOpenNew) override {
    QString old = CallerSession()->Value(QStringLiteral("ProjectName"));
    OpenProject(aOpenNew ? aNewName : old, false);
    return true;
  }
  // True only if the item existed, so a second delete of the same id gives false.
  bool DeleteLibraryItemContent(const QString& anItemId) override {
    QMutexLocker lock(&FLock);
    return FLibrary.remove(anItemId) > 0;
  }
  // Closes the caller's project whatever name is passed; only an empty name gives false.
  bool DeleteProject(const QString& aName) override {
    CloseProject();
    return !aName.isEmpty();
  }
  double GetDateTime() override { return 45292.5; }
  // Shows which project the caller's session has open.
  QString GetDbVersion() override {
    return QStringLiteral("SQLite: ") + CallerSession()->Value(QStringLiteral("ProjectName"));
  }
  QByteArray GetLibraryItemContent(const QString& anItemId) override {
    QMutexLocker lock(&FLock);
    return FLibrary.value(anItemId);
  }
  // Must not take FLock itself: GetLibraryItemContent locks it, and a QMutex is not recursive by
  // default, so a second lock on the same thread would hang. An unknown id and empty content both
  // give an empty string.
  QString GetLibraryItemContentChecksum(const QString& anItemId) override {
    QByteArray content = GetLibraryItemContent(anItemId);
    return content.isEmpty() ? QString() : QString::number(qChecksum(content));
  }
  QStringList GetLibraryItemsWithSameContent(const QString& anItemId, const QStringList& anExclusions) override {
    QMutexLocker lock(&FLock);
    QStringList result;
    QByteArray mine = FLibrary.value(anItemId);
    for (auto it = FLibrary.cbegin(); it != FLibrary.cend(); ++it)
      if (it.key() != anItemId && !anExclusions.contains(it.key()) && it.value() == mine) result << it.key();
    // QHash has no fixed iteration order, so the ids are sorted to give the same answer each time.
    result.sort();
    return result;
  }
  // Too large for 32 bits, so a value cut short on the way would be noticed; the next method does
  // the same for a negative one.
  std::int64_t GetMemoryUsed_FastMM() override { return 5000000000LL; }
  std::int64_t GetMemoryUsed_PageFile() override { return -1; }
  QByteArray GetTopicContent(const QString& aTopicId) override {
    QMutexLocker lock(&FLock);
    return FTopics.value(aTopicId);
  }
  // The names contain backslashes, a space and a non-ASCII letter, which must all survive the
  // transport.
  AVlxProjectInfo ListProjects() override {
    AVlxProjectInfo list;
    list.Add({QStringLiteral("C:\\Docs\\Manual.vlx")});
    list.Add({QStringLiteral("/home/writer/Guide ü.vlx")});
    return list;
  }
  // File names are appended directly, so the directory needs its trailing separator: "d/" gives
  // "d/a.vlx". The two entries stand for one success and one failure.
  QStringList MigrateDirectory(const QString& aDirectory) override {
    return {aDirectory + QStringLiteral("a.vlx: \"OK\""), aDirectory + QStringLiteral("b.vlx: \"broken\"")};
  }
  bool MoveProject(const QString& aNewName) override { return CopyProject(aNewName, true); }
  QString NewProject(const QString& aName) override {
    CallerSession()->SetValue(QStringLiteral("ProjectName"), aName);
    return QStringLiteral("00000000000000000000000000000001");
  }
  // Reserved names raise the typed errors; any other name opens.
  QString OpenProject(const QString& aName, bool aMigrate) override {
    // The name is trimmed before it is compared, so " locked.vlx " raises too. All throws come
    // before the session is written, so a failed open leaves the previous project open.
    QString name = aName.trimmed();
    if (name == QStringLiteral("missing.vlx"))
      throw EVlxProjectFileDoesntExistException(QStringLiteral("The specified file doesn't exist"));
    if (name == QStringLiteral("readonly.vlx"))
      throw EVlxProjectFileIsReadOnlyException(QStringLiteral("This VLX project file is marked as read-only."));
    if (name == QStringLiteral("locked.vlx"))
      throw EVlxProjectIsLockedException(QStringLiteral("This project is already opened by another software."));
    if (name == QStringLiteral("unknown.vlx"))
      throw EVlxProjectFormatIsUnknownException(QStringLiteral("This project is not a valid Vellarix project."));
    // The version appears in the message and travels as a value of the exception as well:
    // "old.vlx" gives 3 and the text "3.9", "v4.vlx" gives 4 and "4.9".
    if (name == QStringLiteral("old.vlx") || (name == QStringLiteral("v4.vlx")))
      throw EVlxProjectIsTooOldException(
          QStringLiteral("This project is too old to be opened with this version of Vellarix. Please open it and "
                         "save it using Vellarix version %1.9 to convert it first.")
              .arg(name == QStringLiteral("old.vlx") ? 3 : 4),
          name == QStringLiteral("old.vlx") ? 3 : 4);
    // Raises only without aMigrate; with it the name opens like an ordinary one, so a caller can
    // repeat the call after the error.
    if (name == QStringLiteral("v5.vlx") && !aMigrate)
      throw EVlxProjectNeedsMigrationException(
          QStringLiteral("This project can't be opened because it needs a migration first."));
    if (name == QStringLiteral("new.vlx"))
      throw EVlxProjectIsTooNewException(
          QStringLiteral("This project can't be opened as it has been edited with a newer version."));
    // Raises the general exception instead of a typed one, to cover errors that have no class of
    // their own.
    if (name == QStringLiteral("broken.vlx"))
      throw vlx::rtl::Exception(
          QStringLiteral("An error occurred while trying to copy the project file: \"disk - EInOutError\""));
    CallerSession()->SetValue(QStringLiteral("ProjectName"), name);
    CallerSession()->SetValue(QStringLiteral("ProjectID"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    return QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
  }
  // Replaces content already stored under the id.
  bool SetLibraryItemContent(const QString& anItemId, const QByteArray& aContent) override {
    QMutexLocker lock(&FLock);
    FLibrary.insert(anItemId, aContent);
    return true;
  }
  bool SetTopicContent(const QString& aTopicId, const QByteArray& aContent) override {
    QMutexLocker lock(&FLock);
    FTopics.insert(aTopicId, aContent);
    return true;
  }
  // Succeeds only while the caller has a project open.
  bool VacuumProject() override { return !CallerSession()->Value(QStringLiteral("ProjectName")).isEmpty(); }
  bool BeginSave() override { return true; }
  // Echoes the flag, so false here means a rollback was asked for and not that the call failed.
  bool EndSave(bool doCommit) override { return doCommit; }

 private:
  // Guards both tables below, since calls from several clients can reach the shared instance at
  // the same time.
  QMutex FLock;
  QHash<QString, QByteArray> FTopics;
  QHash<QString, QByteArray> FLibrary;
};

// Keeps nothing itself, because a new instance is made per call; what a login leaves behind is the
// session in the dispatcher's store.
class TFakeLoginService : public Iu_Svr_SvcLogin {
 public:
  bool Login(const QString& aUserID, const QString& aPassword, UserInfo& aUserInfo) override {
    // Both values must match exactly, including case. On a mismatch no session is created and
    // aUserInfo stays as it was.
    if (aUserID != QLatin1String(Credential) || aPassword != QLatin1String(Credential)) return false;
    vlx::remoting::TCallContext* call = vlx::remoting::TCallContext::Current();
    // The session is filed under the client id, and the same id is returned as SessionID. Later
    // calls with that client id find it again until Logout deletes it.
    call->Sessions().CreateSession(call->ClientId())->SetValue(QStringLiteral("UserID"), aUserID);
    aUserInfo.SessionID = vlx::remoting::GuidToString(call->ClientId());
    aUserInfo.UserID = aUserID;
    return true;
  }
  bool LoginEx(const QString&) override { return false; }
  void Logout() override {
    vlx::remoting::TCallContext* call = vlx::remoting::TCallContext::Current();
    call->Sessions().DeleteSession(call->ClientId());
  }
};

// Registers both services with a dispatcher: one shared project service, a login service per call.
inline void RegisterFakeServices(vlx::remoting::TDispatcher& aDispatcher) {
  // The lambda holds the shared pointer and returns the same object each time, so stored topics
  // and library items last from one call to the next. The login factory below creates a new object
  // instead.
  auto project = std::make_shared<TFakeProjectService>();
  aDispatcher.RegisterService(Tu_Svr_SvcVlx5_Invoker::Registration([project] { return project; }));
  aDispatcher.RegisterService(
      Tu_Svr_SvcLogin_Invoker::Registration([] { return std::make_shared<TFakeLoginService>(); }));
  // Gives a new session an empty project name from the start, the same state that CloseProject
  // leaves.
  aDispatcher.Sessions().SetOnSessionCreated(
      [](vlx::remoting::TSession& aSession) { aSession.SetValue(QStringLiteral("ProjectName"), QString()); });
}

}  // namespace vlx::libvlx5::test
