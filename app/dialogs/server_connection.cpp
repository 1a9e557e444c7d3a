/*
 * Connects the TCP channel through the project controller and keeps the server's project list for
 * the dialog. Connect does not fill the list: it posts a message, and the handler's call of
 * ServerConnectionChanged does so through Refresh. Open then takes a row of that list. The
 * connected state is not stored here but read from the channel at each question, so the command
 * rules follow the channel itself.
 */
#include "app/dialogs/server_connection.h"

#include "app/dialogs/dialog_messages.h"
#include "app/project_controller.h"
#include "data/connection/data_connection.h"
#include "data/connection/func_server.h"
#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "platform/rtl/format.h"
#include "services/debug_logging_service.h"
#include "services/messages.h"
#include "platform/remoting/remoting.h"
#include "platform/remoting/tcp.h"

namespace vlx::app {

namespace {

constexpr quint32 msgServerConnectionChanged = 0x8037;
constexpr quint16 DefaultServerPort = 8095;


}  // namespace

TVlxServerConnection::TVlxServerConnection(TVlxProjectController& aController, data::TVlxDataSession& aSession)
    : FController(aController), FSession(aSession) {}

// " 8096 " gives 8096; "0", "70000" and "abc" all give 8095.
quint16 TVlxServerConnection::PortNumber() const {
  bool ok = false;
  const uint port = Port.trimmed().toUInt(&ok);
  // The range is tested on the wider type, before the cast: 65616 cast to quint16 would wrap round
  // to 80.
  return ok && port > 0 && port <= 65535 ? quint16(port) : DefaultServerPort;
}

bool TVlxServerConnection::CanConnect() const { return !CanRefresh(); }

bool TVlxServerConnection::CanRefresh() const {
  return FSession.modDataConnection && FSession.modDataConnection->ChannelTCP().Active();
}

// The row -1 (nothing checked) fails here, and so does a row left over from a longer list. Open
// relies on this test before it indexes FProjects.
bool TVlxServerConnection::CanOpen(int aChecked) const {
  return CanRefresh() && aChecked >= 0 && aChecked < FProjects.size();
}

bool TVlxServerConnection::Connect() {
  data::TmodDataConnection* connection = FSession.modDataConnection;
  if (!connection) return false;
  try {
    FController.ConnectTcp(Address.trimmed(), PortNumber(), TrustedCertificatesPem);
  } catch (const std::exception& e) {
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(e, QStringLiteral("TwinServerConnection.actnServerConnectExecute"));
    // The channel shows its own message for a socket error.
    if (!dynamic_cast<const remoting::ESocketError*>(&e))
      NotifyDialogUser(rtl::Format(QStringLiteral("An error occurred while connecting to the server: %s"),
                                   {ExceptionText(e)}),
                       services::TMsgDlgType::mtError, services::mbOK);
    // With the channel inactive CanConnect is true again, so the user can correct the address and
    // retry.
    connection->ChannelTCP().SetActive(false);
    return false;
  }
  services::PostMessageToAllForms(msgServerConnectionChanged, 1, 0);
  return true;
}

void TVlxServerConnection::Refresh() {
  if (!CanRefresh()) return;
  // Fetched before the list is cleared, so an exception here leaves the old rows in place.
  const libvlx5::AVlxProjectInfo projects = data::ListProjects(FSession);
  // The list is filled anew, so a second refresh lists nothing twice.
  FProjects.clear();
  for (int i = 0; i < projects.Count(); ++i) FProjects << projects.Items(i).FileName;
}

void TVlxServerConnection::ServerConnectionChanged(bool isConnected) {
  FListEnabled = isConnected;
  if (isConnected) Refresh();
  else FProjects.clear();
}

bool TVlxServerConnection::Open(int aRow) {
  if (!CanOpen(aRow)) return false;
  return FController.OpenProject(FProjects[aRow], true, true);
}

bool TVlxServerConnection::Create(const QString& aName) {
  if (!CanCreate()) return false;
  return FController.NewProject(aName, -1, QStringList(), aName, true);
}

void TVlxServerConnection::Cancel() {
  if (FSession.modDataConnection) FSession.modDataConnection->UseInProcessChannel();
}

void SetLoginPrompt(TVlxLoginPrompt aPrompt) { data::TmodDataConnection::SetLoginPrompt(aPrompt); }

// The trim comes first, so " .. " is refused like "..". The caller's string stays trimmed even
// when the name is refused: " Manual " is accepted as "Manual", "a/b" is refused.
QString CheckServerProjectName(QString& aName) {
  aName = aName.trimmed();
  bool valid = !aName.isEmpty() && aName != u"." && aName != u"..";
  for (const QChar c : aName)
    if (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c)) valid = false;
  return valid ? QString() : QStringLiteral("The specified file name is invalid. Please make sure you specify a valid file name.");
}

}  // namespace vlx::app
