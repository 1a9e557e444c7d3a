// The built-in web server dialog and its warning offscreen: a generated folder served on
// 127.0.0.1 and fetched, the pages and buttons a user sees, the close rules and the settings kept.
#include <httplib.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/web_server.h"
#include "data/connection/service_access.h"
#include "services/http_server.h"
#include "services/options/settings.h"
#include "tests/ui/dialogs/dialog_fixture.h"
#include "ui/dialogs/web_server_dialogs.h"

namespace {

using vlx::test::TRecordingNotification;

// Gives each test a web page on disk, a port to serve it on and a way to fetch it over 127.0.0.1.
// The dialog tests share one pattern: a TVlxWebServer is built around a server, the dialog around
// that, the checks are handed to WhenModal, and then LaunchServer or Execute shows the dialog and
// returns once the checks have closed it. Fetch then tells from outside whether the server is
// still answering.
class WebServerWidgets : public vlx::test::DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    // Set before anything starts a server, which FreePort already does at the end of this set-up.
    vlx::services::TVlxCliServiceHttpServer::SetModulePath(QStringLiteral(VLX_HTTP_MODULE));
    QDir().mkpath(FDir.filePath(QStringLiteral("my site")));
    // The space and the "#" make the path differ from its address: "index #1.html" has to be
    // requested as "index%20%231.html". A bare "#" would start the URL's fragment and cut the rest
    // of the name off.
    FPage = FDir.filePath(QStringLiteral("my site/index #1.html"));
    QFile page(FPage);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // page.
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Served page</body></html>");
    page.close();
    FPort = FreePort();
  }
  // Port 0 lets the system pick a free port. The number is read while the probe still listens, and
  // the probe is then stopped so that the test's own server can bind it.
  static int FreePort() {
    vlx::services::TVlxCliServiceHttpServer probe;
    probe.SetPort(0);
    probe.Start();
    const int port = probe.ListeningPort();
    probe.Stop();
    return port;
  }
  // Takes a path that is already percent-encoded. No connection and any status but 200 both give
  // an empty string, so the tests read "" as "not served"; the page itself is never empty.
  std::string Fetch(const std::string& aPath) {
    httplib::Client client("127.0.0.1", FPort);
    auto answer = client.Get(aPath);
    return answer && answer->status == 200 ? answer->body : std::string();
  }
  std::shared_ptr<vlx::services::TVlxCliServiceHttpServer> NewServer() {
    return std::make_shared<vlx::services::TVlxCliServiceHttpServer>();
  }

  QString FPage;
  // Zero until SetUp has probed for a port.
  int FPort = 0;
};

// The path is split behind its last separator: the name part goes into the address, while the
// folder keeps everything before it, separator included.
TEST(WebServerAddress, NamePartIsEncodedAndTheFolderIsWhatIsServed) {
  struct TCase {
    const char* Path;
    const char* Address;
    const char* Folder;
  };
  // "/", "\" and the colon of a drive all end the folder, so "D:page.html" is served from "D:". A
  // path that ends in a separator has no name and gives the bare root address; a plain name gives
  // an empty folder.
  const TCase cases[] = {
      {"/out/site/index.html", "http://localhost:8099/index.html", "/out/site/"},
      {"/out/my site/a b#c.html", "http://localhost:8099/a%20b%23c.html", "/out/my site/"},
      {"/out/site/", "http://localhost:8099/", "/out/site/"},
      {"C:\\out\\site\\index.html", "http://localhost:8099/index.html", "C:\\out\\site\\"},
      {"D:page.html", "http://localhost:8099/page.html", "D:"},
      {"index.html", "http://localhost:8099/index.html", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(vlx::app::WebServerAddress(8099, QString::fromUtf8(c.Path)), QString::fromUtf8(c.Address)) << c.Path;
    EXPECT_EQ(vlx::app::WebServerBaseFolder(QString::fromUtf8(c.Path)), QString::fromUtf8(c.Folder)) << c.Path;
  }
  // The escapes are those of the UTF-8 bytes, so each é becomes the two escapes %C3%A9.
  EXPECT_EQ(vlx::app::WebServerAddress(8099, QStringLiteral("/out/\u00e9t\u00e9.html")), "http://localhost:8099/%C3%A9t%C3%A9.html");
  // Blanks around the number are ignored; text that is no number, or no text, gives the fallback
  // 8080.
  for (const auto& [text, port] : std::vector<std::pair<const char*, int>>{{"8099", 8099}, {" 81 ", 81}, {"abc", 8080}, {"", 8080}})
    EXPECT_EQ(vlx::app::WebServerPort(QString::fromUtf8(text), 8080), port) << text;
}

TEST_F(WebServerWidgets, FromTheLogServingStartsAtOnceAndStopServerCloses) {
  vlx::app::TVlxWebServer server(NewServer());
  QStringList opened;
  // Recording the address keeps a real browser from opening, and comparing the whole list later
  // also proves that it was opened once.
  server.OpenAddress = [&opened](const QString& anAddress) { opened << anAddress; };
  vlx::ui::TwinHttpServer dialog(server);
  // Registered before LaunchServer, which does not return until the dialog has closed.
  WhenModal([&](QWidget* aModal) {
    QTest::qWait(50);  // the launch runs once the dialog shows
    ASSERT_TRUE(dialog.IsRunningPage());
    // arg() fills only the lowest-numbered marker. Here that is %1, so %20 and %23 stay as the
    // escapes they are; a second arg() would replace %20.
    const QString address = QStringLiteral("http://localhost:%1/index%20%231.html").arg(FPort);
    EXPECT_EQ(opened, QStringList{address}) << "the browser opens the address";
    EXPECT_TRUE(dialog.AddressLink()->text().contains(address));
    EXPECT_EQ(dialog.RootLabel()->text(), FDir.filePath(QStringLiteral("my site/")));
    EXPECT_EQ(dialog.CancelButton()->text(), "Stop Server");
    EXPECT_FALSE(dialog.OkButton()->isVisible());
    // The server has to decode the escapes to find "index #1.html" on disk.
    EXPECT_EQ(Fetch("/index%20%231.html"), "<html><body>Served page</body></html>");
    Shot(aModal, QStringLiteral("web_server_running"));
    dialog.CancelButton()->click();
  });
  // Given a path and a port like this, the dialog skips its options page and goes straight to the
  // running one.
  dialog.LaunchServer(FPage, FPort, true);
  EXPECT_EQ(Fetch("/index%20%231.html"), "") << "Stop Server stops serving";
  auto settings = vlx::data::TryService<vlx::services::IVlxCliOptionsSettings>();
  // Fatal, because front() on an empty list is undefined.
  ASSERT_FALSE(settings->GetRecentHttpServerPaths().isEmpty());
  EXPECT_EQ(settings->GetRecentHttpServerPaths().front().path, FPage);
}

TEST_F(WebServerWidgets, FromTheCommandStopServerGoesBackAndCancelCloses) {
  // The path and port are stored before the dialog is built, since LaunchServer gets no arguments
  // here and the options page has to take them from the settings.
  auto settings = vlx::data::TryService<vlx::services::IVlxCliOptionsSettings>();
  settings->AddRecentHttpServerPaths(FPage);
  settings->SetHttpServerPortDefault(FPort);
  vlx::app::TVlxWebServer server(NewServer());
  server.OpenAddress = [](const QString&) {};
  vlx::ui::TwinHttpServer dialog(server);
  WhenModal([&](QWidget* aModal) {
    EXPECT_FALSE(dialog.IsRunningPage());
    EXPECT_EQ(dialog.FileOrDirectoryBox()->text(), FPage) << "the first recent path";
    EXPECT_EQ(dialog.PortBox()->text(), QString::number(FPort));
    EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
    Shot(aModal, QStringLiteral("web_server_options"));
    // Serving must work without the browser too; the address is fetched directly below.
    dialog.BrowserBox()->setChecked(false);
    dialog.OkButton()->click();
    ASSERT_TRUE(dialog.IsRunningPage());
    EXPECT_FALSE(Fetch("/index%20%231.html").empty());
    dialog.CancelButton()->click();  // "Stop Server": back to the options, still open
    EXPECT_TRUE(aModal->isVisible());
    EXPECT_FALSE(dialog.IsRunningPage());
    EXPECT_TRUE(Fetch("/index%20%231.html").empty());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());

    // A port in use: the error, the options page, and the user may try again.
    vlx::services::TVlxCliServiceHttpServer other;
    // Stop Server has just released the port, so this second server can take it and the dialog's
    // next start has to fail.
    other.SetPort(FPort);
    other.Start();
    dialog.OkButton()->click();
    EXPECT_FALSE(dialog.IsRunningPage());
    ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
    // Only the start is compared, as the error details behind the quote come from the failed start
    // itself.
    EXPECT_TRUE(TRecordingNotification::Messages.front().startsWith(
        "An error occurred while starting the local web-server. Please make sure you authorize access to Vellarix's "
        "web-server on your firewall, or try another port. Error details: \""));
    other.Stop();
    QTest::keyClick(aModal, Qt::Key_Escape);  // Cancel closes
  });
  // Leaving from the options page counts as a rejection, although a server ran in between.
  EXPECT_EQ(dialog.LaunchServer(), QDialog::Rejected);
}

TEST_F(WebServerWidgets, WithoutAServerLaunchShowsTheErrorAndStaysEnabled) {
  // With no server at all, a launch has to end like one on a busy port: one message, the options
  // page still showing and OK ready for another try.
  vlx::app::TVlxWebServer server(nullptr);
  vlx::ui::TwinHttpServer dialog(server);
  WhenModal([&](QWidget* aModal) {
    dialog.FileOrDirectoryBox()->setText(FPage);
    dialog.OkButton()->click();
    EXPECT_FALSE(dialog.IsRunningPage());
    EXPECT_EQ(TRecordingNotification::Messages.size(), 1);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.CancelButton()->click();
  });
  dialog.LaunchServer();
}

TEST_F(WebServerWidgets, WarningKeepsShowAgainAndTheLinkAnswersYes) {
  auto settings = vlx::data::TryService<vlx::services::IVlxCliOptionsSettings>();
  // Set explicitly, so that the result does not depend on a value left in the settings.
  settings->SetShowAgainHttpServerWarning(true);
  {
    vlx::ui::TwinHttpServerWarning warning;
    WhenModal([&](QWidget* aModal) {
      EXPECT_EQ(aModal->windowTitle(), "Use built-in web-server ?");
      Shot(aModal, QStringLiteral("web_server_warning"));
      // Emits the label's signal directly, which stands in for a click on the link. The check box
      // is left alone, so the warning must still be due afterwards.
      warning.ServerLink()->linkActivated(QStringLiteral("serve"));
    });
    EXPECT_EQ(warning.Execute(), vlx::app::mrYes);
    EXPECT_TRUE(vlx::app::ShowWebServerWarning());
  }
  vlx::ui::TwinHttpServerWarning warning;
  WhenModal([&](QWidget*) {
    // The box is cleared before the button closes the warning. OK here means opening the file
    // without the server, so Execute answers mrCancel, yet the cleared box is still saved.
    warning.ShowAgainBox()->setChecked(false);
    warning.OkButton()->click();  // "Open file"
  });
  EXPECT_EQ(warning.Execute(), vlx::app::mrCancel);
  EXPECT_FALSE(settings->GetShowAgainHttpServerWarning());
}

}  // namespace
