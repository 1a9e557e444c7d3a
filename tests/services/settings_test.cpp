/*
 * Checks the user's settings object against a real text file in a temporary folder. The fixture
 * points the shared store at a fresh file, a test may fill that file by hand, and constructing
 * TVlxCliOptionsSettings loads it. Destroying the object, or calling SaveToRegistry, writes the
 * values back, so several tests use an inner block to end one run before reading the text or
 * starting the next. Side effects such as template refreshes are counted through process-wide
 * hooks, which have to be cleared between tests.
 */
#include "services/options/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/settings/registry.h"
#include "services/options/global.h"
#include "services_env.h"
#include "shared/utils/vlx_charsets.h"
#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_paths.h"

namespace vlx::services {
namespace {

using settings::TRegistry;
using settings::TVlxSettingsStore;

// Prefix for the tests that go past the settings object and use TRegistry or KeyExists directly;
// subkeys are appended with a leading backslash.
const QString Root = QString::fromLatin1(VlxSettingsRootKey);

// Adds raw access to the settings text, so a test can prepare a file no run would write and
// compare the exact text a run leaves behind.
class SettingsTest : public testing::ServicesTest {
 protected:
  // The hooks outlive a test, while the lambdas put in them capture its local variables by
  // reference. Without this reset a later test could call into variables that are gone.
  void TearDown() override { VlxCliOptionsSettingsHooks() = {}; }
  // Replaces the whole file. A failed ASSERT leaves only this helper, not the calling test, which
  // then goes on with the old text.
  void WriteSettings(const QByteArray& aText) {
    QFile f(SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(aText);
  }
  // A file that can't be opened reads as empty text, so the checks for expected lines fail instead
  // of the test breaking off.
  QString SettingsText() {
    QFile f(SettingsFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The same store that the base fixture's SetUp pointed at this test's file, so keys checked here
  // are those the settings object uses.
  TVlxSettingsStore& Store() { return TVlxSettingsStore::User(); }
};

// The defaults are checked twice: through the getters while the object lives, and in the text its
// destructor writes.
TEST_F(SettingsTest, AFreshUserGetsTheDefaultsAndTheEndOfTheRunWritesThemAll) {
  {
    // The braces end this object's life before the text is read below; nothing else in the test
    // triggers the write.
    TVlxCliOptionsSettings s;
    EXPECT_TRUE(s.GetAutoHideScrollbars());
    EXPECT_TRUE(s.GetHideGenerationCustomization());
    EXPECT_EQ(s.GetHttpServerPortDefault(), 8080);
    EXPECT_TRUE(s.GetShowAgainHttpServerWarning());
    EXPECT_TRUE(s.GetShowBreadcrumb());
    EXPECT_FALSE(s.GetShowRss());
    EXPECT_FALSE(s.GetShowRuler());
    EXPECT_FALSE(s.GetShowSpecialChars());
    EXPECT_EQ(s.GetZoomLevel(), 100);
    EXPECT_EQ(s.GetBuildSplitterPos(), 0);
    EXPECT_FALSE(s.GetChmDecompilerUseSystem());
    EXPECT_EQ(s.GetCustomColors(), QString());
    EXPECT_TRUE(s.GetRecentProjects().isEmpty());
    EXPECT_EQ(s.GetResetStatus(), 0);
    EXPECT_EQ(s.GetDisplayUnit(), TVlxDisplayUnit::vduPixels);
    EXPECT_FALSE(QFile::exists(SettingsFile()));  // loading writes nothing
  }
  const QString text = SettingsText();
  // Switches and texts are stored in quotes, integers without them. Each line is matched with its
  // line break, so ZoomLevel=100 can't be satisfied by ZoomLevel=1000. The RecentProjects and
  // Shortcuts headers have to be there although a fresh user has nothing to list under them.
  for (const char* line : {"[Software\\Orvane Software\\Vellarix\\V6]",
                           "AutoHideScrollbars=\"1\"",
                           "CustomColors=\"\"",
                           "HideCustomization=\"1\"",
                           "HttpServerPort=8080",
                           "ShowHttpServerWarn=\"1\"",
                           "ShowBreadCrumb=\"1\"",
                           "ShowRSS=\"0\"",
                           "ShowRuler=\"0\"",
                           "ShowSpecialChars=\"0\"",
                           "VisibleFindPanels=\"\"",
                           "ZoomLevel=100",
                           "HtmlHelpWS=\"\"",
                           "KindleGen=\"\"",
                           "QtHelp=\"\"",
                           "UseSystemChmDecompiler=\"0\"",
                           "UserPathOutput=\"\"",
                           "UserPathDictionaries=\"\"",
                           "UserPathProjects=\"\"",
                           "UserPathScripts=\"\"",
                           "UserPathStyles=\"\"",
                           "UserPathSyntax=\"\"",
                           "UserPathTemplates=\"\"",
                           "[Software\\Orvane Software\\Vellarix\\V6\\Forms]",
                           "BuildSplitterPos=0",
                           "[Software\\Orvane Software\\Vellarix\\V6\\RecentProjects]",
                           "[Software\\Orvane Software\\Vellarix\\V6\\Shortcuts]"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(line) + u'\n')) << line;
}

// The end of a run writes again only the recent lists that changed: a list stored as it would be
// written stays as it is (the file is not written at all), and one stored in another order or
// under other names is written as 0, 1, ... in the order it was read, with nothing stale left.
TEST_F(SettingsTest, TheEndOfARunRewritesOnlyTheRecentListsThatChanged) {
  { TVlxCliOptionsSettings s; }
  // Ends in a line break, so the stored entries can be spliced in directly behind it.
  const QString header = QStringLiteral("[Software\\Orvane Software\\Vellarix\\V6\\RecentProjects]\n");
  // FStored is the section's body before the run, FSaved the body expected after it. In the second
  // case the file lists 1=/b.vlx before 0=/c.vlx; entries count in file order, so /b.vlx is saved
  // as 0 and /c.vlx as 1.
  const struct {
    const char* FStored;
    const char* FSaved;
  } cases[] = {
      {"0=\"/c.vlx\"\n1=\"/b.vlx\"\n", "0=\"/c.vlx\"\n1=\"/b.vlx\"\n"},
      {"1=\"/b.vlx\"\n0=\"/c.vlx\"\n", "0=\"/b.vlx\"\n1=\"/c.vlx\"\n"},
      {"0=\"/c.vlx\"\nx=\"/b.vlx\"\n", "0=\"/c.vlx\"\n1=\"/b.vlx\"\n"},
      {"0=\"/c.vlx\"\n1=\"/b.vlx\"\n2=\"/a.vlx\"\n", "0=\"/c.vlx\"\n1=\"/b.vlx\"\n2=\"/a.vlx\"\n"},
  };
  // Each round starts from the text the previous round saved and swaps only the body of this one
  // section.
  for (const auto& c : cases) {
    QString text = SettingsText();
    const qsizetype at = text.indexOf(header);
    ASSERT_GE(at, 0);
    // The next opening bracket marks the end of the section, so this relies on another section
    // following it and on no entry containing a bracket.
    const qsizetype end = text.indexOf(u'[', at + header.size());
    text = text.left(at + header.size()) + QString::fromLatin1(c.FStored) + text.mid(end);
    QFile::remove(SettingsFile());  // a new file, whatever its size and time
    WriteSettings(text.toUtf8());
    // Equal texts mean the run has nothing to change, and then the file's time must stay as it was
    // too.
    const bool asWritten = qstrcmp(c.FStored, c.FSaved) == 0;
    // A rewrite within the clock's resolution could leave the same time and go unnoticed; with the
    // file a minute old, any write shows.
    const QDateTime old = QFileInfo(SettingsFile()).lastModified().addSecs(-60);
    {
      // The time can be set only on an open file, and the block closes it again before the
      // settings object reads it.
      QFile f(SettingsFile());
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    { TVlxCliOptionsSettings s; }
    const QString saved = SettingsText();
    // The bracket right behind the expected body proves that no stale entry is left before the
    // next section.
    EXPECT_TRUE(saved.contains(header + QString::fromLatin1(c.FSaved) + u'[')) << c.FStored;
    // Works both ways: an unchanged list must keep the old time, a changed one must not.
    EXPECT_EQ(QFileInfo(SettingsFile()).lastModified() == old, asWritten) << c.FStored;
  }
}

// A value that is out of range, oddly quoted or unparsable costs only itself: it is clamped,
// accepted or replaced by its default, and the other values still load.
TEST_F(SettingsTest, StoredValuesAreReadLeniently) {
  WriteSettings(
      "[Software\\Orvane Software\\Vellarix\\V6]\n"
      "ZoomLevel=900\nShowRuler=1\nShowRSS=\"true\"\nAutoHideScrollbars=\"maybe\"\nHttpServerPort=\" 9090\"\n"
      "VisibleFindPanels=\"gridA|TreeB\"\nHtmlHelpWS=\"/opt/hhc\"\nShowBreadCrumb=0\n"
      "[Software\\Orvane Software\\Vellarix\\V6\\Forms]\nBuildSplitterPos=\"x\"\n");
  TVlxCliOptionsSettings s;
  // 900 is pulled down to the upper limit of 500, not replaced by the default of 100.
  EXPECT_EQ(s.GetZoomLevel(), 500);
  // Stored as a bare 1 although a run writes "1" in quotes; both forms count, and so does the word
  // true for the next value.
  EXPECT_TRUE(s.GetShowRuler());
  EXPECT_TRUE(s.GetShowRss());
  EXPECT_TRUE(s.GetAutoHideScrollbars());  // unparsable: the default
  EXPECT_FALSE(s.GetShowBreadcrumb());
  // The stored text is quoted and starts with a blank, yet it still reads as a number.
  EXPECT_EQ(s.GetHttpServerPortDefault(), 9090);
  EXPECT_EQ(s.GetBuildSplitterPos(), 0);
  // Panel names are compared without regard to case, but as whole items between the bars: "grid"
  // doesn't match the stored "gridA".
  EXPECT_TRUE(s.IsFindPanelVisible(QStringLiteral("GRIDA")));
  EXPECT_TRUE(s.IsFindPanelVisible(QStringLiteral("treeb")));
  EXPECT_FALSE(s.IsFindPanelVisible(QStringLiteral("grid")));
  // Hiding has to find the stored "gridA" under another spelling, or the panel would stay visible.
  s.SetFindPanelVisible(QStringLiteral("GridA"), false);
  s.SetFindPanelVisible(QStringLiteral("TreeB"), true);
  EXPECT_FALSE(s.IsFindPanelVisible(QStringLiteral("gridA")));

  // The file changes while the object is alive, so the reload has to pick up the new text and not
  // what the store read before.
  WriteSettings("[Software\\Orvane Software\\Vellarix\\V6]\nZoomLevel=5\n");
  s.LoadFromRegistry();
  // Lower limit on loading: 5 becomes 10. The setter below keeps the same bounds, turning 501 into
  // 500 and 9 into 10.
  EXPECT_EQ(s.GetZoomLevel(), 10);
  s.SetZoomLevel(501);
  EXPECT_EQ(s.GetZoomLevel(), 500);
  s.SetZoomLevel(9);
  EXPECT_EQ(s.GetZoomLevel(), 10);
}

// The quote after ZoomLevel= is never closed, which makes the file as a whole unreadable, unlike a
// single odd value.
TEST_F(SettingsTest, ADamagedSettingsFileGivesTheDefaultsAndIsKeptAside) {
  WriteSettings("[Software\\Orvane Software\\Vellarix\\V6]\nZoomLevel=\"300\nbroken\n");
  {
    TVlxCliOptionsSettings s;
    // Not even the 300 is salvaged from the damaged line.
    EXPECT_EQ(s.GetZoomLevel(), 100);
  }
  // The end of the run writes a new file under the usual name, so the user's old text survives
  // only in this copy.
  EXPECT_TRUE(QFile::exists(SettingsFile() + QStringLiteral(".bad")));
  EXPECT_TRUE(SettingsText().contains(QStringLiteral("ZoomLevel=100\n")));
}

TEST_F(SettingsTest, RecentListsKeepNineEntriesMostRecentFirst) {
  TVlxCliOptionsSettings s;
  QStringList registered;
  // Set after the object was built, so it records only the paths added below.
  VlxCliOptionsSettingsHooks().AddToRecentDocuments = [&](const QString& aPath) { registered << aPath; };
  // Ten projects go into a list of nine: project9 ends up in front, and project0, the oldest,
  // drops off the end.
  for (int i = 0; i < 10; ++i) s.AddRecentProject(QStringLiteral("/p/project%1.vlx").arg(i));
  ASSERT_EQ(s.GetRecentProjects().size(), 9);
  EXPECT_EQ(s.GetRecentProjects().front().path, QStringLiteral("/p/project9.vlx"));
  EXPECT_EQ(s.GetRecentProjects().front().name, QStringLiteral("project9.vlx"));
  EXPECT_EQ(s.GetRecentProjects().back().path, QStringLiteral("/p/project1.vlx"));
  // Adding a project leaves the separate list of folders alone.
  EXPECT_TRUE(s.GetRecentPlaces().isEmpty());

  // The same path moves to the top; the list keeps its length.
  s.AddRecentProject(QStringLiteral("  /p/x/../project4.vlx "));
  // Trimming the blanks and resolving x/.. turns the path into /p/project4.vlx, which is already
  // listed, so an entry moves and none drops out.
  EXPECT_EQ(s.GetRecentProjects().size(), 9);
  EXPECT_EQ(s.GetRecentProjects().front().path, QStringLiteral("/p/project4.vlx"));
  // Paths differ in letter case here: another file, another entry.
  s.AddRecentProject(QStringLiteral("/p/PROJECT4.vlx"));
  // The old entry now stands second, which shows that the upper-case path went in above it and did
  // not replace it.
  EXPECT_EQ(s.GetRecentProjects()[1].path, QStringLiteral("/p/project4.vlx"));
  // Only blanks: nothing is left after trimming, so the list keeps its front entry.
  s.AddRecentProject(QStringLiteral("   "));
  EXPECT_EQ(s.GetRecentProjects().front().path, QStringLiteral("/p/PROJECT4.vlx"));

  // Network paths are listed but not registered with the desktop.
  s.AddRecentProject(QStringLiteral("//server/share/p.vlx"));
  EXPECT_EQ(s.GetRecentProjects().front().path, QStringLiteral("//server/share/p.vlx"));
  EXPECT_FALSE(registered.contains(QStringLiteral("//server/share/p.vlx")));
  // project0 was handed to the desktop when it was added, although it has since dropped off this
  // list.
  EXPECT_TRUE(registered.contains(QStringLiteral("/p/project0.vlx")));

  // A relative path is taken against the current folder.
  s.AddRecentHttpServerPaths(QStringLiteral("site/"));
  // The trailing slash is kept here, so no file name follows the last slash and the entry's name
  // is empty.
  EXPECT_EQ(s.GetRecentHttpServerPaths().front().path, IncludeTrailingPathDelimiter(QDir::currentPath()) + "site/");
  EXPECT_EQ(s.GetRecentHttpServerPaths().front().name, QString());
}

TEST_F(SettingsTest, RecentPlacesRecordFoldersWithoutTrailingDelimiter) {
  TVlxCliOptionsSettings s;
  // The file really exists, so its folder can also be answered as the last open and save path
  // below.
  const QString file = Touch(QStringLiteral("docs/a.vlx"));
  // Given a file, the list records the folder it lies in.
  s.AddRecentPlace(file);
  EXPECT_EQ(s.GetRecentPlaces().front().path, FDir.path() + QStringLiteral("/docs"));
  EXPECT_EQ(s.GetRecentPlaces().front().name, QStringLiteral("docs"));
  EXPECT_EQ(s.GetLastProjectOpenSavePath(), FDir.path() + QStringLiteral("/docs"));
  s.AddRecentPlace(QStringLiteral("/"));
  // The root is the exception to the rule: without its delimiter nothing would be left.
  EXPECT_EQ(s.GetRecentPlaces().front().path, QStringLiteral("/"));
  // A folder that doesn't exist is still recorded, less its trailing slash; only the lookup below
  // cares whether it is there.
  s.AddRecentPlace(FDir.path() + QStringLiteral("/gone/"));
  EXPECT_EQ(s.GetRecentPlaces().front().path, FDir.path() + QStringLiteral("/gone"));
  // The first place no longer exists: the default projects folder.
  EXPECT_EQ(s.GetLastProjectOpenSavePath(), GetDocumentsFolder() + QStringLiteral("Vellarix/Projects/"));
}

// The list is saved with the most recent entry as 0 and must come back in that order, not turned
// round by adding the entries one after another.
TEST_F(SettingsTest, RecentListsSurviveARestartInTheirOrder) {
  {
    TVlxCliOptionsSettings s;
    for (const char* p : {"/a.vlx", "/b.vlx", "/c.vlx"}) s.AddRecentProject(QString::fromLatin1(p));
  }
  const QString text = SettingsText();
  EXPECT_TRUE(text.contains(QStringLiteral("RecentProjects]\n0=\"/c.vlx\"\n1=\"/b.vlx\"\n2=\"/a.vlx\"\n")));
  QStringList registered;
  // Has to be set before the next object is built, because loading already calls it.
  VlxCliOptionsSettingsHooks().AddToRecentDocuments = [&](const QString& aPath) { registered << aPath; };
  TVlxCliOptionsSettings s;
  ASSERT_EQ(s.GetRecentProjects().size(), 3);
  EXPECT_EQ(s.GetRecentProjects()[0].path, QStringLiteral("/c.vlx"));
  EXPECT_EQ(s.GetRecentProjects()[2].path, QStringLiteral("/a.vlx"));
  EXPECT_EQ(registered.size(), 3);  // loading passes them through the desktop's list again
  // A shorter list leaves no stale entries behind.
  s.ResetRecentHistory();
  // One entry replaces three, so the names 1 and 2 have to disappear from the stored section.
  s.AddRecentProject(QStringLiteral("/only.vlx"));
  s.SaveToRegistry();
  // Reads the section directly, since the settings object would show only its own list and not
  // leftovers in the store.
  TRegistry reg(Store());
  ASSERT_TRUE(reg.OpenKeyReadOnly(Root + QStringLiteral("\\RecentProjects")));
  EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("0")});
}

// Follows shortcuts from default to override, through the file and back. The ids are matched with
// their letter case: "help" has no default and gives 0.
TEST_F(SettingsTest, ShortcutsFallBackToTheirDefaults) {
  TVlxCliOptionsSettings s;
  EXPECT_EQ(s.GetDefaultShortCutFor(QStringLiteral("Help")), 0x0070);
  EXPECT_EQ(s.GetDefaultShortCutFor(QStringLiteral("help")), 0);
  EXPECT_EQ(s.GetShortCutFor(QStringLiteral("FocusPanelToc")).ShortCutText(), QStringLiteral("Ctrl+F2"));
  EXPECT_EQ(s.GetShortCutFor(QStringLiteral("StylePromotePara")).ShortCutText(), QStringLiteral("Shift+Alt+Left"));
  EXPECT_EQ(s.GetShortCutFor(QStringLiteral("ZoomPlus")).ShortCutText(), QStringLiteral("Ctrl+Num +"));
  EXPECT_TRUE(s.IsShortCutFor(QStringLiteral("Help"), 0x70, 0));
  // The modifiers must match exactly. An extra Shift is refused, and further down even ssLeft next
  // to the right keys.
  EXPECT_FALSE(s.IsShortCutFor(QStringLiteral("Help"), 0x70, ssShift));
  EXPECT_TRUE(s.IsShortCutFor(QStringLiteral("StyleNormal"), 'N', ssCtrl | ssShift));
  EXPECT_FALSE(s.IsShortCutFor(QStringLiteral("StyleNormal"), 'N', ssCtrl | ssShift | ssLeft));
  // An id that is neither a default nor stored: only "no key, no modifier".
  EXPECT_TRUE(s.IsShortCutFor(QStringLiteral("Nothing"), 0, 0));
  EXPECT_FALSE(s.IsShortCutFor(QStringLiteral("Nothing"), 0x70, 0));

  // Zero takes the key away for as long as this object lives.
  s.SetShortCutFor(QStringLiteral("Help"), 0);
  EXPECT_FALSE(s.IsShortCutFor(QStringLiteral("Help"), 0x70, 0));
  s.SetShortCutFor(QStringLiteral("ZoomReset"), scCtrl | scAlt | 'R');
  s.SaveToRegistry();
  // A removed shortcut is stored as empty text, and loading takes empty text as "use the default",
  // so the removal doesn't last into the next run.
  EXPECT_TRUE(SettingsText().contains(QStringLiteral("Shortcuts]\nHelp=\"\"\nZoomReset=\"Ctrl+Alt+R\"\n")));
  // Reads what the explicit save wrote while the first object is still alive.
  TVlxCliOptionsSettings next;
  EXPECT_TRUE(next.IsShortCutFor(QStringLiteral("Help"), 0x70, 0));  // back at its default
  EXPECT_TRUE(next.IsShortCutFor(QStringLiteral("ZoomReset"), 'R', ssCtrl | ssAlt));
  next.ResetKeyboardShortcuts();
  // ZoomReset returns to its built-in key, not to the Ctrl+Alt+R that is still in the file.
  EXPECT_TRUE(next.IsShortCutFor(QStringLiteral("ZoomReset"), 0x60, ssCtrl));
}

TEST_F(SettingsTest, ShortcutTextsRoundTrip) {
  // The low byte of a code is the key and the high bits are modifiers: 0x2000 Shift, 0x4000 Ctrl,
  // 0x8000 Alt. So 0x604E is 0x4000 + 0x2000 + 0x4E, Ctrl+Shift+N.
  for (std::uint16_t code : {0x0070, 0x4071, 0x604E, 0xA025, 0xA027, 0xC031, 0x406B, 0x406D, 0x4060, 0x2008, 0x0087,
                             0xE041, 0x00BA, 0x00DC, 0x0069})
    EXPECT_EQ(TextToShortCut(ShortCutToText(code)), code) << ShortCutToText(code).toStdString();
  // Parsing ignores letter case and, as the next line shows, the order of the modifiers.
  EXPECT_EQ(TextToShortCut(QStringLiteral("ctrl+shift+n")), 0x604E);
  EXPECT_EQ(TextToShortCut(QStringLiteral("Alt+Ctrl+1")), 0xC031);
  // Modifiers without a key, or with an unknown key name, give 0 and not a code with only modifier
  // bits.
  EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+")), 0);
  EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+Banana")), 0);
  EXPECT_EQ(ShortCutToText(0x4007), QString());  // no name for that key
  TVlxShortCut shortcut;
  shortcut.SetShortCutText(QStringLiteral("Ctrl+F5"));
  EXPECT_EQ(shortcut.ShortCutValue(), 0x4074);
  shortcut.SetShortCutText(QStringLiteral("ctrl+f5"));  // another text, the same code
  EXPECT_EQ(shortcut.ShortCutText(), QStringLiteral("ctrl+f5"));
  // Building the text anew from the code would turn it into "Ctrl+F5"; the user's own spelling has
  // to stay.
  shortcut.SetShortCutValue(0x4074);  // an equal code changes nothing
  EXPECT_EQ(shortcut.ShortCutText(), QStringLiteral("ctrl+f5"));
  std::uint16_t key = 0;
  TShiftState shift = 0;
  // Splits 0x4074 into the key 0x74 and the modifier set that holds only Ctrl.
  shortcut.ShortCutToKey(key, shift);
  EXPECT_EQ(key, 0x74);
  EXPECT_EQ(shift, ssCtrl);
}

// A form without a window: the sizes are plain fields, with minimums of 300 by 200 for the loading
// rules.
struct TFakeForm : IVlxSizableForm {
  QString FormName() const override { return QStringLiteral("winGenerator"); }
  int FormWidth() const override { return Width; }
  int FormHeight() const override { return Height; }
  int FormMinWidth() const override { return 300; }
  int FormMinHeight() const override { return 200; }
  void SetFormWidth(int aValue) override { Width = aValue; }
  void SetFormHeight(int aValue) override { Height = aValue; }
  // The starting size, 640 by 480, shows whether a load changed the form or left it alone.
  int Width = 640;
  int Height = 480;
};

TEST_F(SettingsTest, FormSizesAndTheResetOfFormsDocksAndToolbars) {
  TVlxCliOptionsSettings s;
  // The container fills the field; here the test does.
  di::TContainer container;
  // A singleton, so the object resolved further down to set the reset flag is the one the settings
  // object was given.
  container.RegisterType<TVlxCliOptionsGlobal, IVlxCliOptionsGlobal>(di::TLifetime::Singleton);
  container.Build();
  di::TInjector injector(container);
  s.Inject(injector);

  TFakeForm form;
  form.Width = 900;
  form.Height = 150;
  s.FormSizeSave(&form);
  // A null form has to be accepted quietly.
  s.FormSizeSave(nullptr);
  TFakeForm loaded;
  s.FormSizeLoad(&loaded);
  // Width and height are judged separately: 900 is above the minimum of 300 and is taken, while
  // the height keeps its 480.
  EXPECT_EQ(loaded.Width, 900);
  EXPECT_EQ(loaded.Height, 480);  // 150 is not above the minimum height
  // With a reset pending, the stored width of 900 must not reach the form any more.
  container.Resolve<IVlxCliOptionsGlobal>()->SetResetSettings(true);
  TFakeForm ignored;
  s.FormSizeLoad(&ignored);
  EXPECT_EQ(ignored.Width, 640);

  {
    // Docking and Bars get contents here, so their removal has something to remove. Ribbon lies
    // one level deeper, which means Bars has to go with its subkeys.
    TRegistry reg(Store());
    reg.OpenKey(Root + QStringLiteral("\\Docking"), true);
    reg.WriteInteger(QStringLiteral("Layout"), 1);
    reg.OpenKey(Root + QStringLiteral("\\Bars\\Ribbon"), true);
    reg.WriteString(QStringLiteral("Caption"), QStringLiteral("x"));
  }
  // Any value but 0 will do, so that the return to the default is visible.
  s.SetBuildSplitterPos(120);
  s.ResetFormsDocksToolbars();
  EXPECT_EQ(s.GetBuildSplitterPos(), 0);
  EXPECT_EQ(s.GetResetStatus(), rsFormsDocksToolbars);
  for (const char* key : {"\\Forms", "\\Docking", "\\Bars"})
    EXPECT_FALSE(Store().KeyExists(Root + QString::fromLatin1(key)));
  s.FormSizeSave(&form);  // after the reset nothing is written
  EXPECT_FALSE(Store().KeyExists(Root + QStringLiteral("\\Forms")));

  // Changes one value in each of several groups, giving the full reset something to undo.
  s.SetShowRuler(true);
  s.SetKindleGenUserPath(QStringLiteral("/k"));
  s.SetTemplatesUserPath(QStringLiteral("/t"));
  s.AddRecentPlace(QStringLiteral("/x"));
  s.ResetAll();
  // The status is a set of flags, one for each group that was reset.
  EXPECT_EQ(s.GetResetStatus(), rsRecentHistory | rsGeneralSettings | rsFormsDocksToolbars | rsCompilers |
                                    rsCustomPaths | rsKeyboardShortcuts);
  EXPECT_FALSE(s.GetShowRuler());
  EXPECT_EQ(s.GetKindleGenUserPath(), QString());
  // Resetting a folder brings back the default below the documents folder, not an empty path.
  EXPECT_EQ(s.GetTemplatesUserPath(), GetDocumentsFolder() + QStringLiteral("Vellarix/Templates/"));
  EXPECT_TRUE(s.GetRecentPlaces().isEmpty());
}

TEST_F(SettingsTest, FoldersAndTheCompilerLookup) {
  TVlxCliOptionsSettings s;
  const QString program = GetProgramFolder();
  EXPECT_EQ(s.GetBaseSystemPath(), program);
  EXPECT_EQ(s.GetTemplatesSystemPath(), program + QStringLiteral("Templates/"));
  EXPECT_EQ(s.GetVendorsSystemPath(), program + QStringLiteral("Vendors/"));
  const QString docs = GetDocumentsFolder() + QStringLiteral("Vellarix/");
  EXPECT_EQ(s.GetScriptsUserPath(), docs + QStringLiteral("Scripts/"));
  EXPECT_EQ(s.GetOutputUserPath(), docs + QStringLiteral("Output/"));
  // Folder setters add the missing trailing slash, and a relative path is completed from the
  // current folder.
  s.SetScriptsUserPath(QStringLiteral("/my/scripts"));
  EXPECT_EQ(s.GetScriptsUserPath(), QStringLiteral("/my/scripts/"));
  s.SetStylesUserPath(QStringLiteral("rel"));
  EXPECT_EQ(s.GetStylesUserPath(), IncludeTrailingPathDelimiter(QDir::currentPath()) + QStringLiteral("rel/"));

  int refreshes = 0, reloads = 0;
  VlxCliOptionsSettingsHooks().UpdateTemplateList = [&]() { ++refreshes; };
  VlxCliOptionsSettingsHooks().ReloadDictionaries = [&]() { ++reloads; };
  // Clearing the path counts as a change although the default folder was in effect already; naming
  // that same folder outright afterwards does not.
  s.SetTemplatesUserPath(QString());
  EXPECT_EQ(refreshes, 1);
  s.SetTemplatesUserPath(docs + QStringLiteral("Templates/"));  // the same, now stored explicitly
  EXPECT_EQ(refreshes, 1);
  s.SetDictionariesUserPath(QStringLiteral("/d"));
  // The second call with the same folder must not reload the dictionaries again.
  s.SetDictionariesUserPath(QStringLiteral("/d"));
  EXPECT_EQ(reloads, 1);

  // The user's compiler when it exists, else chmcmd from PATH.
  const QString bin = FDir.path() + QStringLiteral("/bin");
  const QString chmcmd = Touch(QStringLiteral("bin/chmcmd"));
  // Touch leaves an ordinary file; the execute bit makes it look like an installed program.
  QFile::setPermissions(chmcmd, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray oldPath = qgetenv("PATH");
  // PATH holds only this folder, so a chmcmd installed on the machine can't influence the result.
  qputenv("PATH", bin.toUtf8());
  s.SetChmCompilerUserPath(QStringLiteral("/gone/hhc"));
  EXPECT_EQ(s.GetChmCompilerUserPath(), chmcmd);
  const QString mine = Touch(QStringLiteral("hhc"));
  s.SetChmCompilerUserPath(mine);
  // This file has no execute bit, so for the user's own choice it is enough that the file exists.
  EXPECT_EQ(s.GetChmCompilerUserPath(), mine);
  qputenv("PATH", FDir.path().toUtf8() + "/none");
  s.SetChmCompilerUserPath(QStringLiteral("/gone/hhc"));
  // With neither program found, the answer is the stored path as it is, not an empty text.
  EXPECT_EQ(s.GetChmCompilerUserPath(), QStringLiteral("/gone/hhc"));
  // A relative or empty PATH entry never finds the program of the current folder.
  const QString oldFolder = QDir::currentPath();
  // chmcmd lies in the folder made current here, so the entry "." and the empty one between the
  // colons would both reach it if they were followed.
  QDir::setCurrent(bin);
  qputenv("PATH", ".::bin");
  EXPECT_EQ(s.GetChmCompilerUserPath(), QStringLiteral("/gone/hhc"));
  // The current folder and PATH belong to the whole process, and later tests read them. The checks
  // above are EXPECTs, so a failure among them still gets here.
  QDir::setCurrent(oldFolder);
  qputenv("PATH", oldPath);
}

// This flag doesn't wait for the end of the run: the text is checked while the object is alive and
// without a call to SaveToRegistry.
TEST_F(SettingsTest, LanguageChangedIsReadAndWrittenAtOnce) {
  TVlxCliOptionsSettings s;
  EXPECT_FALSE(s.GetLanguageChangedSinceLastRun());
  s.SetLanguageChangedSinceLastRun(true);
  EXPECT_TRUE(SettingsText().contains(QStringLiteral("LangChanged=\"1\"")));
  TVlxCliOptionsSettings other;
  EXPECT_TRUE(other.GetLanguageChangedSinceLastRun());
}

}  // namespace
}  // namespace vlx::services
