// The server connection dialog's work without a window: the TCP channel connected to an address
// and port, the server's project list, and a project opened or created there. "Cancel" binds the
// services back to the in-process channel; after an open or a creation they stay on the TCP
// channel. A successful connection posts message 0x8037 (connected); the dialog's handler of it
// calls ServerConnectionChanged. Main thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

class TVlxProjectController;

class TVlxServerConnection {
 public:
  TVlxServerConnection(TVlxProjectController& aController, data::TVlxDataSession& aSession);

  QString Address = QStringLiteral("127.0.0.1");
  QString Port = QStringLiteral("8095");
  // The anchors the server's certificate is checked against; empty: the system's.
  QByteArray TrustedCertificatesPem;
  // The port box's number; 8095 when it is not a port number.
  quint16 PortNumber() const;

  // The rules of the dialog's commands. aChecked: the checked project's row, or -1.
  bool CanConnect() const;
  bool CanRefresh() const;
  bool CanCreate() const { return CanRefresh(); }
  bool CanOpen(int aChecked) const;
  // Deleting a project on the server is not offered.
  bool CanDelete() const { return false; }

  // Connects the TCP channel to Address and Port; a failure is logged, shown and leaves the
  // channel inactive (false).
  bool Connect();
  // The server's projects in place of the list (empty when the server cannot be asked).
  void Refresh();
  const QStringList& Projects() const { return FProjects; }
  bool ListEnabled() const { return FListEnabled; }
  // Message 0x8037: connected enables the list and refreshes it; disconnected disables and
  // empties it.
  void ServerConnectionChanged(bool isConnected);

  // The project of aRow opened (already closed, with migrations); true closes the dialog.
  bool Open(int aRow);
  // A project of that name created on the server and opened, marked as saved; true closes the
  // dialog.
  bool Create(const QString& aName);
  // "Cancel": the channel deactivated, the services back on the in-process channel.
  void Cancel();

 private:
  TVlxProjectController& FController;
  data::TVlxDataSession& FSession;
  QStringList FProjects;
  bool FListEnabled = false;
};

// The credentials prompt of the server's login road (the window's login dialog); null: none, a
// refused call then fails to its caller.
using TVlxLoginPrompt = bool (*)(QString& aUserName, QString& aPassword, bool& doStorePassword);
void SetLoginPrompt(TVlxLoginPrompt aPrompt);

// The server's project name: aName trimmed in place; empty when accepted, else the error text.
// A name must be a plain file name: not empty, not "." or "..", none of \ / : * ? " < > | and no
// control character.
QString CheckServerProjectName(QString& aName);

}  // namespace vlx::app
