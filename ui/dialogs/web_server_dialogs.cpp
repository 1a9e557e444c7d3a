/*
 * Two dialogs around the built-in web server. The first switches between an options page and a
 * running page, always according to what FServer reports: launching copies the fields into FServer
 * and starts it, and the cancel button then serves to stop it. The second warns before a local
 * HTML file is opened and returns which way the user chose. Both detach the OK button from the
 * base dialog, because its click must not simply accept.
 */
#include "ui/dialogs/web_server_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"

namespace vlx::ui {

namespace {

// Makes a label and, when there is a buddy, names it for screen readers after the caption. Both
// caption styles lose their colon: "File or Directory :" gives "File or Directory" and "Root
// directory:" gives "Root directory".
QLabel* Caption(const QString& aText, QWidget* aBuddy, QWidget* aParent) {
  auto* label = new QLabel(aText, aParent);
  if (aBuddy) {
    label->setBuddy(aBuddy);
    aBuddy->setAccessibleName(QString(aText).remove(QStringLiteral(" :")).remove(u':').trimmed());
  }
  return label;
}

}  // namespace

// ---- TwinHttpServer ----

TwinHttpServer::TwinHttpServer(app::TVlxWebServer& aServer, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winHttpServer"), QStringLiteral("Vellarix's built-in Web Server"),
                     QStringLiteral("Use Vellarix's built-in Web Server to serve local files and directories."), aParent),
      FServer(aServer) {
  setWindowTitle(QStringLiteral("Built-in Web Server"));
  setAccessibleName(windowTitle());
  SetHeaderImage(app::aiWebServer);
  auto* layout = new QVBoxLayout(Body());
  FPages = new QStackedWidget(Body());
  layout->addWidget(FPages);

  // Added first, so this is page 0 of the stack, and the running page below is page 1. ShowPage
  // and IsRunningPage use these numbers.
  auto* options = new QWidget(FPages);
  options->setObjectName(QStringLiteral("tabOptions"));
  auto* grid = new QGridLayout(options);
  FEdFileOrDirectory = new QLineEdit(options);
  FEdFileOrDirectory->setObjectName(QStringLiteral("edFileOrDirectory"));
  FEdPort = new QLineEdit(QStringLiteral("8080"), options);
  FEdPort->setObjectName(QStringLiteral("edPort"));
  FCbLaunchWebBrowser = new QCheckBox(QStringLiteral("Launch web-browser"), options);
  FCbLaunchWebBrowser->setObjectName(QStringLiteral("cbLaunchWebBrowser"));
  FCbLaunchWebBrowser->setAccessibleName(FCbLaunchWebBrowser->text());
  FCbLaunchWebBrowser->setChecked(true);
  grid->addWidget(Caption(QStringLiteral("File or Directory :"), FEdFileOrDirectory, options), 0, 0);
  grid->addWidget(FEdFileOrDirectory, 0, 1);
  grid->addWidget(Caption(QStringLiteral("Port to listen to :"), FEdPort, options), 1, 0);
  grid->addWidget(FEdPort, 1, 1);
  grid->addWidget(FCbLaunchWebBrowser, 2, 1);
  grid->setRowStretch(3, 1);
  FPages->addWidget(options);

  auto* running = new QWidget(FPages);
  running->setObjectName(QStringLiteral("tabRunning"));
  auto* runningGrid = new QGridLayout(running);
  FEdAddress = new QLabel(running);
  FEdAddress->setObjectName(QStringLiteral("edAddress"));
  // The link can be clicked or reached by keyboard, but the label doesn't open it itself: it emits
  // linkActivated, which is passed to FServer below.
  FEdAddress->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  FEdAddress->setCursor(Qt::PointingHandCursor);
  FEdRoot = new QLabel(running);
  FEdRoot->setObjectName(QStringLiteral("edRoot"));
  FEdRoot->setTextInteractionFlags(Qt::TextSelectableByMouse);
  runningGrid->addWidget(Caption(QStringLiteral("Web Server listening at:"), FEdAddress, running), 0, 0);
  runningGrid->addWidget(FEdAddress, 0, 1);
  runningGrid->addWidget(Caption(QStringLiteral("Root directory:"), FEdRoot, running), 1, 0);
  runningGrid->addWidget(FEdRoot, 1, 1);
  runningGrid->setColumnStretch(1, 1);
  runningGrid->setRowStretch(2, 1);
  FPages->addWidget(running);

  OkButton()->setText(QStringLiteral("Launch..."));
  OkButton()->setObjectName(QStringLiteral("btnLaunch"));
  OkButton()->setAccessibleName(OkButton()->text());
  // Removes the base dialog's connections from this button. With them left in place a click would
  // also close the dialog, which has to stay open while the server runs.
  disconnect(OkButton(), nullptr, this, nullptr);
  connect(OkButton(), &QPushButton::clicked, this, &TwinHttpServer::Launch);
  connect(FEdAddress, &QLabel::linkActivated, this, [this](const QString& anAddress) {
    // The hook may be unset, and a click on the address then does nothing.
    if (FServer.OpenAddress) FServer.OpenAddress(anAddress);
  });
  resize(645, 268);
  ShowPage(false);
}

// Prepare must come before ShowState, which copies the server's values into the fields. The call
// returns when the dialog closes.
int TwinHttpServer::LaunchServer() {
  FServer.Prepare();
  ShowState();
  return exec();
}

int TwinHttpServer::LaunchServer(const QString& aFileOrDirectory, int aPort, bool doLaunchWebBrowser) {
  FServer.Prepare(aFileOrDirectory, aPort, doLaunchWebBrowser);
  ShowState();
  return exec();
}

// Starts on the running page if the server is already running when the dialog is opened.
void TwinHttpServer::ShowState() {
  FEdFileOrDirectory->setText(FServer.FileOrDirectory);
  FEdPort->setText(FServer.Port);
  FCbLaunchWebBrowser->setChecked(FServer.LaunchWebBrowser);
  ShowPage(FServer.IsRunning());
}

void TwinHttpServer::showEvent(QShowEvent* anEvent) {
  TVlxDialogBase::showEvent(anEvent);
  // A zero timer lets the show event finish first, so the launch runs from the event loop with the
  // window already shown. Having the dialog as context drops the call if the dialog is destroyed
  // before then.
  if (FServer.LaunchAtShow) QTimer::singleShot(0, this, &TwinHttpServer::Launch);
}

// Reached from the button and from the timer in showEvent, so CanLaunch is tested here and not
// left to the button's state. The fields are copied before FServer.Launch, which works from the
// server's own values.
void TwinHttpServer::Launch() {
  if (!FServer.CanLaunch()) return;
  FServer.FileOrDirectory = FEdFileOrDirectory->text();
  FServer.Port = FEdPort->text();
  FServer.LaunchWebBrowser = FCbLaunchWebBrowser->isChecked();
  FServer.Launch();
  // A launch that did not start the server leaves the address and root alone, and ShowPage below
  // keeps the options page up so that the values can be changed.
  if (FServer.IsRunning()) {
    // Escaped because the address is placed in rich text, where a character such as & or < would
    // be read as markup. The single arg fills both %1 places, the target and the visible text.
    const QString address = FServer.Address().toHtmlEscaped();
    FEdAddress->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
    FEdRoot->setText(FServer.Root());
  }
  ShowPage(FServer.IsRunning());
}

bool TwinHttpServer::IsRunningPage() const { return FPages->currentIndex() == 1; }

// Brings the page and both buttons in line with the state. While the server runs, the cancel
// button reads "Stop Server" and the launch button is hidden, so the only button left leads to
// reject.
void TwinHttpServer::ShowPage(bool isRunning) {
  FPages->setCurrentIndex(isRunning ? 1 : 0);
  CancelButton()->setText(isRunning ? QStringLiteral("Stop Server") : QStringLiteral("Cancel"));
  CancelButton()->setAccessibleName(CancelButton()->text());
  OkButton()->setVisible(!isRunning);
  OkButton()->setEnabled(FServer.CanLaunch());
}

// FServer decides whether the request closes the dialog. When CloseRequest returns false the
// dialog stays open and goes back to the options page, from where a second cancel asks again.
void TwinHttpServer::reject() {
  if (FServer.CloseRequest()) {
    TVlxDialogBase::reject();
    return;
  }
  ShowPage(false);
}

// ---- TwinHttpServerWarning ----

TwinHttpServerWarning::TwinHttpServerWarning(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winHttpServerWarning"), QStringLiteral("Consider using Vellarix's built-in web-server"),
                     QStringLiteral("Most web-browsers will not correctly show local HTML documentation files."), aParent) {
  setWindowTitle(QStringLiteral("Use built-in web-server ?"));
  setAccessibleName(windowTitle());
  SetHeaderImage(app::aiWebServerWarning);
  auto* layout = new QVBoxLayout(Body());
  auto* text = new QLabel(
      QStringLiteral("Most web browsers will not correctly show the generated HTML documentation when opened from a local "
                     "path: some scripts might be blocked, which will break the whole documentation. This won't happen "
                     "when the HTML documentation is uploaded and served from a web-server. Vellarix includes a "
                     "build-in web-server to allow the testing of the generated HTML documentation. We recommend that "
                     "you use Vellarix's built-in web-server to test your documentation instead of opening the local "
                     "HTML files directly."),
      Body());
  text->setWordWrap(true);
  // "serve" is no real address. The link only has to emit linkActivated, which ends the dialog
  // below.
  FLink = new QLabel(QStringLiteral("<a href=\"serve\">Launch Vellarix's built-in web-server instead</a>"), Body());
  FLink->setObjectName(QStringLiteral("lblLaunchServer"));
  FLink->setAccessibleName(QStringLiteral("Launch Vellarix's built-in web-server instead"));
  layout->addWidget(text);
  layout->addSpacing(10);
  layout->addWidget(FLink);
  layout->addStretch(1);
  FCbShowAgain = new QCheckBox(QStringLiteral("Show again next time ?"), this);
  FCbShowAgain->setObjectName(QStringLiteral("cbShowAgain"));
  FCbShowAgain->setAccessibleName(FCbShowAgain->text());
  FCbShowAgain->setChecked(true);
  Footer()->insertWidget(0, FCbShowAgain);
  OkButton()->setText(QStringLiteral("Open file"));
  OkButton()->setObjectName(QStringLiteral("btnClose"));
  OkButton()->setAccessibleName(OkButton()->text());
  CancelButton()->hide();
  disconnect(OkButton(), nullptr, this, nullptr);
  // "Open file" ends with mrCancel, meaning that the server is not wanted; only the link gives
  // mrYes. A caller must not read mrCancel as a wish to leave the file unopened.
  connect(OkButton(), &QPushButton::clicked, this, [this] { done(app::mrCancel); });
  connect(FLink, &QLabel::linkActivated, this, [this] { done(app::mrYes); });
  resize(652, 303);
}

// Reduces the result to two values: anything other than mrYes counts as mrCancel.
int TwinHttpServerWarning::Execute() { return exec() == app::mrYes ? app::mrYes : app::mrCancel; }

// The button, the link and Escape all end here, so the "Show again" choice is stored however the
// dialog is closed. Escape arrives as QDialog::Rejected, which is turned into mrCancel to match
// the button's result.
void TwinHttpServerWarning::done(int aResult) {
  app::SetShowWebServerWarning(FCbShowAgain->isChecked());
  TVlxDialogBase::done(aResult == QDialog::Rejected ? app::mrCancel : aResult);
}

}  // namespace vlx::ui
