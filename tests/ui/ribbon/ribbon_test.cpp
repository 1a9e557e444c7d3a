// The ribbon as a user meets it on the offscreen platform: clicks and keys in; captions,
// accessible names, visible tabs and what ran out. The saved quick-access bar is read back from the
// settings file.
#include "ui/ribbon/ribbon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "platform/settings/settings_store.h"

namespace {

using vlx::app::TVlxAction;
using vlx::app::TVlxActionIdleUpdater;
using vlx::app::TVlxActionList;
using vlx::app::TVlxBarItemLink;
using vlx::ui::TVlxActionButton;
using vlx::ui::TVlxRibbon;

// The fixture puts a ribbon over a small action list and drives it the way a user would. Each
// action's handler appends the action's name to FRan, so a test proves what ran, and how often, by
// comparing that list. Save alone has a rule, which reads FModified; the rule is evaluated when
// the updater's Idle() is called, so a test changes the flag and then calls Idle() before it
// expects a change. Buttons are looked up by accessible name, under the ribbon or under a narrower
// parent.
class Ribbon : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the window's actions would be: some always enabled, Save while a project is modified.
    for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"actnNewProject", "New project"},
             {"actnOpen", "Open project"},
             {"actnSave", "Save"},
             {"actnSaveAs", "Save as"},
             {"actnExit", "Exit"}}) {
      TVlxAction& action = FActions.Add(name, caption);
      // Each handler keeps its own QString copy of the name, since the loop's variables are gone
      // by the time a click runs it.
      action.SetHandler([this, n = QString::fromLatin1(name)] { FRan.append(n); });
    }
    // The rule reads the fixture's flag each time it runs, so setting FModified is enough for the
    // next Idle() to see it.
    FActions.Find("actnSave")->SetRule([this] { return FModified; });
    FActions.Find("actnNewProject")->SetShortCut(vlx::services::scCtrl | 'N');
    FHost = std::make_unique<QWidget>();
    // The actions are added before this call because the ribbon leaves out the designed buttons
    // whose actions do not exist.
    FRibbon = vlx::ui::BuildRibbon(*FHost, FActions);
    FUpdater.Attach(FActions);
    // This first pass runs Save's rule with FModified false, so every test starts with Save
    // disabled.
    FUpdater.Idle();
    FHost->resize(900, 160);
    FHost->show();
  }
  // The button with this accessible name below aParent (the ribbon by default), visible or not.
  QToolButton* Button(const QString& anAccessibleName, QWidget* aParent = nullptr) const {
    // The accessible name is compared because the text may hold an "&" for the mnemonic. The first
    // match wins, so a caption that occurs in several places, such as Save in the Project group
    // and in the quick-access bar, needs a parent to tell them apart.
    for (auto* button : (aParent ? aParent : FRibbon)->findChildren<QToolButton*>())
      if (button->accessibleName() == anAccessibleName) return button;
    return nullptr;
  }
  QStringList ProjectGroupCaptions() const {
    QStringList captions;
    for (TVlxActionButton* button : FRibbon->FindGroup("barGroupProject")->Buttons())
      captions.append(button->accessibleName());
    return captions;
  }

  TVlxActionList FActions;
  TVlxActionIdleUpdater FUpdater;
  // Members are destroyed in reverse order, so the host declared here goes before the updater and
  // the actions above it.
  std::unique_ptr<QWidget> FHost;
  TVlxRibbon* FRibbon = nullptr;
  bool FModified = false;
  QStringList FRan;
};

TEST_F(Ribbon, ButtonsShowTheirActionsAndRunThemWhenEnabled) {
  // Five actions exist but four captions are expected, because Exit belongs to the backstage and
  // not to this group.
  EXPECT_EQ(ProjectGroupCaptions(), QStringList({"New project", "Open project", "Save", "Save as"}))
      << "the designed order, actions that do not exist left out";
  QToolButton* save = Button("Save", FRibbon->FindGroup("barGroupProject"));
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->isEnabled());
  // A click on a disabled button must not reach the handler, so FRan stays empty.
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_TRUE(FRan.isEmpty());
  FModified = true;
  EXPECT_FALSE(save->isEnabled()) << "rules run only when idle";
  FUpdater.Idle();
  EXPECT_TRUE(save->isEnabled());
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(FRan, QStringList({"actnSave"}));
  // The tooltip joins the caption and the shortcut: scCtrl | 'N' is shown as "(Ctrl+N)".
  EXPECT_EQ(Button("New project")->toolTip(), "New project (Ctrl+N)");
  // A new caption reaches the button without an Idle(). The "&" stays in the text but is dropped
  // from the accessible name, which is why the button is found as "Save copy as".
  FActions.Find("actnSaveAs")->SetCaption("Save &copy as");
  EXPECT_EQ(Button("Save copy as")->text(), "Save &copy as");
  // The button is hidden, not removed: the lookup still finds it, and only its visibility changes.
  FActions.Find("actnOpen")->SetVisible(false);
  EXPECT_FALSE(Button("Open project", FRibbon->FindGroup("barGroupProject"))->isVisible());
}

TEST_F(Ribbon, ContextualTabsShowOnlyWhileTheirContextIs) {
  const QStringList designed{"Home", "Write", "Insert", "Tools"};
  EXPECT_EQ(FRibbon->VisibleTabs(), designed);
  EXPECT_EQ(FRibbon->CurrentTab(), "Home");
  FRibbon->SetContextVisible("Picture Tools", true);
  EXPECT_EQ(FRibbon->VisibleTabs(), designed + QStringList{"Format"});
  // Both contexts are visible for a moment, so hiding the first must take away Format alone and
  // leave Layout.
  FRibbon->SetContextVisible("Table Tools", true);
  FRibbon->SetContextVisible("Picture Tools", false);
  EXPECT_EQ(FRibbon->VisibleTabs(), designed + QStringList{"Layout"});
  // Format went with its context above, so this call has to leave the current tab as it was.
  FRibbon->SetCurrentTab("Format");
  EXPECT_EQ(FRibbon->CurrentTab(), "Home") << "a hidden tab cannot be chosen";
}

TEST_F(Ribbon, TheFileBackstageRunsItsCommandAndCloses) {
  // The backstage exists from the start as a hidden child, so it can be found before it is first
  // opened.
  QWidget* backstage = FRibbon->findChild<QWidget*>("barBackstageView");
  ASSERT_NE(backstage, nullptr);
  EXPECT_FALSE(backstage->isVisible());
  QTest::mouseClick(Button("File"), Qt::LeftButton);
  QCoreApplication::processEvents();  // the backstage's buttons are laid out
  EXPECT_TRUE(backstage->isVisible());
  QToolButton* exit = Button("Exit", backstage);
  ASSERT_NE(exit, nullptr);
  QTest::mouseClick(exit, Qt::LeftButton);
  EXPECT_EQ(FRan, QStringList({"actnExit"}));
  EXPECT_FALSE(backstage->isVisible());
  EXPECT_FALSE(FRibbon->IsBackstageOpen());
}

TEST_F(Ribbon, KeepsItsTabsHeightWhateverPageWasShown) {
  // The height is measured before the backstage has ever been opened and serves as the reference
  // for the last check.
  const int tabsHeight = FRibbon->sizeHint().height();
  QTest::mouseClick(Button("File"), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_GT(FRibbon->sizeHint().height(), tabsHeight) << "the open backstage shows all its commands";
  FRibbon->SetBackstageOpen(false);
  // Going to another tab and back makes the final height cover page changes as well as the closed
  // backstage.
  FRibbon->SetCurrentTab("Write");
  FRibbon->SetCurrentTab("Home");
  QCoreApplication::processEvents();
  EXPECT_EQ(FRibbon->sizeHint().height(), tabsHeight) << "the closed backstage takes no room";
}

TEST_F(Ribbon, GroupsWithoutRoomCollapseFromTheRightIntoAMenuThatRunsTheirButtons) {
  // A second group on the Home tab, wider than the narrowest ribbon.
  QStringList captions;
  // The captions are collected in the order of adding, so that the collapsed group's menu can be
  // compared with them item by item.
  for (int i = 1; i <= 6; ++i) {
    const QString name = QStringLiteral("actnWide%1").arg(i);
    captions.append(QStringLiteral("A rather long command %1").arg(i));
    TVlxAction& action = FActions.Add(name, captions.back());
    action.SetHandler([this, name] { FRan.append(name); });
    ASSERT_TRUE(FRibbon->AddButton("barGroupToc", name));
  }
  // One disabled action in the middle shows that the menu carries over the enabled state.
  FActions.Find("actnWide2")->SetEnabled(false);
  vlx::ui::TVlxRibbonGroup* project = FRibbon->FindGroup("barGroupProject");
  vlx::ui::TVlxRibbonGroup* wide = FRibbon->FindGroup("barGroupToc");
  // 3000 pixels give both groups room. The layout follows when events are processed, so the states
  // are read after that.
  FRibbon->resize(3000, FRibbon->height());
  QCoreApplication::processEvents();
  EXPECT_FALSE(project->IsCollapsed());
  EXPECT_FALSE(wide->IsCollapsed());
  // This width holds the Project group in full and the second group only as its collapsed button,
  // with 30 pixels to spare. One group has to give way, and the checks below tell which.
  FRibbon->resize(project->ExpandedWidth() + wide->CollapsedWidth() + 30, FRibbon->height());
  QCoreApplication::processEvents();
  EXPECT_FALSE(project->IsCollapsed()) << "the rightmost group goes first";
  ASSERT_TRUE(wide->IsCollapsed());
  QToolButton* collapsed = nullptr;
  // Only direct children are searched, and the button must be visible and bear the group's
  // caption, which singles out the one that stands for the collapsed group.
  for (auto* button : wide->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (button->isVisible() && button->accessibleName() == wide->Caption()) collapsed = button;
  ASSERT_NE(collapsed, nullptr);
  QMenu* menu = collapsed->menu();
  ASSERT_NE(menu, nullptr);
  // The menu is filled when it is about to show. Emitting the signal fills it without opening a
  // popup.
  Q_EMIT menu->aboutToShow();
  QStringList items;
  for (QAction* item : menu->actions()) items.append(item->text());
  EXPECT_EQ(items, captions);
  // The items count from 0, so index 1 is the disabled actnWide2 and index 2, triggered next, is
  // actnWide3.
  EXPECT_FALSE(menu->actions()[1]->isEnabled());
  menu->actions()[2]->trigger();
  EXPECT_EQ(FRan, QStringList({"actnWide3"}));
  FRibbon->resize(3000, FRibbon->height());
  QCoreApplication::processEvents();
  EXPECT_FALSE(project->IsCollapsed());
  EXPECT_FALSE(wide->IsCollapsed()) << "room again: the buttons are back";
}

TEST_F(Ribbon, ACollapsedGroupWithControlsOfItsOwnShowsThemUnderItsButton) {
  vlx::ui::TVlxRibbonGroup* project = FRibbon->FindGroup("barGroupProject");
  vlx::ui::TVlxRibbonGroup* fields = FRibbon->FindGroup("barGroupTopicProperties");
  ASSERT_NE(fields, nullptr);
  auto* box = new QLineEdit;
  // The minimum width of 1500 makes the group too wide for the narrowed ribbon below, so it must
  // collapse.
  box->setMinimumWidth(1500);
  fields->AddWidget(box);
  FRibbon->resize(3000, FRibbon->height());
  QCoreApplication::processEvents();
  EXPECT_TRUE(box->isVisible());
  FRibbon->resize(project->ExpandedWidth() + fields->CollapsedWidth() + 30, FRibbon->height());
  QCoreApplication::processEvents();
  ASSERT_TRUE(fields->IsCollapsed());
  EXPECT_FALSE(box->isVisible());
  QToolButton* collapsed = nullptr;
  for (auto* button : fields->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (button->isVisible() && button->accessibleName() == fields->Caption()) collapsed = button;
  ASSERT_NE(collapsed, nullptr);
  // A group of plain buttons gets a menu, but a group with its own control has none: a click shows
  // the row itself.
  EXPECT_EQ(collapsed->menu(), nullptr);
  QTest::mouseClick(collapsed, Qt::LeftButton);
  EXPECT_TRUE(box->isVisible()) << "the row in a popup under the button";
  // window() returns the top-level widget, so a different result means that the box now sits in a
  // window of its own.
  EXPECT_TRUE(box->window() != FRibbon->window());
  // The popup is closed before the ribbon widens, and the row is then expected back in the group.
  box->window()->close();
  FRibbon->resize(3000, FRibbon->height());
  QCoreApplication::processEvents();
  EXPECT_FALSE(fields->IsCollapsed());
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->window(), FRibbon->window()) << "back in its group";
}

TEST_F(Ribbon, QuickAccessBarRoundTripThroughTheSettings) {
  QTemporaryDir dir;
  const QString file = dir.filePath("settings.ini");
  const QString bars = "Software\\Orvane Software\\Vellarix\\V6\\Bars";
  EXPECT_EQ(FRibbon->QuickAccessLinks(), std::vector<TVlxBarItemLink>({{"actnSave", true}}))
      << "the designed Save, Undo, Redo; undo and redo do not exist yet";
  FRibbon->AddToQuickAccess("actnOpen");
  FRibbon->AddToQuickAccess("actnOpen");
  // The call replaces the whole bar, the designed Save included. The flag is the link's
  // visibility, so Exit is on the bar but hidden.
  FRibbon->SetQuickAccessLinks({{"actnOpen", true}, {"actnExit", false}, {"actnNewProject", true}});
  const std::vector<TVlxBarItemLink> three{{"actnOpen", true}, {"actnExit", false}, {"actnNewProject", true}};
  {
    // The first store lives only in this block, so the second one, opened on the same file, reads
    // what was really saved.
    vlx::settings::TVlxSettingsStore store(file);
    FRibbon->SaveQuickAccess(store, bars);
  }
  vlx::settings::TVlxSettingsStore store(file);
  // Links are saved under zero-padded numbers in bar order, so the second link, Exit, is found at
  // ItemLink001.
  EXPECT_EQ(store.KeyNames(bars + "\\barQuickAccess"), QStringList({"ItemLink000", "ItemLink001", "ItemLink002"}));
  EXPECT_EQ(store.Value(bars + "\\barQuickAccess\\ItemLink001", "ItemName")->Text, "actnExit");

  QWidget other;
  // The second ribbon starts with the designed bar, so the three links it shows after loading can
  // only come from the store.
  TVlxRibbon* reloaded = vlx::ui::BuildRibbon(other, FActions);
  reloaded->LoadQuickAccess(store, bars);
  EXPECT_EQ(reloaded->QuickAccessLinks(), three);
  QWidget* bar = reloaded->findChild<QWidget*>("barQuickAccess");
  // isVisible() is false for any child of a window that is not shown, so the host must be shown
  // before the two checks.
  other.show();
  EXPECT_TRUE(Button("Open project", bar)->isVisible());
  EXPECT_FALSE(Button("Exit", bar)->isVisible()) << "a hidden link stays hidden";

  // A shorter bar saved over a longer one leaves no stale links behind.
  FRibbon->RemoveFromQuickAccess("actnExit");
  FRibbon->RemoveFromQuickAccess("actnNewProject");
  FRibbon->SaveQuickAccess(store, bars);
  EXPECT_EQ(store.KeyNames(bars + "\\barQuickAccess"), QStringList({"ItemLink000"}));
  reloaded->LoadQuickAccess(store, bars);
  EXPECT_EQ(reloaded->QuickAccessLinks(), std::vector<TVlxBarItemLink>({{"actnOpen", true}}));

  // Names no action bears are skipped; nothing saved keeps the bar.
  store.SetValue(bars + "\\barQuickAccess\\ItemLink001", "ItemName", vlx::settings::TRegValue::FromString("actnGone"));
  // ItemLink001 now names an action that does not exist. It is dropped, while ItemLink000 before
  // it still loads.
  reloaded->LoadQuickAccess(store, bars);
  EXPECT_EQ(reloaded->QuickAccessLinks(), std::vector<TVlxBarItemLink>({{"actnOpen", true}}));
  // Nothing was saved under this path, and the bar must keep its links instead of becoming empty.
  reloaded->LoadQuickAccess(store, bars + "\\Elsewhere");
  EXPECT_EQ(reloaded->QuickAccessLinks(), std::vector<TVlxBarItemLink>({{"actnOpen", true}}));
}

TEST_F(Ribbon, CommandSearchRunsTheEnabledActionOfTheTypedCaption) {
  QLineEdit* search = FRibbon->CommandSearch();
  EXPECT_EQ(search->placeholderText(), "Type a command to execute...");
  EXPECT_EQ(search->accessibleName(), "Type a command to execute...");
  struct TCase {
    const char* Typed;
    const char* Ran;  // nullptr: nothing runs and the text stays
  };
  // "save as" matches without regard to case. "Save" is a full caption, but its action is disabled
  // because FModified is false. "Sav" is only the beginning of a caption, which is not enough.
  const TCase cases[] = {{"save as", "actnSaveAs"}, {"Save", nullptr}, {"Sav", nullptr}, {"Open project", "actnOpen"}};
  for (const TCase& c : cases) {
    FRan.clear();
    // A command that does not run leaves its text in the box, so the box is emptied before the
    // next case is typed.
    search->clear();
    search->setFocus();
    QTest::keyClicks(search, c.Typed);
    QTest::keyClick(search, Qt::Key_Return);
    if (c.Ran) {
      EXPECT_EQ(FRan, QStringList({c.Ran})) << c.Typed;
      EXPECT_TRUE(search->text().isEmpty()) << c.Typed;
    } else {
      EXPECT_TRUE(FRan.isEmpty()) << c.Typed;
      EXPECT_EQ(search->text(), c.Typed);
    }
  }
}

}  // namespace
