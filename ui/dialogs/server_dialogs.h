// The remote server's dialogs: "Remote Server..." (TwinServerConnection) over the server
// connection, which connects to an address and port and opens or creates a project on the
// server; the name of a new server project (TwinServerNewProject); and the credentials asked when
// the server wants a login (TwinLogin).
#pragma once

#include <QString>
#include <functional>

#include "app/dialogs/server_connection.h"
#include "services/messages.h"
#include "ui/kit/dialog_base.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vlx::ui {

class TwinServerConnection : public TVlxDialogBase, public services::IVlxMessageReceiver {
  Q_OBJECT
 public:
  explicit TwinServerConnection(app::TVlxServerConnection& aConnection, QWidget* aParent = nullptr);
  ~TwinServerConnection() override;

  // The name of a new project; false when cancelled. TwinServerNewProject by default.
  std::function<bool(QString& aName, bool& doOpen)> RequestNewProjectName;

  void Connect();
  void Refresh();
  void OpenProject();
  void NewProject();
  // The row of the checked project, or -1.
  int CheckedRow() const;

  QLineEdit* AddressBox() const { return FEdAddress; }
  QLineEdit* PortBox() const { return FEdPort; }
  QListWidget* ProjectList() const { return FLstProjects; }
  QAction* FindAction(const QString& aCaption) const;

  void HandleVlxMessage(services::TVlxMessage& aMessage) override;

 protected:
  void reject() override;

 private:
  void ShowProjects();
  void UpdateActions();

  app::TVlxServerConnection& FConnection;
  QLineEdit* FEdAddress = nullptr;
  QLineEdit* FEdPort = nullptr;
  QListWidget* FLstProjects = nullptr;
  QAction* FActConnect = nullptr;
  QAction* FActRefresh = nullptr;
  QAction* FActNew = nullptr;
  QAction* FActOpen = nullptr;
  QAction* FActDelete = nullptr;
};

class TwinServerNewProject : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinServerNewProject(QWidget* aParent = nullptr);
  // aName emptied, the dialog shown; on OK the name box's text and the "Open project" box.
  static bool RequestNewProjectName(QString& aName, bool& doOpenProject, QWidget* aParent = nullptr);

  QLineEdit* NameBox() const { return FEdName; }
  QCheckBox* OpenBox() const { return FCbOpen; }

 protected:
  void accept() override;

 private:
  QLineEdit* FEdName = nullptr;
  QCheckBox* FCbOpen = nullptr;
};

class TwinLogin : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinLogin(QWidget* aParent = nullptr);
  // The three values shown, then the dialog; on OK they take what was entered.
  static bool Login(QString& aUserName, QString& aPassword, bool& doStorePassword);

  QLineEdit* UserNameBox() const { return FEdUsername; }
  QLineEdit* PasswordBox() const { return FEdPassword; }
  QCheckBox* RememberBox() const { return FCbRemember; }

 private:
  void UpdateLoginButton();

  QLineEdit* FEdUsername = nullptr;
  QLineEdit* FEdPassword = nullptr;
  QCheckBox* FCbRemember = nullptr;
};

}  // namespace vlx::ui
