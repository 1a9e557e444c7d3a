// Actions without widgets: radio groups, rules and handlers, the idle updater, named shortcuts
// and the command search's lookup by caption.
#include "app/actions/action.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/settings/settings_store.h"

namespace {

using vlx::app::TVlxAction;
using vlx::app::TVlxActionIdleUpdater;
using vlx::app::TVlxActionList;
using vlx::app::TVlxActionSubscription;

// Four actions cover the three cases: left and centre share group 1, other sits alone in group 2,
// and bold keeps the default of no group. Checking left and then centre must clear left and
// nothing else.
TEST(Actions, CheckingOneOfARadioGroupUnchecksOnlyThatGroup) {
  TVlxActionList list;
  TVlxAction& left = list.Add("actnLeft", "Left");
  TVlxAction& centre = list.Add("actnCentre", "Centre");
  TVlxAction& bold = list.Add("actnBold", "Bold");
  TVlxAction& other = list.Add("actnOther", "Other");
  left.SetGroupIndex(1);
  centre.SetGroupIndex(1);
  other.SetGroupIndex(2);
  bold.SetChecked(true);
  other.SetChecked(true);
  left.SetChecked(true);
  centre.SetChecked(true);
  EXPECT_FALSE(left.Checked());
  EXPECT_TRUE(centre.Checked());
  EXPECT_TRUE(bold.Checked()) << "no group: left alone";
  EXPECT_TRUE(other.Checked()) << "another group: left alone";
  // Unchecking the checked one leaves the group empty; it does not check another.
  centre.SetChecked(false);
  EXPECT_FALSE(left.Checked());
}

TEST(Actions, ExecuteRunsTheHandlerOnlyWhenTheRuleAllowsIt) {
  TVlxActionList list;
  bool open = false;
  int runs = 0;
  TVlxAction& save = list.Add("actnSave", "Save");
  // The rule reads the local variable by reference, so flipping it below changes the answer
  // without setting the rule again.
  save.SetRule([&] { return open; });
  save.SetHandler([&] { ++runs; });
  // The state as last updated says enabled, but Execute asks the rule again.
  EXPECT_FALSE(save.Execute());
  // The refused Execute also stored the rule's answer, so the enabled state now reads false
  // although no idle pass has run.
  EXPECT_FALSE(save.Enabled());
  open = true;
  EXPECT_TRUE(save.Execute());
  // One run, not two: the refused call above never reached the handler.
  EXPECT_EQ(runs, 1);
  TVlxAction& none = list.Add("actnNone", "Nothing to run");
  EXPECT_FALSE(none.Execute()) << "no handler";
}

TEST(Actions, IdleUpdaterReRunsRulesAndListenersHearOnlyChanges) {
  TVlxActionList list;
  bool open = false;
  TVlxAction& close = list.Add("actnClose", "Close");
  close.SetRule([&] { return open; });
  int heard = 0;
  TVlxActionSubscription subscription = close.Subscribe([&] { ++heard; });
  TVlxActionIdleUpdater updater;
  updater.Attach(list);
  // Attached twice on purpose. The single Detach further down must still stop the updates, so a
  // second Attach may not leave a second entry behind.
  updater.Attach(list);
  updater.Idle();
  EXPECT_FALSE(close.Enabled());
  // An action starts enabled, so the first pass changes it to disabled and the listener hears that
  // one change.
  EXPECT_EQ(heard, 1);
  updater.Idle();
  EXPECT_EQ(heard, 1) << "nothing changed, nothing heard";
  open = true;
  updater.Idle();
  EXPECT_TRUE(close.Enabled());
  EXPECT_EQ(heard, 2);
  subscription.Reset();
  open = false;
  updater.Idle();
  EXPECT_EQ(heard, 2) << "unsubscribed";
  updater.Detach(list);
  // The rule would now say true, but the last pass before Detach stored false, and that stored
  // value is what must remain.
  open = true;
  updater.Idle();
  EXPECT_FALSE(close.Enabled()) << "detached lists are not updated";
}

TEST(Actions, IdleFromInsideARuleDoesNothing) {
  TVlxActionList list;
  TVlxActionIdleUpdater updater;
  int calls = 0;
  list.Add("actnModal", "Modal").SetRule([&] {
    ++calls;
    // Without a guard against nested passes this call would run the same rule again and recurse
    // without end. The count of 1 below shows that the inner pass returned before reaching any
    // rule.
    updater.Idle();  // a rule that runs an event loop
    return true;
  });
  updater.Attach(list);
  updater.Idle();
  EXPECT_EQ(calls, 1);
}

TEST(Actions, ASubscriptionOutlivingItsActionIsHarmless) {
  TVlxActionSubscription subscription;
  {
    // The inner scope destroys the list and its action while the subscription lives on, so the
    // Reset after it must not reach into the freed action.
    TVlxActionList list;
    subscription = list.Add("actnGone", "Gone").Subscribe([] {});
  }
  subscription.Reset();
}

TEST(Actions, NamedShortcutFollowsTheUserSettings) {
  QTemporaryDir dir;
  // The store writes to a temporary folder, which keeps the shortcut change below out of the
  // user's own settings.
  vlx::settings::TVlxSettingsStore store(dir.filePath("settings.ini"));
  auto settings = std::make_shared<vlx::services::TVlxCliOptionsSettings>(store);
  TVlxActionList list(settings);
  TVlxAction& zoom = list.Add("actnZoomPlus", "Zoom in");
  zoom.SetShortCutName("ZoomPlus");
  EXPECT_EQ(zoom.ShortCut().ShortCutValue(), 0x406B) << "the default";
  settings->SetShortCutFor("ZoomPlus", vlx::services::scCtrl | 'P');
  // The name was set once, before the settings changed; the new value shows that the shortcut is
  // looked up when it is read and not copied when the name is set.
  EXPECT_EQ(zoom.ShortCut().ShortCutValue(), vlx::services::scCtrl | 'P');
  EXPECT_EQ(zoom.ShortCut().ShortCutText(), "Ctrl+P");
  TVlxAction& fixed = list.Add("actnNewProject", "New project");
  fixed.SetShortCut(vlx::services::scCtrl | 'N');
  EXPECT_EQ(fixed.ShortCut().ShortCutText(), "Ctrl+N");
  TVlxActionList bare;
  TVlxAction& unresolved = bare.Add("actnZoomPlus", "Zoom in");
  unresolved.SetShortCutName("ZoomPlus");
  EXPECT_EQ(unresolved.ShortCut().ShortCutValue(), 0) << "no settings: no shortcut";
}

TEST(Actions, FindEnabledByCaption) {
  TVlxActionList list;
  list.Add("actnOpen", "&Open project");
  TVlxAction& disabledSave = list.Add("actnSave", "Save");
  // No idle pass runs in this test, so typing "Save" reaches actnSaveCopy only if the lookup takes
  // this rule into account and goes on to the next action with the same caption.
  disabledSave.SetRule([] { return false; });
  list.Add("actnSaveCopy", "Save");
  list.Add("actnHidden", "Hidden").SetVisible(false);
  list.Add("actnAmp", "Find && replace");
  struct TCase {
    const char* Typed;
    const char* Found;  // nullptr: none
  };
  // The typed text is trimmed and compared without regard to case against the whole caption, so
  // "Open" alone finds nothing. In captions a single "&" marks the access key and is dropped,
  // while "&&" stands for one real "&".
  const TCase cases[] = {
      {"Open project", "actnOpen"},   {"  open PROJECT ", "actnOpen"}, {"Save", "actnSaveCopy"},
      {"Hidden", nullptr},            {"Open", nullptr},               {"", nullptr},
      {"Find & replace", "actnAmp"},
  };
  for (const TCase& c : cases) {
    const TVlxAction* found = list.FindEnabledByCaption(QString::fromUtf8(c.Typed));
    if (c.Found) {
      // A fatal assertion, because the next line dereferences the pointer.
      ASSERT_NE(found, nullptr) << c.Typed;
      EXPECT_EQ(found->Name(), c.Found) << c.Typed;
    } else {
      EXPECT_EQ(found, nullptr) << c.Typed;
    }
  }
}

}  // namespace
