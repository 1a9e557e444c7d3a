// The built-in web server dialog's work without a window: a file or folder served on a port
// through the dialog's own instance of the HTTP server service, the address it is reached at,
// the recent paths, and the close rules (a close request always stops the server). The warning
// that offers the server before a generated HTML file is opened directly keeps its "show again"
// choice in the settings. Main thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace vlx::services {
class IVlxCliServiceHttpServer;
}

namespace vlx::app {

class TVlxWebServer {
 public:
  // A new server instance from the services; when none can be made the failure is logged and
  // shown, and the dialog works without a server.
  TVlxWebServer();
  // Over aServer (may be null: no server).
  explicit TVlxWebServer(std::shared_ptr<services::IVlxCliServiceHttpServer> aServer);
  ~TVlxWebServer();
  TVlxWebServer(const TVlxWebServer&) = delete;
  TVlxWebServer& operator=(const TVlxWebServer&) = delete;

  QString FileOrDirectory;
  QString Port;
  bool LaunchWebBrowser = true;
  // Set when the dialog starts serving as it shows (the generation log's links).
  bool LaunchAtShow = false;

  // The command's set-up: the first recent path, the default port, shown on the options page.
  void Prepare();
  // The generation log's: aPort -1 is the default port; serving starts as the dialog shows.
  void Prepare(const QString& aFileOrDirectory, int aPort, bool doLaunchWebBrowser);

  // "Launch...": enabled while the server is not active (always without a server).
  bool CanLaunch() const;
  // Serves FileOrDirectory; false, with the error shown and the server stopped, when it fails.
  bool Launch();
  bool IsRunning() const { return FRunning; }
  const QString& Address() const { return FAddress; }
  const QString& Root() const { return FRoot; }
  // A close request: stops the server; true when the dialog closes, false when it goes back
  // from the running page to the options page.
  bool CloseRequest();

  // The shell's "open" of an address (the user's browser by default).
  std::function<void(const QString&)> OpenAddress;

 private:
  std::shared_ptr<services::IVlxCliServiceHttpServer> FServer;
  bool FRunning = false;
  QString FAddress;
  QString FRoot;
};

// The port of a port box: its number, or aDefault when it is not one.
int WebServerPort(const QString& aText, int aDefault);
// "http://localhost:<port>/" and the name part of aFileOrDirectory (after its last "/", "\" or
// drive colon), percent-encoded.
QString WebServerAddress(int aPort, const QString& aFileOrDirectory);
// The folder part of aFileOrDirectory, up to and including its last delimiter.
QString WebServerBaseFolder(const QString& aFileOrDirectory);

// The warning's "Show again next time ?" as the settings keep it.
bool ShowWebServerWarning();
void SetShowWebServerWarning(bool aValue);

}  // namespace vlx::app
