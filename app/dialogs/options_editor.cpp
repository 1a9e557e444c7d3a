/*
 * Copies the user's settings from two services into plain fields for a dialog to change, and
 * writes them back in Save. Load has to come first, because Save writes the switches, paths and
 * port whether or not they were loaded. Shortcut changes wait as marks in the grid rows until
 * Save, whereas resetting a path or a settings group goes to the settings service at once. After a
 * reset of compilers, paths or shortcuts, the matching fields are read again. The last part turns
 * a key press into a shortcut value.
 */
#include "app/dialogs/options_editor.h"

#include <algorithm>

#include "app/dialogs/dialog_messages.h"
#include "data/connection/service_access.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/format.h"
#include "services/events.h"
#include "services/localization.h"
#include "services/messages.h"
#include "services/utils.h"

namespace vlx::app {

namespace {

constexpr quint32 msgWelcomeNewsRefresh = 0x8034;
constexpr quint32 msgWelcomeHistoryRefresh = 0x8035;
constexpr int DefaultHttpPort = 8080;
constexpr int EnglishLangId = 9;

struct TShortcutEntry {
  const char* Category;  // set on the first row of a category
  const char* Caption;
  const char* Id;
};
// The order here is the order of the grid. LoadShortcuts puts a category row before each entry
// that names one, so these fifteen entries become eighteen rows, and a row index is not an index
// into this table. The ids are passed to the settings service as they stand.
const TShortcutEntry ShortcutEntries[] = {
    {"Focus panels", "Focus table of contents", "FocusPanelToc"},
    {nullptr, "Focus topic editor", "FocusPanelEditor"},
    {nullptr, "Focus library", "FocusPanelLibrary"},
    {nullptr, "Focus keywords", "FocusPanelKeywords"},
    {nullptr, "Focus find results", "FocusPanelFindResuls"},
    {nullptr, "Focus topic properties", "FocusPanelTopicProperties"},
    {"Style", "Apply the Normal style", "StyleNormal"},
    {nullptr, "Promote paragraph", "StylePromotePara"},
    {nullptr, "Demote paragraph", "StyleDemotePara"},
    {nullptr, "Apply the Heading 1 style", "StyleHeading1"},
    {nullptr, "Apply the Heading 2 style", "StyleHeading2"},
    {nullptr, "Apply the Heading 3 style", "StyleHeading3"},
    {"Zoom", "Zoom plus", "ZoomPlus"},
    {nullptr, "Zoom minus", "ZoomMinus"},
    {nullptr, "Reset zoom", "ZoomReset"},
};

using TPathGetter = QString (services::IVlxCliOptionsSettings::*)() const;
using TPathSetter = void (services::IVlxCliOptionsSettings::*)(const QString&);
// Member function pointers let one loop load or save all the user paths. The table is indexed by
// the enum's value, so its rows must keep the order of TVlxUserPath.
struct TUserPathAccess {
  TPathGetter Get;
  TPathSetter Set;
};
// By TVlxUserPath.
const TUserPathAccess UserPathAccess[VlxUserPathCount] = {
    {&services::IVlxCliOptionsSettings::GetOutputUserPath, &services::IVlxCliOptionsSettings::SetOutputUserPath},
    {&services::IVlxCliOptionsSettings::GetDictionariesUserPath,
     &services::IVlxCliOptionsSettings::SetDictionariesUserPath},
    {&services::IVlxCliOptionsSettings::GetProjectsUserPath, &services::IVlxCliOptionsSettings::SetProjectsUserPath},
    {&services::IVlxCliOptionsSettings::GetScriptsUserPath, &services::IVlxCliOptionsSettings::SetScriptsUserPath},
    {&services::IVlxCliOptionsSettings::GetStylesUserPath, &services::IVlxCliOptionsSettings::SetStylesUserPath},
    {&services::IVlxCliOptionsSettings::GetSyntaxHighlightersUserPath,
     &services::IVlxCliOptionsSettings::SetSyntaxHighlightersUserPath},
    {&services::IVlxCliOptionsSettings::GetTemplatesUserPath, &services::IVlxCliOptionsSettings::SetTemplatesUserPath},
};

// Group is the text put into the confirmation question. It may be null only for Everything, whose
// text ResetGroupName builds itself.
struct TResetCommand {
  const char* Caption;
  const char* Group;
  bool EndsProgram;  // needs a closed project, asks as a warning, ends the program
};
// By TVlxOptionsReset; the last one's group is made of the others'.
const TResetCommand ResetCommands[VlxOptionsResetCount] = {
    {"Reset History", "Recent projects; Recent folders; Recent HTTP server URLs", false},
    {"Reset Forms, Panels and Toolbars", "Position of Forms and Panels; Toolbar customization", true},
    {"Reset General Settings", "General settings", true},
    {"Reset Compilers", "Compilers", false},
    {"Reset Custom Paths", "Custom paths", false},
    {"Reset Keyboard Shortcuts", "Keyboard shortcuts", false},
    {"Reset Everything", nullptr, true},
};

// Everything lists the six other groups in an order of its own, not that of the enum. A new reset
// command has to be added to this format and its arguments too, or the question would leave it
// out.
QString ResetGroupName(TVlxOptionsReset aReset) {
  if (aReset != TVlxOptionsReset::Everything) return QString::fromLatin1(ResetCommands[int(aReset)].Group);
  const auto group = [](TVlxOptionsReset aPart) { return QString::fromLatin1(ResetCommands[int(aPart)].Group); };
  return rtl::Format(QStringLiteral("%s; %s; %s; %s; %s; %s"),
                     {group(TVlxOptionsReset::History), group(TVlxOptionsReset::GeneralSettings),
                      group(TVlxOptionsReset::Compilers), group(TVlxOptionsReset::CustomPaths),
                      group(TVlxOptionsReset::FormsPanelsToolbars), group(TVlxOptionsReset::KeyboardShortcuts)});
}

// Locale names can begin with a small letter, so "français" becomes "Français" in the list. The
// rest of the text is left as it is.
QString FirstUpper(const QString& aText) {
  if (aText.isEmpty()) return aText;
  return aText.left(1).toUpper() + aText.mid(1);
}

// Tells listeners that settings have changed. Without the events service the call does nothing.
void FireSettingsChanged() {
  if (auto events = data::FindService<services::IVlxCliServiceEvents>()) events->OnSettingsChanged().Invoke();
}

}  // namespace

// ---- TVlxOptionsEditor ----

TVlxOptionsEditor::TVlxOptionsEditor()
    : TVlxOptionsEditor(data::TryService<services::IVlxCliOptionsSettings>(),
                        data::TryService<services::IVlxCliServiceLocalization>()) {}

TVlxOptionsEditor::TVlxOptionsEditor(std::shared_ptr<services::IVlxCliOptionsSettings> aSettings,
                                     std::shared_ptr<services::IVlxCliServiceLocalization> aLocalization)
    : FOptionsSettings(std::move(aSettings)), FSvcLocalization(std::move(aLocalization)) {
  // The members are checked, not the parameters, which are empty after the moves above.
  VLX_ASSERT(FOptionsSettings && FSvcLocalization);
}

TVlxOptionsEditor::~TVlxOptionsEditor() = default;

// Reads all fields anew, so calling it again drops edits that were not saved.
void TVlxOptionsEditor::Load() {
  AutoHideScrollbars = FOptionsSettings->GetAutoHideScrollbars();
  ShowBreadcrumb = FOptionsSettings->GetShowBreadcrumb();
  ShowRss = FOptionsSettings->GetShowRss();
  ShowRuler = FOptionsSettings->GetShowRuler();
  LoadCompilers();
  LoadUserPaths();
  Port = QString::number(FOptionsSettings->GetHttpServerPortDefault());

  Languages.clear();
  // English is put in by hand ahead of the codes the localization service lists.
  QStringList codes{QStringLiteral("en")};
  codes << FSvcLocalization->GetLanguageResourceList();
  for (const QString& code : codes) {
    TVlxLanguageListItem item;
    item.Code = code;
    item.Locale = FSvcLocalization->ExtensionToLocale(code);
    item.Name = FirstUpper(FSvcLocalization->GetWindowsLocaleName(item.Locale, true, code));
    const QString other = FirstUpper(FSvcLocalization->GetWindowsLocaleName(item.Locale, false, code));
    item.Text = rtl::Format(QStringLiteral("%s (%s)"), {item.Name, other});
    Languages << item;
  }
  // Sorting has to come before the search below, because Language is an index into the sorted
  // list.
  std::stable_sort(Languages.begin(), Languages.end(), [](const TVlxLanguageListItem& a, const TVlxLanguageListItem& b) {
    return QString::compare(a.Text, b.Text, Qt::CaseInsensitive) < 0;
  });
  // The active language is found by its locale id, and the first match in sorted order wins.
  // Without a match Language stays -1 and the initial code stays empty, so any entry with a code
  // chosen later counts as a change.
  FInitialLangId = FSvcLocalization->GetActiveLangId(EnglishLangId);
  FInitialLangCode.clear();
  Language = -1;
  for (int i = 0; i < Languages.size(); ++i) {
    if (Languages[i].Locale != FInitialLangId) continue;
    Language = i;
    FInitialLangCode = Languages[i].Code;
    break;
  }
  LoadShortcuts();
}

void TVlxOptionsEditor::LoadCompilers() {
  CompilerPaths[int(TVlxCompiler::HtmlHelp)] = FOptionsSettings->GetChmCompilerUserPath();
  CompilerPaths[int(TVlxCompiler::KindleGen)] = FOptionsSettings->GetKindleGenUserPath();
  CompilerPaths[int(TVlxCompiler::QtHelp)] = FOptionsSettings->GetQtCompilerUserPath();
  ChmDecompilerUseSystem = FOptionsSettings->GetChmDecompilerUseSystem();
}

void TVlxOptionsEditor::LoadUserPaths() {
  for (int i = 0; i < VlxUserPathCount; ++i) UserPaths[i] = (FOptionsSettings.get()->*UserPathAccess[i].Get)();
}

// The rows are built from nothing with a mark of 0, so pending shortcut changes are lost. RunReset
// relies on this after the stored shortcuts have been reset.
void TVlxOptionsEditor::LoadShortcuts() {
  FShortcuts.clear();
  for (const TShortcutEntry& entry : ShortcutEntries) {
    if (entry.Category) {
      TVlxShortcutRow category;
      category.Caption = QString::fromLatin1(entry.Category);
      category.Mark = TVlxShortcutRow::CategoryMark;
      FShortcuts << category;
    }
    TVlxShortcutRow row;
    row.Caption = QString::fromLatin1(entry.Caption);
    row.Id = QString::fromLatin1(entry.Id);
    row.Text = FOptionsSettings->GetShortCutFor(row.Id).ShortCutText();
    FShortcuts << row;
  }
}

// Codes are compared rather than indexes, so choosing another language and then the first one
// again is no change. No selection is no change either.
bool TVlxOptionsEditor::LanguageChanged() const {
  return Language >= 0 && Language < Languages.size() && Languages[Language].Code != FInitialLangCode;
}

// The order matters: the setters fill the settings object, SaveToRegistry stores it, and only then
// are the forms and listeners told, so that they read the new values.
void TVlxOptionsEditor::Save() {
  FOptionsSettings->SetAutoHideScrollbars(AutoHideScrollbars);
  FOptionsSettings->SetShowBreadcrumb(ShowBreadcrumb);
  FOptionsSettings->SetShowRss(ShowRss);
  FOptionsSettings->SetShowRuler(ShowRuler);
  FOptionsSettings->SetChmCompilerUserPath(CompilerPaths[int(TVlxCompiler::HtmlHelp)]);
  FOptionsSettings->SetKindleGenUserPath(CompilerPaths[int(TVlxCompiler::KindleGen)]);
  FOptionsSettings->SetQtCompilerUserPath(CompilerPaths[int(TVlxCompiler::QtHelp)]);
  FOptionsSettings->SetChmDecompilerUseSystem(ChmDecompilerUseSystem);
  for (int i = 0; i < VlxUserPathCount; ++i) (FOptionsSettings.get()->*UserPathAccess[i].Set)(UserPaths[i]);
  bool isNumber = false;
  // Spaces around the number are accepted: " 9000 " is saved as 9000, while an empty box or "abc"
  // falls back to 8080.
  const int port = Port.trimmed().toInt(&isNumber);
  FOptionsSettings->SetHttpServerPortDefault(isNumber ? port : DefaultHttpPort);
  // Category rows must be skipped by name, since their mark of -99 would pass the test for a
  // changed row and be cut to 16 bits as a shortcut.
  for (const TVlxShortcutRow& row : FShortcuts)
    if (!row.IsCategory() && row.Mark != 0) FOptionsSettings->SetShortCutFor(row.Id, std::uint16_t(row.Mark));
  FOptionsSettings->SaveToRegistry();
  services::PostMessageToAllForms(msgWelcomeNewsRefresh, 0, 0);
  // The answer is kept because it is needed twice: to store the new locale, and to show the
  // restart message last, when everything is stored and the listeners have been told.
  const bool languageChanged = LanguageChanged();
  if (languageChanged) FSvcLocalization->SaveAppLocaleToRegistry(Languages[Language].Code);
  FireSettingsChanged();
  if (languageChanged)
    NotifyDialogUser(QStringLiteral("Language will be changed next time Vellarix is restarted."),
                     services::TMsgDlgType::mtInformation, services::mbOK);
}

// Empties the path in the settings, then reads it back, because the getter supplies the default
// for an empty one. The field takes that value too, so a later Save does not bring the old path
// back.
QString TVlxOptionsEditor::ResetUserPath(TVlxUserPath aPath) {
  const TUserPathAccess& access = UserPathAccess[int(aPath)];
  (FOptionsSettings.get()->*access.Set)(QString());
  UserPaths[int(aPath)] = (FOptionsSettings.get()->*access.Get)();
  return UserPaths[int(aPath)];
}

// Each part holds a description and its mask with a bar between them, and the parts are joined
// with another bar, which gives the alternating list a file dialog filter uses.
QString TVlxOptionsEditor::CompilerFilter() {
  return QStringList{QStringLiteral("Application file  (*.exe)|*.exe"), QStringLiteral("All Files  (*.*)|*.*")}.join(
      u'|');
}

QString TVlxOptionsEditor::DownloadAddress(TVlxCompiler aCompiler) {
  switch (aCompiler) {
    case TVlxCompiler::HtmlHelp:
      return QStringLiteral(
          "https://learn.microsoft.com/en-us/previous-versions/windows/desktop/htmlhelp/microsoft-html-help-downloads");
    case TVlxCompiler::KindleGen: return QStringLiteral("https://www.amazon.com/gp/feature.html?docId=1000765211");
    case TVlxCompiler::QtHelp: return QStringLiteral("https://www.qt.io/download");
  }
  // Reached only with a value outside the enum, which gives an empty address.
  return QString();
}

void TVlxOptionsEditor::OpenDownloadPage(TVlxCompiler aCompiler) {
  const QString address = DownloadAddress(aCompiler);
  // The callback goes before the web browser of the utilities service. With neither present,
  // nothing is opened.
  if (OpenAddress) OpenAddress(address);
  else if (auto utils = data::FindService<services::IVlxCliServiceUtils>()) utils->OpenWebBrowser(address);
}

// Changes the row alone. Unlike ResetUserPath, the settings hear of it only in Save, through the
// mark.
void TVlxOptionsEditor::ResetShortcut(int aRow) {
  if (aRow < 0 || aRow >= FShortcuts.size() || FShortcuts[aRow].IsCategory()) return;
  TVlxShortcutRow& row = FShortcuts[aRow];
  row.Mark = FOptionsSettings->GetDefaultShortCutFor(row.Id);
  row.Text = services::ShortCutToText(std::uint16_t(row.Mark));
}

void TVlxOptionsEditor::SetShortcut(int aRow, std::uint16_t aShortCut) {
  if (aRow < 0 || aRow >= FShortcuts.size() || FShortcuts[aRow].IsCategory()) return;
  FShortcuts[aRow].Mark = aShortCut;
  FShortcuts[aRow].Text = services::ShortCutToText(aShortCut);
}

// The shortcut is parsed from the text, because an unchanged row has a mark of 0 whatever shortcut
// it shows. Category rows and rows out of range give 0.
std::uint16_t TVlxOptionsEditor::RowShortCut(int aRow) const {
  if (aRow < 0 || aRow >= FShortcuts.size() || FShortcuts[aRow].IsCategory()) return 0;
  return services::TextToShortCut(FShortcuts[aRow].Text);
}

QStringList TVlxOptionsEditor::ResetCommandCaptions() {
  QStringList captions;
  for (const TResetCommand& command : ResetCommands) captions << QString::fromLatin1(command.Caption);
  return captions;
}

// Runs in three steps: refuse if a project is open and the command ends the program, ask, then
// reset. The switch has to agree with EndsProgram in the table: cases that return close the
// dialog, and cases that break go on to end the program. Changing one without the other would make
// the note in the question untrue.
TVlxResetOutcome TVlxOptionsEditor::RunReset(TVlxOptionsReset aReset) {
  const TResetCommand& command = ResetCommands[int(aReset)];
  QString question = rtl::Format(QStringLiteral("The following settings will be reset: \"%s\".\r\nThis action can't "
                                                "be undone. Do you want to continue ?"),
                                 {ResetGroupName(aReset)});
  if (command.EndsProgram) {
    // Checked before the question, so the user is not asked to confirm something that would then
    // be refused. An unset callback counts as no open project.
    if (IsProjectOpen && IsProjectOpen()) {
      NotifyDialogUser(QStringLiteral("This action can only be performed when projects are closed. Please close any "
                                      "open projects and try again."),
                       services::TMsgDlgType::mtError, services::mbOK);
      return TVlxResetOutcome::Nothing;
    }
    question += QStringLiteral("\r\n\r\nNote: The application will be automatically closed when done.");
  }
  const services::TMsgDlgType kind =
      command.EndsProgram ? services::TMsgDlgType::mtWarning : services::TMsgDlgType::mtConfirmation;
  // Any answer but Yes, a closed box included, leaves the settings untouched.
  if (NotifyDialogUser(question, kind, services::mbYes | services::mbNo) != mrYes) return TVlxResetOutcome::Nothing;
  switch (aReset) {
    case TVlxOptionsReset::History:
      FOptionsSettings->ResetRecentHistory();
      services::PostMessageToAllForms(msgWelcomeHistoryRefresh, 0, 0);
      return TVlxResetOutcome::CloseDialog;
    case TVlxOptionsReset::FormsPanelsToolbars: FOptionsSettings->ResetFormsDocksToolbars(); break;
    case TVlxOptionsReset::GeneralSettings:
      FOptionsSettings->ResetGeneralSettings();
      FireSettingsChanged();
      break;
    case TVlxOptionsReset::Compilers:
      FOptionsSettings->ResetCompilers();
      // Reads back only this group, so the fields match the store again and edits on the other
      // pages stay as they are. The two cases below do the same for their groups.
      LoadCompilers();
      return TVlxResetOutcome::CloseDialog;
    case TVlxOptionsReset::CustomPaths:
      FOptionsSettings->ResetCustomPaths();
      LoadUserPaths();
      return TVlxResetOutcome::CloseDialog;
    case TVlxOptionsReset::KeyboardShortcuts:
      FOptionsSettings->ResetKeyboardShortcuts();
      LoadShortcuts();
      return TVlxResetOutcome::CloseDialog;
    case TVlxOptionsReset::Everything: FOptionsSettings->ResetAll(); break;
  }
  // Set only for the commands that break out of the switch. The flag is not cleared again in this
  // class, so a caller can still ask EndRequested after the dialog has closed.
  FEndRequested = true;
  return TVlxResetOutcome::EndApplication;
}

// ---- The shortcut editor ----

std::uint16_t CapturedShortCut(std::uint16_t aVirtualKey, services::TShiftState aShift) {
  constexpr std::uint16_t vkShift = 0x10, vkControl = 0x11, vkMenu = 0x12;
  // A code above 0xFF is refused just like 0, which keeps the key itself within the low byte of
  // the result.
  if (aVirtualKey == 0 || aVirtualKey > 0xFF) return 0;
  std::uint16_t shortCut = aVirtualKey;
  // A modifier's own flag is left out while it is the key pressed. Ctrl alone gives plain 0x11,
  // Ctrl with S (0x53) gives 0x53 with the Ctrl flag, and Shift pressed while Ctrl is held gives
  // 0x10 with the Ctrl flag.
  if ((aShift & services::ssShift) && aVirtualKey != vkShift) shortCut |= services::scShift;
  if ((aShift & services::ssCtrl) && aVirtualKey != vkControl) shortCut |= services::scCtrl;
  if ((aShift & services::ssAlt) && aVirtualKey != vkMenu) shortCut |= services::scAlt;
  return shortCut;
}

TVlxShortcutEditor::TVlxShortcutEditor(std::uint16_t aShortCut) : FShortCut(aShortCut) {}

// Each key down replaces the shortcut held so far, so pressing Ctrl and then S passes through Ctrl
// alone before it ends at Ctrl+S. A repeat from a key held down gives the same value and returns
// false, so the caller need not refresh its text.
bool TVlxShortcutEditor::KeyDown(std::uint16_t aVirtualKey, services::TShiftState aShift) {
  const std::uint16_t shortCut = CapturedShortCut(aVirtualKey, aShift);
  if (shortCut == 0 || shortCut == FShortCut) return false;
  FShortCut = shortCut;
  return true;
}

}  // namespace vlx::app
