/*
 * Three dialogs that stand between the user and a remote server. In the connection dialog each
 * action first asks FConnection whether it is allowed, then calls it, and the list and the actions
 * are redrawn from what FConnection reports. The outcome of connecting comes back later, as a
 * message that fills the project list. The list's check mark, not its selection, decides which
 * project is opened. The project name and login dialogs run through static functions that hold the
 * dialog on the stack and copy its fields out only after OK.
 */
#include "ui/dialogs/server_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"

namespace vlx::ui {

namespace {

// HandleVlxMessage answers this number alone, so it has to equal the one the sender of the message
// uses.
constexpr quint32 msgServerConnectionChanged = 0x8037;
constexpr int imgServerConnection = 210;

// Fills one grid row, caption in column 0 and box in column 1. Both widgets are children of
// aParent, which frees them, so callers keep the returned pointer without owning it.
QLineEdit* LabelledBox(QGridLayout* aGrid, int aRow, const QString& aCaption, const QString& aName, QWidget* aParent) {
  auto* label = new QLabel(aCaption, aParent);
  auto* box = new QLineEdit(aParent);
  box->setObjectName(aName);
  // Screen readers get the caption without its separator: "Address :" is announced as "Address".
  // The copy leaves the visible label text as it was.
  box->setAccessibleName(QString(aCaption).remove(QStringLiteral(" :")));
  label->setBuddy(box);
  aGrid->addWidget(label, aRow, 0);
  aGrid->addWidget(box, aRow, 1);
  return box;
}

}  // namespace

// ---- TwinServerConnection ----

TwinServerConnection::TwinServerConnection(app::TVlxServerConnection& aConnection, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winServerConnection"), QStringLiteral("Connect to remote server"),
                     QStringLiteral("Access and manage shared projects on a remote Vellarix Server"), aParent),
      FConnection(aConnection) {
  setWindowTitle(QStringLiteral("Remote Server..."));
  setAccessibleName(windowTitle());
  SetHeaderImage(imgServerConnection);
  auto* layout = new QVBoxLayout(Body());

  auto* settings = new QGroupBox(QStringLiteral("Server Settings"), Body());
  auto* grid = new QGridLayout(settings);
  FEdAddress = LabelledBox(grid, 0, QStringLiteral("Address :"), QStringLiteral("edServerAddress"), settings);
  FEdPort = LabelledBox(grid, 1, QStringLiteral("Port :"), QStringLiteral("edServerPort"), settings);
  FEdAddress->setText(FConnection.Address);
  FEdPort->setText(FConnection.Port);
  FActConnect = new QAction(QStringLiteral("Connect to Server..."), this);
  FActConnect->setIconText(FActConnect->text());  // a tool button drops a trailing "..." otherwise
  auto* connectButton = new QToolButton(settings);
  connectButton->setDefaultAction(FActConnect);
  connectButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connectButton->setAccessibleName(FActConnect->text());
  grid->addWidget(connectButton, 2, 1, Qt::AlignRight);
  layout->addWidget(settings);

  auto* manage = new QGroupBox(QStringLiteral("Manage projects"), Body());
  auto* manageLayout = new QVBoxLayout(manage);
  auto* toolbar = new QToolBar(manage);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The toolbar owns the actions made here. Their captions are also the keys that FindAction
  // compares, so renaming one changes what its callers must pass.
  auto addAction = [this, toolbar](const QString& aCaption, const QString& aHint) {
    QAction* action = toolbar->addAction(aCaption);
    action->setToolTip(aHint);
    return action;
  };
  FActRefresh = addAction(QStringLiteral("Refresh"), QStringLiteral("Refresh projects"));
  toolbar->addSeparator();
  FActNew = addAction(QStringLiteral("New"), QStringLiteral("New project"));
  FActOpen = addAction(QStringLiteral("Open"), QStringLiteral("Open project"));
  toolbar->addSeparator();
  FActDelete = addAction(QStringLiteral("Delete"), QStringLiteral("Delete project"));
  FLstProjects = new QListWidget(manage);
  FLstProjects->setObjectName(QStringLiteral("lstProjects"));
  FLstProjects->setAccessibleName(QStringLiteral("Projects"));
  manageLayout->addWidget(toolbar);
  manageLayout->addWidget(FLstProjects, 1);
  layout->addWidget(manage, 1);

  // The dialog ends through "Cancel" or by opening a project; there is no OK.
  OkButton()->hide();
  resize(460, 480);

  connect(FActConnect, &QAction::triggered, this, &TwinServerConnection::Connect);
  connect(FActRefresh, &QAction::triggered, this, &TwinServerConnection::Refresh);
  connect(FActNew, &QAction::triggered, this, &TwinServerConnection::NewProject);
  connect(FActOpen, &QAction::triggered, this, &TwinServerConnection::OpenProject);
  // The check has to be set before OpenProject, which takes its row from CheckedRow and not from
  // the clicked item. With row 0 checked and row 2 double-clicked, the loop clears 0 and checks 2,
  // so row 2 is opened.
  connect(FLstProjects, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* anItem) {
    // A double click checks the item it opens.
    for (int i = 0; i < FLstProjects->count(); ++i)
      FLstProjects->item(i)->setCheckState(FLstProjects->item(i) == anItem ? Qt::Checked : Qt::Unchecked);
    OpenProject();
  });
  connect(FLstProjects, &QListWidget::itemChanged, this, [this](QListWidgetItem* anItem) {
    // One item checked at a time.
    if (anItem->checkState() == Qt::Checked) {
      // Unchecking the other items would emit itemChanged again and re-enter this handler for each
      // of them. The block ends with the if, and the actions are then updated once.
      const QSignalBlocker block(FLstProjects);
      for (int i = 0; i < FLstProjects->count(); ++i)
        if (FLstProjects->item(i) != anItem) FLstProjects->item(i)->setCheckState(Qt::Unchecked);
    }
    // Runs after an uncheck too, because with no item checked the row passed to CanOpen becomes
    // -1.
    UpdateActions();
  });
  // The default can be replaced after construction, for instance to supply a name without showing
  // a dialog. NewProject does nothing if it is set to an empty function.
  RequestNewProjectName = [this](QString& aName, bool& doOpen) {
    return TwinServerNewProject::RequestNewProjectName(aName, doOpen, this);
  };
  // Messages can reach HandleVlxMessage from here on, so the registration waits until the widgets
  // it touches exist.
  services::RegisterForm(this);
  FLstProjects->setEnabled(FConnection.ListEnabled());
  UpdateActions();
}

// The counterpart of the registration in the constructor: the dialog must not stay registered once
// it has gone.
TwinServerConnection::~TwinServerConnection() { services::RegisterForm(this, true); }

// The whole caption must match, dots included: "Connect to Server..." finds the connect action,
// "Connect to Server" gives nullptr.
QAction* TwinServerConnection::FindAction(const QString& aCaption) const {
  for (QAction* action : {FActConnect, FActRefresh, FActNew, FActOpen, FActDelete})
    if (action->text() == aCaption) return action;
  return nullptr;
}

// The first checked row is enough, since the itemChanged handler leaves at most one item checked.
int TwinServerConnection::CheckedRow() const {
  for (int i = 0; i < FLstProjects->count(); ++i)
    if (FLstProjects->item(i)->checkState() == Qt::Checked) return i;
  return -1;
}

// Nothing calls this when FConnection changes by itself, so every method here that alters the
// connection or the list ends by calling it, directly or through ShowProjects. Only "Open" also
// depends on the checked row.
void TwinServerConnection::UpdateActions() {
  FActConnect->setEnabled(FConnection.CanConnect());
  FActRefresh->setEnabled(FConnection.CanRefresh());
  FActNew->setEnabled(FConnection.CanCreate());
  FActOpen->setEnabled(FConnection.CanOpen(CheckedRow()));
  FActDelete->setEnabled(FConnection.CanDelete());
}

// Rebuilds the list from the connection and drops the check mark, so CheckedRow is -1 afterwards
// and the user has to choose again. Signals are blocked because setting the check states would run
// the itemChanged handler on a half-filled list; the actions are therefore updated by hand at the
// end.
void TwinServerConnection::ShowProjects() {
  const QSignalBlocker block(FLstProjects);
  FLstProjects->clear();
  for (const QString& name : FConnection.Projects()) {
    // Passing the list as parent both appends the item and gives the list its ownership.
    auto* item = new QListWidgetItem(name, FLstProjects);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws a check box only for an item that has a check state, so even an unchecked one must
    // be set explicitly.
    item->setCheckState(Qt::Unchecked);
  }
  UpdateActions();
}

// The boxes are copied into the connection first, because it works from its own Address and Port.
// The project list is not touched here; HandleVlxMessage fills it when the connection change is
// announced.
void TwinServerConnection::Connect() {
  FConnection.Address = FEdAddress->text();
  FConnection.Port = FEdPort->text();
  FConnection.Connect();
  UpdateActions();
}

void TwinServerConnection::Refresh() {
  FConnection.Refresh();
  ShowProjects();
}

// The check is repeated although the action is disabled when opening is not possible, since a
// double click comes here without passing through the action. If Open returns false the dialog
// stays up for another try.
void TwinServerConnection::OpenProject() {
  if (!FConnection.CanOpen(CheckedRow())) return;
  if (FConnection.Open(CheckedRow())) TVlxDialogBase::accept();
}

// Three ways out leave the dialog open: creation not allowed, the name request cancelled, and
// Create returning false. Only a created project closes it.
void TwinServerConnection::NewProject() {
  if (!FConnection.CanCreate() || !RequestNewProjectName) return;
  QString name;
  bool open = true;
  if (!RequestNewProjectName(name, open)) return;
  if (FConnection.Create(name)) TVlxDialogBase::accept();
}

void TwinServerConnection::HandleVlxMessage(services::TVlxMessage& aMessage) {
  if (aMessage.Msg != msgServerConnectionChanged) return;
  // The connection takes the new state first, because ListEnabled, Projects and the action checks
  // that follow are all read from it. A non-zero WParam means connected.
  FConnection.ServerConnectionChanged(aMessage.WParam != 0);
  FLstProjects->setEnabled(FConnection.ListEnabled());
  ShowProjects();
}

// Qt sends Escape here as well as "Cancel", so the connection is told of the cancel on either
// path, before the dialog closes.
void TwinServerConnection::reject() {
  FConnection.Cancel();
  TVlxDialogBase::reject();
}

// ---- TwinServerNewProject ----

TwinServerNewProject::TwinServerNewProject(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winServerNewProject"), QStringLiteral("Create a new Vellarix project on the server"),
                     QStringLiteral("Specify the project name to create on the server"), aParent) {
  SetHeaderImage(app::aiProject);
  auto* grid = new QGridLayout(Body());
  FEdName = LabelledBox(grid, 0, QStringLiteral("Project name :"), QStringLiteral("edNewProjectName"), Body());
  FEdName->setText(QStringLiteral("New project"));
  FCbOpen = new QCheckBox(QStringLiteral("Open project"), Body());
  FCbOpen->setObjectName(QStringLiteral("cbOpenProject"));
  FCbOpen->setAccessibleName(FCbOpen->text());
  FCbOpen->setChecked(true);
  grid->addWidget(FCbOpen, 1, 1);
  // The empty row 2 takes the spare height and keeps the two fields at the top.
  grid->setRowStretch(2, 1);
  OkButton()->setText(QStringLiteral("Create project"));
  OkButton()->setAccessibleName(OkButton()->text());
  resize(420, 200);
}

// On cancel aName is left empty, while doOpenProject keeps the caller's value. That value is not
// shown either: the box starts checked whatever was passed.
bool TwinServerNewProject::RequestNewProjectName(QString& aName, bool& doOpenProject, QWidget* aParent) {
  aName.clear();
  TwinServerNewProject dialog(aParent);
  if (dialog.exec() != QDialog::Accepted) return false;
  aName = dialog.FEdName->text();
  doOpenProject = dialog.FCbOpen->isChecked();
  return true;
}

// The check may alter the name it is given, so the text is put back into the box before the result
// is looked at: the user sees the name that was judged. An error keeps the dialog open, so
// RequestNewProjectName returns true only with a name that passed.
void TwinServerNewProject::accept() {
  QString name = FEdName->text();
  const QString error = app::CheckServerProjectName(name);
  FEdName->setText(name);
  if (!error.isEmpty()) {
    app::NotifyDialogUser(error, services::TMsgDlgType::mtError, services::mbOK);
    return;
  }
  TVlxDialogBase::accept();
}

// ---- TwinLogin ----

TwinLogin::TwinLogin(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winLogin"), QStringLiteral("Login to a remote Vellarix Server"),
                     QStringLiteral("Enter your credentials to log in to the remote server."), aParent) {
  setWindowTitle(QStringLiteral("Login"));
  setAccessibleName(windowTitle());
  SetHeaderImage(app::aiProject);
  auto* grid = new QGridLayout(Body());
  FEdUsername = LabelledBox(grid, 0, QStringLiteral("Username :"), QStringLiteral("edUsername"), Body());
  FEdPassword = LabelledBox(grid, 1, QStringLiteral("Password :"), QStringLiteral("edPassword"), Body());
  FEdPassword->setEchoMode(QLineEdit::Password);
  FCbRemember = new QCheckBox(QStringLiteral("Remember for this session"), Body());
  FCbRemember->setObjectName(QStringLiteral("cbRemember"));
  FCbRemember->setAccessibleName(FCbRemember->text());
  grid->addWidget(FCbRemember, 2, 1);
  grid->setRowStretch(3, 1);
  OkButton()->setText(QStringLiteral("Login"));
  OkButton()->setObjectName(QStringLiteral("btnLogin"));
  OkButton()->setAccessibleName(OkButton()->text());
  resize(488, 347);
  connect(FEdUsername, &QLineEdit::textChanged, this, &TwinLogin::UpdateLoginButton);
  connect(FEdPassword, &QLineEdit::textChanged, this, &TwinLogin::UpdateLoginButton);
  // No textChanged has been emitted yet, so the button's first state, disabled for two empty
  // boxes, is set by hand.
  UpdateLoginButton();
}

// Both boxes need at least one character. Spaces count, as nothing is trimmed.
void TwinLogin::UpdateLoginButton() {
  OkButton()->setEnabled(!FEdUsername->text().isEmpty() && !FEdPassword->text().isEmpty());
}

// Filling the boxes emits textChanged, so "Login" is enabled at once when both values are passed
// in, and stays disabled when either is empty. On cancel the caller's three values are unchanged.
bool TwinLogin::Login(QString& aUserName, QString& aPassword, bool& doStorePassword) {
  TwinLogin dialog(QApplication::activeWindow());
  dialog.FEdUsername->setText(aUserName);
  dialog.FEdPassword->setText(aPassword);
  dialog.FCbRemember->setChecked(doStorePassword);
  if (dialog.exec() != QDialog::Accepted) return false;
  aUserName = dialog.FEdUsername->text();
  aPassword = dialog.FEdPassword->text();
  doStorePassword = dialog.FCbRemember->isChecked();
  return true;
}

}  // namespace vlx::ui
