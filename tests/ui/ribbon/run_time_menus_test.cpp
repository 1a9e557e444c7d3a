// The run-time menus as a user opens them: the backstage's recent lists, its pages and version memo,
// the scripts menu over the settings' scripts folder, the web server's recent places, and the
// library, highlighter and language menus without a project.
#include "ui/ribbon/run_time_menus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "data/connection/service_access.h"
#include "services/options/settings.h"
#include "tests/support/run/run_services.h"
#include "ui/ribbon/ribbon.h"

namespace {

using namespace vlx;
using test::TRecordingNotification;

QStringList MenuTexts(QMenu* aMenu) {
  Q_EMIT aMenu->aboutToShow();
  QStringList texts;
  for (QAction* action : aMenu->actions()) texts << (action->isSeparator() ? u'-' + action->text() : action->text());
  return texts;
}

QAbstractButton* BackstageButton(ui::TVlxRibbon& aRibbon, const QString& aCaption) {
  for (QAbstractButton* button : aRibbon.findChildren<QAbstractButton*>())
    if (button->accessibleName() == aCaption &&
        button->parentWidget()->parentWidget()->objectName() == "barBackstageView")
      return button;
  return nullptr;
}

TEST(RunTimeMenus, TheBackstageTheScriptsAndTheWebServerPlacesFillAsTheyOpen) {
  TRecordingNotification::Messages.clear();
  const auto settings = data::TryService<services::IVlxCliOptionsSettings>();
  QTemporaryDir scripts;
  for (const char* name : {"first.pas", "second.pas", "notes.txt"}) {
    QFile file(scripts.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  settings->SetScriptsUserPath(scripts.path());
  settings->GetRecentProjects().clear();
  settings->GetRecentHttpServerPaths().clear();
  for (int i = 1; i <= 12; ++i) {
    settings->GetRecentProjects().append({QStringLiteral("Project %1").arg(i), QStringLiteral("/p/%1.vlx").arg(i)});
    settings->GetRecentHttpServerPaths().append({QString(), QStringLiteral("/site%1/").arg(i)});
  }

  app::TVlxActionList actions;
  for (const char* name : {"actnOpen", "actnOptions", "actnExit", "actnProjectOptions", "actnLaunchWebServer",
                           "actnTextSyntaxHighlightCustomize", "actnManageDictionaries"})
    actions.Add(QString::fromLatin1(name), QString::fromLatin1(name));
  QWidget host;
  ui::TVlxRibbon* ribbon = ui::BuildRibbon(host, actions);
  ui::InstallRunTimeMenus(*ribbon, nullptr, &host, nullptr);
  host.resize(1000, 500);
  host.show();

  // The backstage: its pages between the commands and "Options", "Recent projects" first.
  ribbon->SetBackstageOpen(true);
  ASSERT_NE(BackstageButton(*ribbon, QStringLiteral("Help")), nullptr);
  auto* recent = dynamic_cast<ui::TVlxBackstageRecentPage*>(ribbon->BackstagePage());
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ(recent->RecentProjects()->count(), 10);
  EXPECT_EQ(recent->RecentProjects()->item(0)->text(), QStringLiteral("Project 1\n/p/1.vlx"));
  EXPECT_EQ(recent->RecentProjects()->item(9)->text(), QStringLiteral("Project 10\n/p/10.vlx"));
  QApplication::processEvents();
  EXPECT_EQ(recent->RecentProjects()->parentWidget()->width(), recent->width() / 2);
  QTest::mouseClick(BackstageButton(*ribbon, QStringLiteral("Help")), Qt::LeftButton);
  auto* help = dynamic_cast<ui::TVlxBackstageHelpPage*>(ribbon->BackstagePage());
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->VersionMemo()->toPlainText().startsWith(QStringLiteral("Version: ")));
  EXPECT_EQ(help->VersionMemo()->document()->blockCount(), 2);
  EXPECT_FALSE(help->Support()->item(0)->flags() & Qt::ItemIsEnabled) << "no help file to open";
  // Opened again, it starts on its first page with the lists read anew.
  settings->GetRecentProjects().removeFirst();
  ribbon->SetBackstageOpen(false);
  ribbon->SetBackstageOpen(true);
  EXPECT_EQ(ribbon->BackstagePage(), recent);
  EXPECT_EQ(recent->RecentProjects()->item(0)->text(), QStringLiteral("Project 2\n/p/2.vlx"));
  ribbon->SetBackstageOpen(false);

  // The scripts menu lists the user's scripts after the system ones (when that folder exists).
  auto* scriptsMenu = ribbon->findChild<QMenu*>(QStringLiteral("mnuScripts"));
  ASSERT_NE(scriptsMenu, nullptr);
  const QStringList texts = MenuTexts(scriptsMenu);
  ASSERT_GE(texts.size(), 3);
  EXPECT_EQ(texts.mid(texts.size() - 3), (QStringList{"-User scripts", "first.pas", "second.pas"}));
  EXPECT_EQ(MenuTexts(scriptsMenu), texts) << "refilled, not added to";
  QFile::remove(scripts.filePath(QStringLiteral("second.pas")));
  scriptsMenu->actions().last()->trigger();
  EXPECT_EQ(
      TRecordingNotification::Messages,
      QStringList{QStringLiteral("File \"%1\" doesn't exist").arg(scripts.filePath(QStringLiteral("second.pas")))});
  ASSERT_NE(actions.Find(QStringLiteral("actnScriptEditor")), nullptr);
  EXPECT_EQ(actions.Find(QStringLiteral("actnScriptEditor"))->Caption(), QStringLiteral("Script Editor"));

  // The web server's places: the first five.
  auto* places = ribbon->findChild<QMenu*>(QStringLiteral("mnuHttpServerRecentPlaces"));
  ASSERT_NE(places, nullptr);
  EXPECT_EQ(MenuTexts(places), (QStringList{"-Recent places", "/site1/", "/site2/", "/site3/", "/site4/", "/site5/"}));

  // Without a project a library menu holds its disabled placeholder; the highlighter menu starts
  // with its customise command and the languages menu ends with the dictionaries' installation.
  auto* snippets = ribbon->findChild<QMenu*>(QStringLiteral("barBtnInsertSnippetMenu"));
  ASSERT_NE(snippets, nullptr);
  EXPECT_EQ(MenuTexts(snippets), QStringList{"(no item in the library)"});
  EXPECT_FALSE(snippets->actions()[0]->isEnabled());
  auto* highlighters = ribbon->findChild<QMenu*>(QStringLiteral("barBtnSyntaxHighlighterMenu"));
  ASSERT_NE(highlighters, nullptr);
  const QStringList languages = MenuTexts(highlighters);
  ASSERT_GT(languages.size(), 3);
  EXPECT_EQ(languages[0], QStringLiteral("actnTextSyntaxHighlightCustomize"));
  EXPECT_EQ(languages[1], QStringLiteral("-"));
  EXPECT_EQ(MenuTexts(highlighters), languages) << "refilled, not added to";
  auto* dictionaries = ribbon->findChild<QMenu*>(QStringLiteral("barBtnLanguagesMenu"));
  ASSERT_NE(dictionaries, nullptr);
  EXPECT_EQ(MenuTexts(dictionaries).last(), QStringLiteral("actnManageDictionaries"));
}

}  // namespace
