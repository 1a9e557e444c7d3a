// The welcome page offscreen: its recent lists from the settings, the news fetched from a feed
// served on 127.0.0.1 (or refused), the activation link, the tasks and a dropped project file.
#include "ui/frames/welcome_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMimeData>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include "app/welcome/welcome_page.h"
#include "data/connection/service_access.h"
#include "document/model/zvdata.h"
#include "editing/editor/zediveru.h"
#include "platform/settings/registry.h"
#include "services/options/settings.h"
#include "shared/vlx_strings.h"
#include "tests/support/run/run_services.h"

namespace {

// Answers every request with one status and body.
class TFeedServer : public QTcpServer {
 public:
  // Runs in the test's own thread, so requests are answered only while the event loop turns, as it
  // does in WaitFor. The inner loop takes connections until none is pending.
  TFeedServer() {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          socket->readAll();
          ++Requests;
          // Status and Body are read when the answer is written, so a test can change them between
          // two requests. The length is computed from the current Body.
          socket->write("HTTP/1.1 " + Status + "\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                        QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
          socket->disconnectFromHost();
        });
        // Each socket deletes itself once disconnected, and the handlers bound to it go with it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    // No port is given, so the system picks a free one, and Url() reads it back.
    listen(QHostAddress::LocalHost);
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(serverPort()); }
  QByteArray Status = "200 OK";
  QByteArray Body;
  int Requests = 0;
};

// Gives one text per item in document order, so a position in this list is also the item's number
// in the news.
QStringList Texts(vlx::editing::TCustomZediVeru& aNews) {
  QStringList texts;
  for (int i = 0; i < aNews.RVData().ItemCount(); ++i) texts << aNews.RVData().GetItem(i)->ItemText;
  return texts;
}

// Polls every 10 ms for up to 5 seconds, and qWait keeps the event loop running for the page and
// the server. The last call decides, so a condition met just at the deadline still counts.
bool WaitFor(const std::function<bool()>& aDone) {
  QElapsedTimer clock;
  clock.start();
  while (!aDone() && clock.elapsed() < 5000) QTest::qWait(10);
  return aDone();
}

// Points the feed setting at the local server and turns the news on. The server is a member, so it
// already listens when SetUp asks for its address.
class WelcomeFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    FSettings = vlx::data::TryService<vlx::services::IVlxCliOptionsSettings>();
    FRegistry.OpenKey(QString::fromLatin1(vlx::services::VlxSettingsRootKey), true);
    FRegistry.WriteString(QStringLiteral("NewsFeedUrl"), FServer.Url());
    FSettings->SetShowRss(true);
  }
  // These settings reach beyond the fixture, so the address is removed and the news turned off
  // again; a later test would otherwise ask a server that is gone.
  void TearDown() override {
    FRegistry.DeleteValue(QStringLiteral("NewsFeedUrl"));
    FSettings->SetShowRss(false);
  }
  std::shared_ptr<vlx::services::IVlxCliOptionsSettings> FSettings;
  vlx::settings::TRegistry FRegistry;
  TFeedServer FServer;
};

TEST_F(WelcomeFrame, ShowsTheFeedsNewsAndTheUpdateNoticeAboveThem) {
  FServer.Body =
      "<rss><channel><latestversion>99.0.0.0</latestversion><item><title>Release 6.1</title>"
      "<description>Tables</description><link>https://x.example/6-1</link></item></channel></rss>";
  vlx::VlxVersionText = QStringLiteral("6.0.0.0");
  vlx::ui::TfrmWelcome page;
  page.resize(900, 600);
  page.show();
  ASSERT_TRUE(WaitFor([&] { return Texts(page.News()).contains(QStringLiteral("Release 6.1")); }))
      << Texts(page.News()).join(u'\n').toStdString();
  EXPECT_EQ(Texts(page.News()).first(), QStringLiteral("A new version is available"));
  // Showing the page fetches the feed exactly once.
  EXPECT_EQ(FServer.Requests, 1);
  if (const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS"); !folder.isEmpty()) {
    QDir().mkpath(folder);
    page.grab().save(QDir(folder).filePath(QStringLiteral("welcome-news.png")));
  }

  // A refused request shows the error notice with the home page.
  FServer.Status = "404 Not Found";
  FServer.Body = "missing";
  // Asks for a second fetch on the same page, which must replace the news already shown with the
  // error notice.
  page.DoUpdateRssContent();
  ASSERT_TRUE(WaitFor([&] {
    return Texts(page.News()).value(0) == QStringLiteral("An error occurred while requesting Vellarix's RSS Feed");
  })) << Texts(page.News()).join(u'\n').toStdString();
  EXPECT_EQ(Texts(page.News()).last(), vlx::app::HomePageUrl());
}

TEST_F(WelcomeFrame, TheActivationLinkTurnsTheFeedOnAndDownloads) {
  // Overrides SetUp before the page exists, so it starts with the news turned off.
  FSettings->SetShowRss(false);
  FServer.Body = "<rss><channel><item><title>Hello</title></item></channel></rss>";
  vlx::ui::TfrmWelcome page;
  page.show();
  page.DoUpdateRssContent();
  // Read without waiting: the notice needs no download and is there when the call returns.
  const QStringList notice = Texts(page.News());
  ASSERT_EQ(notice.value(0), QStringLiteral("The RSS news feed is disabled"));
  const int link = int(notice.indexOf(QStringLiteral("Activate the RSS news feed.")));
  ASSERT_GE(link, 0);
  // Follows the link by its item number, as found in the texts. The setting changes at once, while
  // the news arrives later and has to be waited for.
  page.RssJump(link);
  EXPECT_TRUE(FSettings->GetShowRss());
  ASSERT_TRUE(WaitFor([&] { return Texts(page.News()).value(0) == QStringLiteral("Hello"); }));
}

TEST_F(WelcomeFrame, RecentListsTasksAndADroppedProject) {
  FSettings->SetShowRss(false);
  // A reference to the live list of the settings, so the changes below are what the page reads.
  // The copy in saved puts the old entries back at the end.
  vlx::services::TVlxCliOptionsSettingsRecentList& projects = FSettings->GetRecentProjects();
  const vlx::services::TVlxCliOptionsSettingsRecentList saved = projects;
  projects.clear();
  // Four entries, one more than the three the page is expected to list.
  for (int i = 1; i <= 4; ++i) projects.append({QStringLiteral("p%1").arg(i), QStringLiteral("/w/p%1.vlx").arg(i)});
  vlx::ui::TfrmWelcome page;
  // All callbacks write to this one list, so the final comparison checks their order as well as
  // their number.
  QStringList calls;
  page.OnNewProject = [&] { calls << QStringLiteral("new"); };
  page.OnImport = [&] { calls << QStringLiteral("import"); };
  page.OnOpenRecentProject = [&](const QString& aPath) { calls << aPath; };
  page.OnDropProject = [&](const QString& aPath) { calls << QStringLiteral("drop ") + aPath; };
  page.resize(900, 600);
  page.show();
  ASSERT_EQ(page.RecentProjects()->count(), 3);
  QListWidget* tasks = page.Tasks();
  // The first task starts a new project and the third an import. The second recent entry then
  // opens p2.
  QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {}, tasks->visualItemRect(tasks->item(0)).center());
  QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {}, tasks->visualItemRect(tasks->item(2)).center());
  QListWidget* recent = page.RecentProjects();
  QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, recent->visualItemRect(recent->item(1)).center());

  const auto drop = [&](const QStringList& aFiles) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : aFiles) urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &enter);
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &dropped);
  };
  drop({QStringLiteral("/w/notes.txt")});
  // Two project files give one call, for the first of them, and the upper-case extension is
  // accepted. The text file dropped before adds nothing, so four calls are expected in all.
  drop({QStringLiteral("/w/Guide.VLX"), QStringLiteral("/w/other.vlx")});
  EXPECT_EQ(calls, QStringList({QStringLiteral("new"), QStringLiteral("import"), QStringLiteral("/w/p2.vlx"),
                                QStringLiteral("drop /w/Guide.VLX")}));
  projects = saved;
}

}  // namespace
