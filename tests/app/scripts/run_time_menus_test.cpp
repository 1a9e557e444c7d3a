// The run-time menus' models: the backstage's recent lists and version memo, the scripts menu over
// its two folders, the web server's recent places, and the library, highlighter and language menus
// over a project.
#include "app/menus/run_time_menus.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "app/import/spell_options.h"
#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "import/spelling/spell_checker.h"
#include "services/events.h"
#include "services/files.h"
#include "services/options/settings.h"
#include "services/syntax/syntax_highlighter.h"
#include "tests/import/import_fixture.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx::app;
using vlx::services::TVlxCliOptionsSettingsRecentList;
using vlx::test::TRecordingNotification;

// Names and paths count from 1, so a test can tell by the number which end of the list a menu
// cuts. Recent(12, "/p/%1.vlx") runs from "name 1" with /p/1.vlx to "name 12" with /p/12.vlx, and
// a count of 0 gives an empty list.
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
  // The counts sit around two limits: 5 entries fit everywhere, 6 is the first count that the web
  // server's list cuts to 5, and 12 goes over the backstage's limit of 10.
  for (const TCase& c : {TCase{0, 0, 0}, TCase{3, 3, 3}, TCase{5, 5, 5}, TCase{6, 6, 5}, TCase{12, 10, 5}}) {
    const TVlxCliOptionsSettingsRecentList list = Recent(c.Count, QStringLiteral("/p/%1.vlx"));
    EXPECT_EQ(RecentProjectItems(list).size(), c.Projects) << c.Count;
    EXPECT_EQ(RecentPlaceItems(list).size(), c.Projects) << c.Count;
    EXPECT_EQ(WebServerRecentItems(list).size(), c.WebServer) << c.Count;
  }
  const TVlxCliOptionsSettingsRecentList list = Recent(12, QStringLiteral("/p/%1.vlx"));
  const TVlxMenuItems projects = RecentProjectItems(list);
  EXPECT_EQ(projects.first(), (TVlxMenuItem{"name 1", "/p/1.vlx", "/p/1.vlx", 24, false}));
  // The cut keeps the head of the list, so of 12 entries the last one shown is the tenth.
  EXPECT_EQ(projects.last().Caption, QStringLiteral("name 10"));
  EXPECT_EQ(RecentPlaceItems(list).first().ImageIndex, 1);

  // Neither entry has a name, so the path has to serve as the caption. The paths differ in their
  // ending, and that decides the picture: the one that ends in a slash gets 195, the file gets 0.
  const TVlxMenuItems places =
      WebServerRecentItems({{QString(), QStringLiteral("/site/index.html")}, {QString(), QStringLiteral("/site/")}});
  EXPECT_EQ(places[0], (TVlxMenuItem{"/site/index.html", "/site/index.html", QString(), 0, false}));
  EXPECT_EQ(places[1], (TVlxMenuItem{"/site/", "/site/", QString(), 195, false}));
}

TEST(RunTimeMenus, VersionMemoNamesTheVersionAndTheSystem) {
  EXPECT_EQ(VersionMemo(QStringLiteral("6.0.1.2"), QStringLiteral("Debian GNU/Linux 12"), true, QStringLiteral("6.1.0"),
                        QStringLiteral("SP1")),
            QStringLiteral("Version: 6.0.1.2\nDebian GNU/Linux 12 (64 bit) Build 6.1.0 SP1"));
  // An empty last argument must not leave a space behind: the text ends right after "Build 7".
  EXPECT_EQ(VersionMemo(QStringLiteral("1.0.0.0"), QStringLiteral("X"), false, QStringLiteral("7"), QString()),
            QStringLiteral("Version: 1.0.0.0\nX (32 bit) Build 7"));
  // The call without arguments gives values that depend on the machine, so only the shape of its
  // two lines is checked.
  const QStringList lines = VersionMemo().split(u'\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Version: ")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral(" Build "))) << lines[1].toStdString();
  // The half is rounded down: 801 / 2 is 400.5 and gives 400.
  EXPECT_EQ(BackstageLeftWidth(801), 400);
}

class ScriptsMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorded messages are static and outlive a test, so leftovers from an earlier one would
    // break the exact comparison of the list.
    TRecordingNotification::Messages.clear();
    FFiles = vlx::data::TryService<vlx::services::IVlxCliServiceFiles>();
  }
  QString Folder(const QString& aName, const QStringList& aFiles) {
    const QString folder = FRoot.filePath(aName);
    QDir().mkpath(folder);
    for (const QString& file : aFiles) {
      // QFile doesn't create missing folders, so the parent of a name such as "sub/deep.pas" has
      // to exist before the open. For a plain name the parent is the folder made above and this
      // changes nothing.
      QDir().mkpath(QFileInfo(folder + u'/' + file).path());
      QFile f(folder + u'/' + file);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    return folder;
  }
  // Flattens a menu to strings so that one comparison covers captions, pictures and order: a
  // separator reads "-User scripts", a script reads "mine.pas 135".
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
  // The text file and the script in the subfolder are there to be left out: the expected lists
  // hold only the .pas file that lies directly in the folder.
  const QString system = Folder(QStringLiteral("system"), {"a.pas", "readme.txt", "sub/deep.pas"});
  const QString user = Folder(QStringLiteral("user"), {"mine.pas"});
  const QString none = FRoot.filePath(QStringLiteral("none"));
  struct TCase {
    QString System, User;
    QStringList Expected;
  };
  // A folder that doesn't exist must take its group caption with it, so that no separator stands
  // without scripts. Empty paths give the same result as missing folders.
  const TCase cases[] = {
      {system, user, {"-System scripts", "a.pas 135", "-User scripts", "mine.pas 135"}},
      {none, user, {"-User scripts", "mine.pas 135"}},
      {system, none, {"-System scripts", "a.pas 135"}},
      {none, none, {}},
      {QString(), QString(), {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Shown(ScriptsMenuItems(*FFiles, c.System, c.User)), c.Expected);
  // Index 0 is the group's separator, so the first script is at 1. Its Value is the full path,
  // although the caption shows only the file name.
  EXPECT_EQ(ScriptsMenuItems(*FFiles, system, none)[1].Value, system + QStringLiteral("/a.pas"));
}

TEST_F(ScriptsMenu, AClickRunsAScriptThatExistsAndRefusesOneThatIsGone) {
  const QString folder = Folder(QStringLiteral("user"), {"run.pas"});
  const TVlxMenuItems items = ScriptsMenuItems(*FFiles, QString(), folder);
  QStringList ran;
  // The function that runs the script is passed in, so the test records the path instead of
  // running anything.
  EXPECT_TRUE(RunScriptMenuItem(items[1], [&ran](const QString& aPath) { ran << aPath; }));
  EXPECT_EQ(ran, QStringList{folder + QStringLiteral("/run.pas")});
  EXPECT_FALSE(RunScriptMenuItem(items[0], [&ran](const QString& aPath) { ran << aPath; })) << "a separator";
  // The menu was built while the file was still there, so its item is now stale. The file
  // therefore has to be looked for at the click, not only when the menu is built.
  QFile::remove(items[1].Value);
  EXPECT_FALSE(RunScriptMenuItem(items[1], [&ran](const QString& aPath) { ran << aPath; }));
  EXPECT_EQ(ran.size(), 1);
  // Exactly one message is expected: the separator is refused silently, the missing file is named
  // to the user.
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("File \"%1\" doesn't exist").arg(items[1].Value)});
}

// Puts library items and spelling dictionaries into the session of TImportTest. The dictionaries
// are owned by the fixture and only lent to the session, which sets the order of the teardown.
class ItemMenus : public vlx::test::TImportTest {
 protected:
  // Returns the id of the new item, which is what a menu item carries as its Value. An empty text
  // leaves the content unset, as for the picture item.
  QString Item(int aKind, const QString& aCaption, const QString& aText = QString()) {
    vlx::data::TVlxLibraryItems& library = *Session().VlxLibraryItems;
    const QString id = library.CreateItem();
    library.SetItemKind(id, aKind);
    library.SetItemCaption(id, aCaption);
    if (!aText.isEmpty()) library.SetItemContentFromText(id, aText);
    return id;
  }
  // The session holds a plain pointer to the dictionaries, so that pointer is cleared before they
  // are destroyed. Both steps come before the base class's teardown, because they still use the
  // session or objects built on it.
  void TearDown() override {
    vlx::import::ImportPartOf(Session()).VlxDictionaries = nullptr;
    FDictionaries.reset();
    TImportTest::TearDown();
  }
  // English and German installed, none active; the session's.
  vlx::import::TVlxDictionaries& Dictionaries() {
    const QString folder = FDir.filePath(QStringLiteral("dictionaries/"));
    QDir().mkpath(folder);
    vlx::data::TryService<vlx::services::IVlxCliOptionsSettings>()->SetDictionariesUserPath(folder);
    // A dictionary is made of three files with one base name: the .info with locale and name, the
    // .aff with the encoding, and the .dic, whose first line is its word count.
    for (const auto& [base, locale] : {std::pair{"en", "1033"}, std::pair{"de", "1031"}}) {
      Write(QStringLiteral("dictionaries/%1.info").arg(QLatin1String(base)),
            QByteArray("[dictionary]\nlocale=") + locale + "\nname=" + base + "\n");
      Write(QStringLiteral("dictionaries/%1.aff").arg(QLatin1String(base)), "SET UTF-8\n");
      Write(QStringLiteral("dictionaries/%1.dic").arg(QLatin1String(base)), "1\nword\n");
    }
    FDictionaries = std::make_unique<vlx::import::TVlxDictionaries>(Session());
    FDictionaries->ReloadDictionaries();
    vlx::import::ImportPartOf(Session()).VlxDictionaries = FDictionaries.get();
    return *FDictionaries;
  }
  std::unique_ptr<vlx::import::TVlxDictionaries> FDictionaries;

  // Writes the flags into the text: "|" in front for the start of a group, "(off)" for a disabled
  // item and "(on)" for a checked one. A menu without items thus reads "|(no item in the library)
  // (off)".
  static QStringList Shown(const TVlxMenuItems& anItems) {
    QStringList shown;
    for (const TVlxMenuItem& item : anItems)
      shown << QStringLiteral("%1%2%3%4")
                   .arg(item.BeginGroup ? QStringLiteral("|") : QString(), item.Caption,
                        item.Disabled ? QStringLiteral(" (off)") : QString(),
                        item.Checked ? QStringLiteral(" (on)") : QString());
    return shown;
  }
};

TEST_F(ItemMenus, LibraryMenusListTheirKindsByCaptionAndInsertAtTheCaret) {
  Item(vlx::data::likVariable, QStringLiteral("version"), QStringLiteral("6.1"));
  // "zeta" is created before "Alpha", so the expected order can't come from the order of creation,
  // and the capital shows that captions are listed as written.
  Item(vlx::data::likSnippet, QStringLiteral("zeta"), QStringLiteral("Zeta text"));
  const QString alpha = Item(vlx::data::likSnippet, QStringLiteral("Alpha"), QStringLiteral("Alpha text"));
  Item(vlx::data::likPicture, QStringLiteral("logo"));
  // Takes the kinds from the program's own table of menus instead of repeating them here. A name
  // that isn't in the table gives an empty list.
  auto kinds = [](const char* aName) {
    for (const TVlxLibraryMenu& menu : LibraryInsertionMenus())
      if (QLatin1String(menu.Name) == QLatin1String(aName)) return menu.Kinds;
    return QList<int>{};
  };
  struct TCase {
    const char* Menu;
    QStringList Expected;
  };
  for (const TCase& c : {TCase{"barBtnInsertSnippet", {"|Alpha", "zeta"}},
                         TCase{"barBtnInsertPicture", {"|logo"}},
                         TCase{"barBtnInsertBarcode", {"|(no item in the library) (off)"}}})
    EXPECT_EQ(Shown(LibraryMenuItems(&Session(), kinds(c.Menu))), c.Expected) << c.Menu;
  // Variables with the system ones, ignoring case.
  const QStringList variables = Shown(LibraryMenuItems(&Session(), kinds("barBtnInsertVariable")));
  EXPECT_TRUE(variables.contains(QStringLiteral("version"))) << variables.join(u',').toStdString();
  EXPECT_TRUE(variables.contains(QStringLiteral("Year"))) << variables.join(u',').toStdString();
  // This order holds only when case is ignored: by character code "Y" comes before "v". The two
  // checks above come first because indexOf gives -1 for a missing entry, which would also count
  // as less.
  EXPECT_LT(variables.indexOf(QStringLiteral("version")), variables.indexOf(QStringLiteral("Year")));
  EXPECT_EQ(Shown(LibraryMenuItems(nullptr, kinds("barBtnInsertSnippet"))),
            QStringList{"|(no item in the library) (off)"});

  vlx::editing::TVlxEditor& editor = *vlx::editing::EditingPartOf(Session()).VlxEditor;
  vlx::editing::TCustomZediVeruEdit* e = editor.CreateTemporaryEditor();
  e->RVData().AddNL(QStringLiteral("before "), 0, 0);
  // Nothing may stay selected when the item goes in, hence the Deselect().
  e->SelectAll();
  e->Deselect();
  const TVlxMenuItems snippets = LibraryMenuItems(&Session(), kinds("barBtnInsertSnippet"));
  ASSERT_EQ(snippets[0].Value, alpha);
  EXPECT_TRUE(InsertLibraryMenuItem(&Session(), e, snippets[0]));
  // The model is searched for the item's id, not for its text: the insertion has to leave a
  // reference to the library item.
  const QString dump = vlx::model::ModelDumpText(*e->Style(), &e->RVData());
  EXPECT_TRUE(dump.contains(alpha)) << dump.toStdString();
  EXPECT_FALSE(InsertLibraryMenuItem(&Session(), nullptr, snippets[0]));
  EXPECT_FALSE(InsertLibraryMenuItem(&Session(), e, LibraryMenuItems(nullptr, {})[0])) << "the placeholder";
  editor.DestroyTemporaryEditor(e);
}

TEST_F(ItemMenus, HighlightersAndLanguagesListWhatIsInstalled) {
  auto highlighter = vlx::data::TryService<vlx::services::IVlxCliServiceSyntaxHighlighter>();
  // The expected values come from the service itself, so the test holds for whatever set of
  // highlighters it offers.
  const vlx::services::TVlxSyntaxHighlighterClassArray all = highlighter->GetAvailableHighlighters();
  const TVlxMenuItems items = HighlighterMenuItems(*highlighter);
  ASSERT_EQ(items.size(), all.size());
  ASSERT_FALSE(items.isEmpty());
  EXPECT_TRUE(items[0].BeginGroup);
  EXPECT_EQ(items[0].Caption, all[0].FriendlyName);
  EXPECT_EQ(items[0].Value, all[0].Name);
  EXPECT_FALSE(HighlightWithMenuItem(&Session(), nullptr, items[0]));

  // Two installed dictionaries by name; a click switches one on and off again.
  vlx::import::TVlxDictionaries& dictionaries = Dictionaries();
  // The list is a snapshot: Checked shows the state at the time it was built, so it is built again
  // after each toggle.
  TVlxMenuItems languages = LanguageMenuItems(dictionaries);
  ASSERT_EQ(languages.size(), 2);
  const QStringList off = Shown(languages);
  ToggleLanguageMenuItem(dictionaries, languages[1]);
  languages = LanguageMenuItems(dictionaries);
  EXPECT_TRUE(languages[1].Checked) << Shown(languages).join(u',').toStdString();
  EXPECT_FALSE(languages[0].Checked);
  ToggleLanguageMenuItem(dictionaries, languages[1]);
  EXPECT_EQ(Shown(LanguageMenuItems(dictionaries)), off);
  EXPECT_LT(off[0].compare(off[1], Qt::CaseInsensitive), 0) << "by name";
}

TEST_F(ItemMenus, SpellingOptionsApplyTheChosenStatesOnlyOnOkAndTheCaptionNamesTheActiveOnes) {
  vlx::import::TVlxDictionaries& dictionaries = Dictionaries();
  EXPECT_EQ(SpellLanguageCaption(dictionaries), QStringLiteral("No dictionaries enabled"));
  dictionaries.SpellChecker().AddWord(QStringLiteral("zebra"));
  dictionaries.SpellChecker().AddWord(QStringLiteral("Apfel"));
  int announced = 0;
  auto subscription = vlx::data::TryService<vlx::services::IVlxCliServiceEvents>()->OnActiveDictionariesChange().Subscribe(
      [&announced] { ++announced; });

  TVlxSpellOptions options(Session());
  ASSERT_EQ(options.Rows().size(), 2);
  // The words were added as "zebra", "Apfel" and are expected in alphabetical order.
  EXPECT_EQ(options.UserWords(), (QStringList{"Apfel", "zebra"}));
  for (int i = 0; i < 2; ++i) options.SetActive(i, true);
  options.Cancel();
  EXPECT_EQ(SpellLanguageCaption(dictionaries), QStringLiteral("No dictionaries enabled")) << "cancelled";
  // The cancelled round gives exactly one announcement, although two states were changed in it and
  // no dictionary is active afterwards.
  EXPECT_EQ(announced, 1);

  TVlxSpellOptions chosen(Session());
  for (int i = 0; i < 2; ++i) chosen.SetActive(i, true);
  chosen.Apply();
  // The expected caption is built from the rows, so it also fixes that the names follow the order
  // of the rows.
  const QStringList names{chosen.Rows()[0].Name, chosen.Rows()[1].Name};
  EXPECT_EQ(SpellLanguageCaption(dictionaries), names.join(QStringLiteral("; ")));
  EXPECT_GE(announced, 2);
  // A new object has to start from the states applied before: with both active, switching off row
  // 0 leaves only the name of row 1.
  TVlxSpellOptions again(Session());
  again.SetActive(0, false);
  again.Apply();
  EXPECT_EQ(SpellLanguageCaption(dictionaries), names[1]);
}

}  // namespace
