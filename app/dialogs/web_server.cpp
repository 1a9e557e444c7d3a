/*
 * Serves a file or folder through an HTTP server service and tracks whether the dialog shows its
 * options or its running page. Prepare fills the public fields, Launch reads them and starts the
 * server, and CloseRequest stops it and decides whether the dialog closes. One helper splits the
 * path for both the served folder and the address, so the two fit together. A missing server is
 * allowed throughout; Launch then reports it as a failed start.
 */
#include "app/dialogs/web_server.h"

#include <QUrl>

#include "app/dialogs/dialog_messages.h"
#include "data/connection/service_access.h"
#include "platform/rtl/format.h"
#include "services/debug_logging_service.h"
#include "services/http_server.h"
#include "services/options/settings.h"
#include "services/utils.h"

namespace vlx::app {

namespace {

constexpr int DefaultWebServerPort = 8080;

QString StartFailureText(const QString& aDetails) {
  return rtl::Format(QStringLiteral("An error occurred while starting the local web-server. Please make sure you "
                                    "authorize access to Vellarix's web-server on your firewall, or try another "
                                    "port. Error details: \"%s\""),
                     {aDetails});
}

int DefaultPortSetting() {
  auto settings = data::FindService<services::IVlxCliOptionsSettings>();
  return settings ? settings->GetHttpServerPortDefault() : DefaultWebServerPort;
}

// The index after the last delimiter: 8 for "C:\docs\a.html". lastIndexOf gives -1 for a delimiter
// that is absent, so a bare name gives 0 and is all name; a path that ends in a delimiter has an
// empty name part.
int NamePartStart(const QString& aPath) {
  qsizetype at = -1;
  for (const QChar c : {u'/', u'\\', u':'}) at = std::max(at, aPath.lastIndexOf(c));
  return int(at) + 1;
}

}  // namespace

// The exception stops here, so the dialog is still constructed, with FServer null.
TVlxWebServer::TVlxWebServer() {
  try {
    FServer = data::TryService<services::IVlxCliServiceHttpServer>();
  } catch (const std::exception& e) {
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(e, QStringLiteral("TwinHttpServer.FormCreate HTTP Server initialization failed"));
    NotifyDialogUser(StartFailureText(ExceptionText(e)), services::TMsgDlgType::mtError, services::mbOK);
  }
}

TVlxWebServer::TVlxWebServer(std::shared_ptr<services::IVlxCliServiceHttpServer> aServer)
    : FServer(std::move(aServer)) {}

// The server is held by a shared pointer, so dropping this reference alone would not end it while
// another holder remains.
TVlxWebServer::~TVlxWebServer() {
  // The server never outlives its dialog.
  if (FServer) FServer->Stop();
}

void TVlxWebServer::Prepare() {
  if (auto settings = data::FindService<services::IVlxCliOptionsSettings>()) {
    const services::TVlxCliOptionsSettingsRecentList& recent = settings->GetRecentHttpServerPaths();
    // With no recent path FileOrDirectory keeps the value it had.
    if (!recent.isEmpty()) FileOrDirectory = recent.front().path;
  }
  Port = QString::number(DefaultPortSetting());
  LaunchAtShow = false;
}

void TVlxWebServer::Prepare(const QString& aFileOrDirectory, int aPort, bool doLaunchWebBrowser) {
  FileOrDirectory = aFileOrDirectory;
  Port = QString::number(aPort == -1 ? DefaultPortSetting() : aPort);
  LaunchWebBrowser = doLaunchWebBrowser;
  LaunchAtShow = true;
}

bool TVlxWebServer::CanLaunch() const { return !FServer || !FServer->IsActive(); }

bool TVlxWebServer::Launch() {
  const int port = WebServerPort(Port, DefaultPortSetting());
  const QString address = WebServerAddress(port, FileOrDirectory);
  const QString root = WebServerBaseFolder(FileOrDirectory);
  // Remembered before the start, so the path enters the recent list even when the launch fails.
  if (auto settings = data::FindService<services::IVlxCliOptionsSettings>()) settings->AddRecentHttpServerPaths(FileOrDirectory);
  try {
    // Thrown inside the try so that a missing server takes the same road as a failed start:
    // logged, shown, false returned.
    if (!FServer) throw rtl::Exception(QStringLiteral("The web server is not available."));
    FServer->SetBasePath(root);
    FServer->SetPort(port);
    FServer->Start();
    // Still inside the try: when opening the address throws, the launch counts as failed although
    // the server has already started. That is why the handler below stops it.
    if (LaunchWebBrowser) {
      if (OpenAddress) OpenAddress(address);
      else if (auto utils = data::FindService<services::IVlxCliServiceUtils>()) utils->OpenWebBrowser(address);
    }
  } catch (const std::exception& e) {
    FRunning = false;
    if (auto log = data::FindService<services::IVlxCliServiceDebugLogging>())
      log->LogException(e, QStringLiteral("TwinHttpServer.actnLaunchExecute(\"%s\", %s)"), {FileOrDirectory, Port});
    NotifyDialogUser(StartFailureText(ExceptionText(e)), services::TMsgDlgType::mtError, services::mbOK);
    if (FServer) FServer->Stop();
    return false;
  }
  // Set only on success, so after a failed launch Address and Root still give the last successful
  // one.
  FAddress = address;
  FRoot = root;
  FRunning = true;
  return true;
}

bool TVlxWebServer::CloseRequest() {
  if (FServer) FServer->Stop();
  // A dialog that launched as it was shown closes at the first request. Otherwise a first request
  // while running returns to the options page, and the next one, with FRunning now false, closes
  // the dialog.
  if (LaunchAtShow) {
    LaunchAtShow = false;
    FRunning = false;
    return true;
  }
  if (FRunning) {
    FRunning = false;
    return false;
  }
  return true;
}

// " 81 " gives 81; an empty text or "abc" gives aDefault.
int WebServerPort(const QString& aText, int aDefault) {
  bool ok = false;
  const int port = aText.trimmed().toInt(&ok);
  return ok ? port : aDefault;
}

// "C:\docs\my page.html" ends the address with "my%20page.html", while WebServerBaseFolder gives
// "C:\docs\". Percent-encoded text is pure ASCII, so the Latin-1 conversion loses nothing.
QString WebServerAddress(int aPort, const QString& aFileOrDirectory) {
  const QString name = aFileOrDirectory.mid(NamePartStart(aFileOrDirectory));
  return rtl::Format(QStringLiteral("http://localhost:%d/%s"),
                     {aPort, QString::fromLatin1(QUrl::toPercentEncoding(name))});
}

QString WebServerBaseFolder(const QString& aFileOrDirectory) { return aFileOrDirectory.left(NamePartStart(aFileOrDirectory)); }

bool ShowWebServerWarning() {
  auto settings = data::FindService<services::IVlxCliOptionsSettings>();
  // Without settings there is no stored choice, so the warning is shown.
  return !settings || settings->GetShowAgainHttpServerWarning();
}

void SetShowWebServerWarning(bool aValue) {
  if (auto settings = data::FindService<services::IVlxCliOptionsSettings>()) settings->SetShowAgainHttpServerWarning(aValue);
}

}  // namespace vlx::app
