// The run-time menus' models: the backstage's recent lists and version memo, the scripts menu over
// its two folders, and the web server's recent places.
#include "app/menus/run_time_menus.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/connection/service_access.h"
#include "services/files.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx::app;
using vlx::services::TVlxCliOptionsSettingsRecentList;
using vlx::test::TRecordingNotification;

TVlxCliOptionsSettingsRecentList Recent(int aCount, const QString& aPathFormat) {
  TVlxCliOptionsSettingsRecentList list;
  for (int i = 1; i <= aCount; ++i) list.append({QStringLiteral("name %1").arg(i), aPathFormat.arg(i)});
  return list;
}

TEST(RunTimeMenus, RecentListsAreCutAtTheirLengthWithTheirPictures) {
  struct TCase {
    int Count;
    int Projects;   // shown on the backstage
    int WebServer;  // shown in the web server's places
  };
  for (const TCase& c : {TCase{0, 0, 0}, TCase{3, 3, 3}, TCase{5, 5, 5}, TCase{6, 6, 5}, TCase{12, 10, 5}}) {
    const TVlxCliOptionsSettingsRecentList list = Recent(c.Count, QStringLiteral("/p/%1.vlx"));
    EXPECT_EQ(RecentProjectItems(list).size(), c.Projects) << c.Count;
    EXPECT_EQ(RecentPlaceItems(list).size(), c.Projects) << c.Count;
    EXPECT_EQ(WebServerRecentItems(list).size(), c.WebServer) << c.Count;
  }
  const TVlxCliOptionsSettingsRecentList list = Recent(12, QStringLiteral("/p/%1.vlx"));
  const TVlxMenuItems projects = RecentProjectItems(list);
  EXPECT_EQ(projects.first(), (TVlxMenuItem{"name 1", "/p/1.vlx", "/p/1.vlx", 24, false}));
  EXPECT_EQ(projects.last().Caption, QStringLiteral("name 10"));
  EXPECT_EQ(RecentPlaceItems(list).first().ImageIndex, 1);

  const TVlxMenuItems places =
      WebServerRecentItems({{QString(), QStringLiteral("/site/index.html")}, {QString(), QStringLiteral("/site/")}});
  EXPECT_EQ(places[0], (TVlxMenuItem{"/site/index.html", "/site/index.html", QString(), 0, false}));
  EXPECT_EQ(places[1], (TVlxMenuItem{"/site/", "/site/", QString(), 195, false}));
}

TEST(RunTimeMenus, VersionMemoNamesTheVersionAndTheSystem) {
  EXPECT_EQ(VersionMemo(QStringLiteral("6.0.1.2"), QStringLiteral("Debian GNU/Linux 12"), true, QStringLiteral("6.1.0"),
                        QStringLiteral("SP1")),
            QStringLiteral("Version: 6.0.1.2\nDebian GNU/Linux 12 (64 bit) Build 6.1.0 SP1"));
  EXPECT_EQ(VersionMemo(QStringLiteral("1.0.0.0"), QStringLiteral("X"), false, QStringLiteral("7"), QString()),
            QStringLiteral("Version: 1.0.0.0\nX (32 bit) Build 7"));
  const QStringList lines = VersionMemo().split(u'\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Version: ")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral(" Build "))) << lines[1].toStdString();
  EXPECT_EQ(BackstageLeftWidth(801), 400);
}

class ScriptsMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    TRecordingNotification::Messages.clear();
    FFiles = vlx::data::TryService<vlx::services::IVlxCliServiceFiles>();
  }
  QString Folder(const QString& aName, const QStringList& aFiles) {
    const QString folder = FRoot.filePath(aName);
    QDir().mkpath(folder);
    for (const QString& file : aFiles) {
      QDir().mkpath(QFileInfo(folder + u'/' + file).path());
      QFile f(folder + u'/' + file);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    return folder;
  }
  QStringList Shown(const TVlxMenuItems& anItems) {
    QStringList shown;
    for (const TVlxMenuItem& item : anItems)
      shown << (item.IsSeparator ? QStringLiteral("-") + item.Caption
                                 : QStringLiteral("%1 %2").arg(item.Caption).arg(item.ImageIndex));
    return shown;
  }
  QTemporaryDir FRoot;
  std::shared_ptr<vlx::services::IVlxCliServiceFiles> FFiles;
};

TEST_F(ScriptsMenu, EachFolderThatExistsGivesItsGroupOfScripts) {
  const QString system = Folder(QStringLiteral("system"), {"a.pas", "readme.txt", "sub/deep.pas"});
  const QString user = Folder(QStringLiteral("user"), {"mine.pas"});
  const QString none = FRoot.filePath(QStringLiteral("none"));
  struct TCase {
    QString System, User;
    QStringList Expected;
  };
  const TCase cases[] = {
      {system, user, {"-System scripts", "a.pas 135", "-User scripts", "mine.pas 135"}},
      {none, user, {"-User scripts", "mine.pas 135"}},
      {system, none, {"-System scripts", "a.pas 135"}},
      {none, none, {}},
      {QString(), QString(), {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Shown(ScriptsMenuItems(*FFiles, c.System, c.User)), c.Expected);
  EXPECT_EQ(ScriptsMenuItems(*FFiles, system, none)[1].Value, system + QStringLiteral("/a.pas"));
}

TEST_F(ScriptsMenu, AClickRunsAScriptThatExistsAndRefusesOneThatIsGone) {
  const QString folder = Folder(QStringLiteral("user"), {"run.pas"});
  const TVlxMenuItems items = ScriptsMenuItems(*FFiles, QString(), folder);
  QStringList ran;
  EXPECT_TRUE(RunScriptMenuItem(items[1], [&ran](const QString& aPath) { ran << aPath; }));
  EXPECT_EQ(ran, QStringList{folder + QStringLiteral("/run.pas")});
  EXPECT_FALSE(RunScriptMenuItem(items[0], [&ran](const QString& aPath) { ran << aPath; })) << "a separator";
  QFile::remove(items[1].Value);
  EXPECT_FALSE(RunScriptMenuItem(items[1], [&ran](const QString& aPath) { ran << aPath; }));
  EXPECT_EQ(ran.size(), 1);
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("File \"%1\" doesn't exist").arg(items[1].Value)});
}

}  // namespace
