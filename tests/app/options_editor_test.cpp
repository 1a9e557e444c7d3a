// The options dialog's controller over settings of its own: the shortcut grid and what OK stores,
// the port and path rules, the language list, the reset commands' questions, refusals and
// effects; and the shortcut editor's capture of a key.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/options_editor.h"
#include "data/connection/service_access.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "services/events.h"
#include "services/localization.h"
#include "services/messages.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/run_services.h"

namespace {

using namespace vlx::app;
using vlx::services::TMsgDlgType;
using vlx::test::TRecordingNotification;

// Drives the options dialog's controller without a window, over a settings store in a temporary
// directory. Each fixture test starts from a loaded editor, changes its public fields or calls its
// commands, saves, and then looks at the settings, the raw store or a newly loaded editor. Message
// boxes go to TRecordingNotification, whose static members keep what was shown and supply the
// answer, so they are cleared before each fixture test. The language service is a fake that only
// records what it is asked to save.
vlx::test::TIsolatedHome OptionsEditorHome;

// Three languages; aActive is the active locale id.
class TFakeLocalization : public vlx::TVlxService, public vlx::services::IVlxCliServiceLocalization {
 public:
  void ClearRibbonCustomCaptionFromRegistry() override {}
  // The ids are the ones GetWindowsLocaleName knows, so a listed code leads to a name; 0 stands
  // for an unknown code.
  int ExtensionToLocale(const QString& aCode) override {
    return aCode == QLatin1String("en") ? 9 : aCode == QLatin1String("fr") ? 12 : aCode == QLatin1String("de") ? 7 : 0;
  }
  // Active 0 means that no language is set, and the caller's default is returned.
  int GetActiveLangId(int aDefault) override { return Active ? Active : aDefault; }
  // English is left out here, yet the language test expects it in the list, so the editor has to
  // add it itself.
  QStringList GetLanguageResourceList() override { return {QStringLiteral("fr"), QStringLiteral("de")}; }
  // Native names are lower case on purpose: the test expects "Deutsch (German)", which shows that
  // the editor capitalises them.
  QString GetWindowsLocaleName(int aLocale, bool isNative, const QString&) override {
    switch (aLocale) {
      case 9: return isNative ? QStringLiteral("english") : QStringLiteral("English");
      case 12: return isNative ? QStringLiteral(u"fran\u00E7ais") : QStringLiteral("French");
      case 7: return isNative ? QStringLiteral("deutsch") : QStringLiteral("German");
      default: return QString();
    }
  }
  void InitLocalizationSystem() override {}
  bool IsInitialized() override { return true; }
  void LocalizeFormsAndModules() override {}
  // Keeps the codes in order, so a test can tell one save from none.
  void SaveAppLocaleToRegistry(const QString& aCode) override { Saved << aCode; }
  int Active = 0;
  QStringList Saved;
};

// Stands in for a form and keeps the number of each message it receives.
// ResetCommandsAskRefuseWithAProjectOpenAndResetTheirGroup uses it to see which reset notifies the
// forms.
struct TMessageLog : vlx::services::IVlxMessageReceiver {
  void HandleVlxMessage(vlx::services::TVlxMessage& aMessage) override { Messages << aMessage.Msg; }
  QList<quint32> Messages;
};

// Owns the store, the settings and the editor of one test. FSettings and FEditor are replaced by
// Reopen, so a reference into the editor, such as its rows, must not be used after that call.
class OptionsEditor : public ::testing::Test {
 protected:
  // The recorded messages and the answer are static and would otherwise carry over from the test
  // before. Reopen comes last and leaves a loaded editor.
  void SetUp() override {
    vlx::test::BuildTestContainerOnce();
    TRecordingNotification::Messages.clear();
    TRecordingNotification::Shown.clear();
    TRecordingNotification::Answer = nullptr;
    Reopen();
  }
  void TearDown() override { TRecordingNotification::Answer = nullptr; }
  // Settings read again from the store, as the next run reads them.
  void Reopen() {
    // The editor shares the settings, so both are released before new ones are made. Values not
    // saved are lost with them, while FStore stays the same object and carries the saved ones
    // over.
    FEditor.reset();
    FSettings.reset();
    FSettings = std::make_shared<vlx::services::TVlxCliOptionsSettings>(FStore);
    FEditor = std::make_unique<TVlxOptionsEditor>(FSettings, FLocalization);
    FEditor->Load();
  }
  // Category rows have an empty id and are not found by a shortcut's name. The result is -1 for an
  // id that is not in the grid, so check it before using it as an index.
  int RowOf(const QString& anId) const {
    const QList<TVlxShortcutRow>& rows = FEditor->Shortcuts();
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i].Id == anId) return i;
    return -1;
  }
  // Reads the store directly, past the settings object, which would answer with a default. The two
  // marker texts tell a missing key from a missing value.
  QString StoredShortcut(const QString& anId) {
    vlx::settings::TRegistry reg(FStore);
    if (!reg.OpenKeyReadOnly(QString::fromLatin1(vlx::services::VlxSettingsRootKey) + QStringLiteral("\\Shortcuts")))
      return QStringLiteral("<no key>");
    return reg.ValueExists(anId) ? reg.ReadString(anId) : QStringLiteral("<none>");
  }

  // The order of these members matters: FStore's path comes from FDir, and destruction runs
  // backwards, so the editor goes before the settings, the store and the directory.
  QTemporaryDir FDir;
  vlx::settings::TVlxSettingsStore FStore{FDir.filePath(QStringLiteral("settings.ini"))};
  std::shared_ptr<TFakeLocalization> FLocalization = std::make_shared<TFakeLocalization>();
  std::shared_ptr<vlx::services::TVlxCliOptionsSettings> FSettings;
  std::unique_ptr<TVlxOptionsEditor> FEditor;
};

// The expected values show the layout: the key code in the low byte, with 0x2000 added for Shift,
// 0x4000 for Ctrl and 0x8000 for Alt. Shift+Alt with key 0x25 gives 0xA025. A modifier key drops
// its own flag but keeps the others, so 0x10 with Shift and Ctrl held gives 0x4010.
TEST(ShortcutCapture, AKeyTakesTheModifiersHeldButAModifierKeyNotItsOwn) {
  using namespace vlx::services;
  struct TCase {
    std::uint16_t Key;
    TShiftState Shift;
    std::uint16_t Expected;
    const char* Text;
  } const cases[] = {
      {0x74, ssCtrl, 0x4074, "Ctrl+F5"},
      {0x11, ssCtrl, 0x0011, "Ctrl"},  // Ctrl pressed alone
      {0x10, ssShift, 0x0010, "Shift"},
      {0x12, ssAlt, 0x0012, "Alt"},
      {0x10, ssShift | ssCtrl, 0x4010, "Ctrl+Shift"},  // Shift pressed while Ctrl is held
      {0x11, ssCtrl | ssAlt, 0x8011, "Alt+Ctrl"},
      {0x25, ssShift | ssAlt, 0xA025, "Shift+Alt+Left"},
      {0x0D, 0, 0x000D, "Enter"},
      {0x09, ssShift, 0x2009, "Shift+Tab"},
      {0x78, ssCtrl | ssLeft, 0x4078, "Ctrl+F9"},  // mouse buttons are no modifiers
      {0x6B, ssCtrl, 0x406B, "Ctrl+Num +"},
      {0, ssCtrl, 0, ""},
  };
  for (const TCase& c : cases) {
    const std::uint16_t shortCut = CapturedShortCut(c.Key, c.Shift);
    EXPECT_EQ(shortCut, c.Expected) << c.Text;
    EXPECT_EQ(ShortCutToText(shortCut), QString::fromLatin1(c.Text));
    // The text is what gets stored, so it must parse back to the same value. The empty shortcut 0
    // is left out of the round trip.
    if (shortCut) EXPECT_EQ(TextToShortCut(ShortCutToText(shortCut)), shortCut) << c.Text;
  }

  // KeyDown returns whether the shortcut changed. Pressing a combination arrives as two calls, the
  // modifier first, and the second replaces what the first one set.
  TVlxShortcutEditor editor(0x4071);
  EXPECT_EQ(editor.Text(), QStringLiteral("Ctrl+F2"));
  EXPECT_TRUE(editor.KeyDown(0x11, ssCtrl));  // Ctrl goes down first
  EXPECT_EQ(editor.ShortCut(), 0x0011);
  EXPECT_TRUE(editor.KeyDown(0x74, ssCtrl));  // then F5 with Ctrl held
  EXPECT_EQ(editor.Text(), QStringLiteral("Ctrl+F5"));
  // The same key again, as when it is held down, reports no change.
  EXPECT_FALSE(editor.KeyDown(0x74, ssCtrl));
  EXPECT_FALSE(editor.KeyDown(0, 0));  // a key without a code changes nothing
  EXPECT_EQ(editor.ShortCut(), 0x4074);
}

TEST_F(OptionsEditor, TheGridListsTheNamedShortcutsAndOkStoresOnlyTheChangedRows) {
  const QList<TVlxShortcutRow>& rows = FEditor->Shortcuts();
  // Three of the 18 rows are category headings, which leaves 15 shortcuts. The assertion is fatal
  // because rows are indexed below.
  ASSERT_EQ(rows.size(), 18);
  QStringList categories;
  for (const TVlxShortcutRow& row : rows)
    if (row.IsCategory()) {
      categories << row.Caption;
      EXPECT_TRUE(row.Id.isEmpty());
    }
  EXPECT_EQ(categories, (QStringList{QStringLiteral("Focus panels"), QStringLiteral("Style"), QStringLiteral("Zoom")}));
  EXPECT_TRUE(rows[0].IsCategory());
  EXPECT_EQ(rows[1].Caption, QStringLiteral("Focus table of contents"));
  EXPECT_EQ(rows[1].Id, QStringLiteral("FocusPanelToc"));
  EXPECT_EQ(rows[1].Text, QStringLiteral("Ctrl+F2"));
  EXPECT_EQ(rows[RowOf(QStringLiteral("StyleDemotePara"))].Text, QStringLiteral("Shift+Alt+Right"));
  EXPECT_EQ(RowOf(QStringLiteral("Help")), -1);

  // A user's shortcut shows; "Reset" on its row stores the default explicitly.
  FSettings->SetShortCutFor(QStringLiteral("ZoomPlus"), 0x4050);
  // The settings were changed past the editor, so the rows are loaded again to show it.
  FEditor->LoadShortcuts();
  const int zoomPlus = RowOf(QStringLiteral("ZoomPlus"));
  EXPECT_EQ(FEditor->Shortcuts()[zoomPlus].Text, QStringLiteral("Ctrl+P"));
  FEditor->ResetShortcut(zoomPlus);
  EXPECT_EQ(FEditor->Shortcuts()[zoomPlus].Text, QStringLiteral("Ctrl+Num +"));

  // Row positions do not depend on the stored values, so this index is used again after Reopen.
  const int toc = RowOf(QStringLiteral("FocusPanelToc"));
  EXPECT_EQ(FEditor->RowShortCut(toc), 0x4071);
  FEditor->SetShortcut(toc, 0x4078);
  EXPECT_EQ(FEditor->Shortcuts()[toc].Text, QStringLiteral("Ctrl+F9"));
  FEditor->ResetShortcut(0);  // a category row has no shortcut
  EXPECT_TRUE(FEditor->Shortcuts()[0].IsCategory());
  FEditor->Save();

  EXPECT_EQ(StoredShortcut(QStringLiteral("FocusPanelToc")), QStringLiteral("Ctrl+F9"));
  EXPECT_EQ(StoredShortcut(QStringLiteral("ZoomPlus")), QStringLiteral("Ctrl+Num +"));
  // An untouched row leaves no value in the store, so it keeps following the built-in default.
  EXPECT_EQ(StoredShortcut(QStringLiteral("FocusPanelEditor")), QStringLiteral("<none>"));
  Reopen();
  // The stored text is matched as a key press here: 0x78 with Ctrl is the 0x4078 set above.
  EXPECT_TRUE(FSettings->IsShortCutFor(QStringLiteral("FocusPanelToc"), 0x78, vlx::services::ssCtrl));
  EXPECT_EQ(FEditor->Shortcuts()[toc].Text, QStringLiteral("Ctrl+F9"));
}

TEST_F(OptionsEditor, OkStoresTheFieldsAPortThatIsNoNumberAs8080AndAnEmptyPathAsTheDefault) {
  const QString defaultOutput = FEditor->UserPaths[int(TVlxUserPath::Output)];
  // The last expectation of this test cuts the folder name off this path, so it must end as
  // expected before the test goes on.
  ASSERT_TRUE(defaultOutput.endsWith(QStringLiteral("/Output/"))) << defaultOutput.toStdString();
  EXPECT_FALSE(FEditor->ShowRss);
  EXPECT_TRUE(FEditor->ShowBreadcrumb);
  EXPECT_EQ(FEditor->Port, QStringLiteral("8080"));

  FEditor->ShowRss = true;
  FEditor->ShowBreadcrumb = false;
  FEditor->CompilerPaths[int(TVlxCompiler::KindleGen)] = QStringLiteral("/opt/kindlegen");
  FEditor->ChmDecompilerUseSystem = true;
  // Set without a closing slash; it comes back with one after Save and Reopen.
  FEditor->UserPaths[int(TVlxUserPath::Templates)] = FDir.filePath(QStringLiteral("mine"));
  FEditor->Port = QStringLiteral("8099");
  FEditor->Save();
  Reopen();
  EXPECT_TRUE(FEditor->ShowRss);
  EXPECT_FALSE(FEditor->ShowBreadcrumb);
  EXPECT_EQ(FEditor->CompilerPaths[int(TVlxCompiler::KindleGen)], QStringLiteral("/opt/kindlegen"));
  EXPECT_TRUE(FEditor->ChmDecompilerUseSystem);
  EXPECT_EQ(FEditor->UserPaths[int(TVlxUserPath::Templates)], FDir.filePath(QStringLiteral("mine/")));
  EXPECT_EQ(FEditor->Port, QStringLiteral("8099"));

  // The whole text must be a number: "80x" is not read as 80 but gives 8080, as the empty text
  // does.
  for (const char* port : {"abc", "", "80x"}) {
    FEditor->Port = QString::fromLatin1(port);
    FEditor->Save();
    EXPECT_EQ(FSettings->GetHttpServerPortDefault(), 8080) << port;
  }
  // A cleared field stores nothing, and the next opening shows the default.
  FEditor->UserPaths[int(TVlxUserPath::Templates)].clear();
  FEditor->Save();
  Reopen();
  // "Output/" has 7 characters, so the cut leaves the common parent with its slash, to which the
  // other folder name is added.
  EXPECT_EQ(FEditor->UserPaths[int(TVlxUserPath::Templates)],
            defaultOutput.left(defaultOutput.size() - 7) + QStringLiteral("Templates/"));
}

TEST_F(OptionsEditor, APathResetLinkActsAtOnceWithoutOk) {
  FSettings->SetScriptsUserPath(FDir.filePath(QStringLiteral("scripts")));
  FEditor->LoadUserPaths();
  EXPECT_EQ(FEditor->UserPaths[int(TVlxUserPath::Scripts)], FDir.filePath(QStringLiteral("scripts/")));
  // The call does two things: it writes the default to the settings and returns the path for the
  // field to show. Cancelling the dialog therefore does not bring the old path back.
  const QString shown = FEditor->ResetUserPath(TVlxUserPath::Scripts);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/Scripts/"))) << shown.toStdString();
  EXPECT_EQ(FSettings->GetScriptsUserPath(), shown);  // no Save: the dialog is cancelled
}

TEST_F(OptionsEditor, TheLanguageListIsSortedAndOnlyAnotherLanguageIsStoredWithTheRestartMessage) {
  // SetUp loaded the editor while no language was active, so it is loaded again to select French.
  FLocalization->Active = 12;
  FEditor->Load();
  QStringList texts;
  for (const TVlxLanguageListItem& item : FEditor->Languages) texts << item.Text;
  // Items are sorted by the shown text, native name first, and not by code or id. French, with id
  // 12, therefore lands at index 2.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Deutsch (German)"), QStringLiteral("English (English)"),
                                QStringLiteral(u"Fran\u00E7ais (French)")}));
  ASSERT_EQ(FEditor->Language, 2);
  EXPECT_EQ(FEditor->Languages[2].Code, QStringLiteral("fr"));

  FEditor->Save();  // the active language again
  EXPECT_TRUE(FLocalization->Saved.isEmpty());
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty());

  int settingsChanged = 0;
  auto events = vlx::data::TryService<vlx::services::IVlxCliServiceEvents>();
  // The counter is declared before the subscription and so outlives the handler that refers to it.
  vlx::services::TVlxEventSubscription subscription = events->OnSettingsChanged().Subscribe([&] { ++settingsChanged; });
  // Index 0 is German in the sorted list, so the code "de" must be saved. One OK gives one restart
  // message and one change event.
  FEditor->Language = 0;
  FEditor->Save();
  EXPECT_EQ(FLocalization->Saved, QStringList{QStringLiteral("de")});
  EXPECT_EQ(TRecordingNotification::Messages,
            QStringList{QStringLiteral("Language will be changed next time Vellarix is restarted.")});
  EXPECT_EQ(settingsChanged, 1);

  // An active language that is not listed selects none, and OK leaves the language alone.
  FLocalization->Active = 1031;
  // The "de" saved above is still recorded and would hide whether this OK saves something.
  FLocalization->Saved.clear();
  FEditor->Load();
  EXPECT_EQ(FEditor->Language, -1);
  FEditor->Save();
  EXPECT_TRUE(FLocalization->Saved.isEmpty());
}

// Runs each of the seven commands four times, with and without an open project and with the
// answers No and Yes. Each run must show exactly one message box, either the refusal or the
// question.
TEST_F(OptionsEditor, ResetCommandsAskRefuseWithAProjectOpenAndResetTheirGroup) {
  using namespace vlx::services;
  const QString refusal = QStringLiteral(
      "This action can only be performed when projects are closed. Please close any open projects and try again.");
  struct TCase {
    TVlxOptionsReset Reset;
    const char* Group;
    // Decides three things below: the refusal while a project is open, the warning with its
    // closing note, and the outcome EndApplication. Commands without it ask their question even
    // with a project open.
    bool EndsProgram;
    // The value GetResetStatus must return after Yes; after a refusal or a No it stays 0.
    TVlxCliOptionsResetStatusList Status;
  } const cases[] = {
      {TVlxOptionsReset::History, "Recent projects; Recent folders; Recent HTTP server URLs", false, rsRecentHistory},
      {TVlxOptionsReset::FormsPanelsToolbars, "Position of Forms and Panels; Toolbar customization", true,
       rsFormsDocksToolbars},
      {TVlxOptionsReset::GeneralSettings, "General settings", true, rsGeneralSettings},
      {TVlxOptionsReset::Compilers, "Compilers", false, rsCompilers},
      {TVlxOptionsReset::CustomPaths, "Custom paths", false, rsCustomPaths},
      {TVlxOptionsReset::KeyboardShortcuts, "Keyboard shortcuts", false, rsKeyboardShortcuts},
      {TVlxOptionsReset::Everything,
       "Recent projects; Recent folders; Recent HTTP server URLs; General settings; Compilers; Custom paths; "
       "Position of Forms and Panels; Toolbar customization; Keyboard shortcuts",
       true, 0x3F},
  };
  EXPECT_EQ(TVlxOptionsEditor::ResetCommandCaptions(),
            (QStringList{QStringLiteral("Reset History"), QStringLiteral("Reset Forms, Panels and Toolbars"),
                         QStringLiteral("Reset General Settings"), QStringLiteral("Reset Compilers"),
                         QStringLiteral("Reset Custom Paths"), QStringLiteral("Reset Keyboard Shortcuts"),
                         QStringLiteral("Reset Everything")}));
  auto events = vlx::data::TryService<IVlxCliServiceEvents>();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Group);
    for (const bool projectOpen : {true, false}) {
      for (const int answer : {mrNo, mrYes}) {
        Reopen();  // fresh settings: nothing reset yet
        // A shortcut other than the default, so that the keyboard reset has something visible to
        // undo.
        FSettings->SetShortCutFor(QStringLiteral("ZoomReset"), 0x4052);
        FEditor->IsProjectOpen = [projectOpen] { return projectOpen; };
        TRecordingNotification::Shown.clear();
        TRecordingNotification::Answer = [answer](const QString&) { return answer; };
        int settingsChanged = 0;
        TVlxEventSubscription subscription = events->OnSettingsChanged().Subscribe([&] { ++settingsChanged; });
        TMessageLog forms;
        RegisterForm(&forms);
        const TVlxResetOutcome outcome = FEditor->RunReset(c.Reset);
        // Delivers what RunReset posted. It has to run while the log is registered, or the log
        // would stay empty.
        ProcessPostedMessages();
        // The log is a local object, so it is taken off the list before the checks, which can
        // leave the loop body early.
        RegisterForm(&forms, true);

        ASSERT_EQ(TRecordingNotification::Shown.size(), 1);
        const TVlxCliServiceUserNotificationInfo& shown = TRecordingNotification::Shown.front();
        // The refusal comes instead of the question, so the answer does not matter: even mrYes
        // resets nothing.
        if (projectOpen && c.EndsProgram) {
          EXPECT_EQ(shown.Msg, refusal);
          EXPECT_EQ(shown.DlgType, TMsgDlgType::mtError);
          EXPECT_EQ(outcome, TVlxResetOutcome::Nothing);
          EXPECT_EQ(FSettings->GetResetStatus(), 0);
          continue;
        }
        QString question = QStringLiteral("The following settings will be reset: \"") + QString::fromLatin1(c.Group) +
                           QStringLiteral("\".\r\nThis action can't be undone. Do you want to continue ?");
        if (c.EndsProgram)
          question += QStringLiteral("\r\n\r\nNote: The application will be automatically closed when done.");
        EXPECT_EQ(shown.Msg, question);
        EXPECT_EQ(shown.DlgType, c.EndsProgram ? TMsgDlgType::mtWarning : TMsgDlgType::mtConfirmation);
        EXPECT_EQ(shown.Buttons, TMsgDlgButtons(mbYes | mbNo));
        if (answer == mrNo) {
          EXPECT_EQ(outcome, TVlxResetOutcome::Nothing);
          EXPECT_EQ(FSettings->GetResetStatus(), 0);
          EXPECT_FALSE(FEditor->EndRequested());
          continue;
        }
        EXPECT_EQ(FSettings->GetResetStatus(), c.Status);
        EXPECT_EQ(outcome, c.EndsProgram ? TVlxResetOutcome::EndApplication : TVlxResetOutcome::CloseDialog);
        EXPECT_EQ(FEditor->EndRequested(), c.EndsProgram);
        // The change event is expected for the general settings alone; Reset Everything, which
        // includes that group, raises none.
        EXPECT_EQ(settingsChanged, c.Reset == TVlxOptionsReset::GeneralSettings ? 1 : 0);
        // The same holds for this message: History sends it to the forms, Everything does not.
        EXPECT_EQ(forms.Messages.contains(0x8035), c.Reset == TVlxOptionsReset::History);
        if (c.Reset == TVlxOptionsReset::KeyboardShortcuts)  // the grid shows the defaults again
          EXPECT_EQ(FEditor->Shortcuts()[RowOf(QStringLiteral("ZoomReset"))].Text, QStringLiteral("Ctrl+Num 0"));
      }
    }
  }
}

}  // namespace
