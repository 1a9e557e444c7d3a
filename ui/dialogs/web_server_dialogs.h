// "Built-in Web Server" (TwinHttpServer) over the web server controller: an options page (file
// or folder, port, browser) and a running page (the address as a link, the root folder); and the
// warning (TwinHttpServerWarning) that offers the server before a generated HTML file is opened
// from its local path.
#pragma once

#include "app/dialogs/web_server.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace vlx::ui {

class TwinHttpServer : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinHttpServer(app::TVlxWebServer& aServer, QWidget* aParent = nullptr);

  // The command: the first recent path and the default port, on the options page.
  int LaunchServer();
  // The generation log: serving starts as the dialog shows (aPort -1: the default port).
  int LaunchServer(const QString& aFileOrDirectory, int aPort, bool doLaunchWebBrowser);

  void Launch();
  bool IsRunningPage() const;
  QLineEdit* FileOrDirectoryBox() const { return FEdFileOrDirectory; }
  QLineEdit* PortBox() const { return FEdPort; }
  QCheckBox* BrowserBox() const { return FCbLaunchWebBrowser; }
  QLabel* AddressLink() const { return FEdAddress; }
  QLabel* RootLabel() const { return FEdRoot; }

 protected:
  void showEvent(QShowEvent* anEvent) override;
  void reject() override;

 private:
  void ShowState();
  void ShowPage(bool isRunning);

  app::TVlxWebServer& FServer;
  QStackedWidget* FPages = nullptr;
  QLineEdit* FEdFileOrDirectory = nullptr;
  QLineEdit* FEdPort = nullptr;
  QCheckBox* FCbLaunchWebBrowser = nullptr;
  QLabel* FEdAddress = nullptr;
  QLabel* FEdRoot = nullptr;
};

class TwinHttpServerWarning : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinHttpServerWarning(QWidget* aParent = nullptr);
  // app::mrYes when the link is clicked, else app::mrCancel ("Open file", the close box).
  int Execute();
  QCheckBox* ShowAgainBox() const { return FCbShowAgain; }
  QLabel* ServerLink() const { return FLink; }

 protected:
  void done(int aResult) override;

 private:
  QCheckBox* FCbShowAgain = nullptr;
  QLabel* FLink = nullptr;
};

}  // namespace vlx::ui
