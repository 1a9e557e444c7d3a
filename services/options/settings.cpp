/*
 * Holds the user's settings in memory and converts keyboard shortcuts between a 16-bit code and
 * text. The constructor loads the members from the settings store and the destructor saves them,
 * so most setters and resets change memory alone; the language flag and the form sizes go straight
 * to the store. Simple values pass through the table in Settings(), while recent lists and
 * shortcuts have their own load and save steps. Defaults must be applied before a group is read,
 * because loading keeps a member's value when the store has none.
 */
#include "services/options/settings.h"

#include <QDir>
#include <QFileInfo>
#include <climits>

#include "platform/rtl/log_categories.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"
#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_paths.h"

namespace vlx::services {

using settings::TRegistry;

// --- Shortcut texts ---

namespace {

// Serves both directions: ShortCutToText calls it for one code and TextToShortCut searches through
// it, so no two codes may share a name. An empty result means the code has no name and cannot
// appear in a shortcut text.
QString KeyName(std::uint16_t aKey) {
  switch (aKey) {
    case 0x08: return QStringLiteral("BkSp");
    case 0x09: return QStringLiteral("Tab");
    case 0x0D: return QStringLiteral("Enter");
    case 0x10: return QStringLiteral("Shift");  // a modifier key as the shortcut's own key
    case 0x11: return QStringLiteral("Ctrl");
    case 0x12: return QStringLiteral("Alt");
    case 0x1B: return QStringLiteral("Esc");
    case 0x20: return QStringLiteral("Space");
    case 0x21: return QStringLiteral("PgUp");
    case 0x22: return QStringLiteral("PgDn");
    case 0x23: return QStringLiteral("End");
    case 0x24: return QStringLiteral("Home");
    case 0x25: return QStringLiteral("Left");
    case 0x26: return QStringLiteral("Up");
    case 0x27: return QStringLiteral("Right");
    case 0x28: return QStringLiteral("Down");
    case 0x2D: return QStringLiteral("Ins");
    case 0x2E: return QStringLiteral("Del");
    case 0x6A: return QStringLiteral("Num *");
    case 0x6B: return QStringLiteral("Num +");
    case 0x6D: return QStringLiteral("Num -");
    case 0x6E: return QStringLiteral("Num Del");
    case 0x6F: return QStringLiteral("Num /");
    case 0xBA: return QStringLiteral(";");
    case 0xBB: return QStringLiteral("=");
    case 0xBC: return QStringLiteral(",");
    case 0xBD: return QStringLiteral("-");
    case 0xBE: return QStringLiteral(".");
    case 0xBF: return QStringLiteral("/");
    case 0xC0: return QStringLiteral("`");
    case 0xDB: return QStringLiteral("[");
    case 0xDC: return QStringLiteral("\\");
    case 0xDD: return QStringLiteral("]");
    case 0xDE: return QStringLiteral("'");
    default: break;
  }
  // These key codes equal the character codes, so 0x4E gives "N".
  if ((aKey >= '0' && aKey <= '9') || (aKey >= 'A' && aKey <= 'Z')) return QString(QChar(aKey));
  // 0x65 gives "Num 5".
  if (aKey >= 0x60 && aKey <= 0x69) return QStringLiteral("Num %1").arg(aKey - 0x60);
  // Subtracting 0x6F makes the names start at one: 0x70 gives "F1" and 0x87 gives "F24".
  if (aKey >= 0x70 && aKey <= 0x87) return QStringLiteral("F%1").arg(aKey - 0x6F);
  return QString();
}

struct TModifier {
  const char* Text;
  std::uint16_t Bit;
};
// This order fixes the order in the produced text, Shift before Ctrl before Alt; parsing accepts
// them in any order.
const TModifier Modifiers[] = {{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}};

}  // namespace

QString ShortCutToText(std::uint16_t aShortCut) {
  const QString name = KeyName(aShortCut & 0xFF);
  // Modifiers with an unnamed key give an empty text, not a dangling "Ctrl+".
  if (name.isEmpty()) return QString();
  QString text;
  for (const TModifier& m : Modifiers)
    if (aShortCut & m.Bit) text += QString::fromLatin1(m.Text);
  return text + name;
}

std::uint16_t TextToShortCut(const QString& aText) {
  QString rest = aText;
  std::uint16_t modifiers = 0;
  // Passes repeat until one strips nothing, which makes the order of modifiers free:
  // "ctrl+shift+n" loses "ctrl+" in the first pass and "shift+" in the second, leaving "n" for the
  // key search.
  for (bool found = true; found;) {
    found = false;
    for (const TModifier& m : Modifiers) {
      const QString prefix = QString::fromLatin1(m.Text);
      // "Num +" and "+" alone are key names, not modifiers.
      if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
        modifiers |= m.Bit;
        rest = rest.mid(prefix.size());
        found = true;
      }
    }
  }
  // Finds the key by trying the name of each code; "n" matches "N" at 0x4E. The counter has to be
  // wider than 8 bits, or it would wrap to 0 after 0xFF and the loop would not end.
  for (std::uint16_t key = 0x08; key <= 0xFF; ++key) {
    const QString name = KeyName(key);
    if (!name.isEmpty() && QString::compare(name, rest, Qt::CaseInsensitive) == 0) return modifiers | key;
  }
  // An unknown key name discards the modifiers found so far as well; 0 means no shortcut.
  return 0;
}

void TVlxShortCut::SetShortCutValue(std::uint16_t aValue) {
  if (aValue == FShortCutValue) return;
  FShortCutValue = aValue;
  // The text is rebuilt from the code so that the two fields describe the same shortcut.
  FShortCutText = ShortCutToText(aValue);
}

void TVlxShortCut::SetShortCutText(const QString& aText) {
  if (aText == FShortCutText) return;
  // The text is kept as typed, even if it names no key and the value becomes 0. So "ctrl+n" stays
  // in lower case here, whereas setting the value would produce "Ctrl+N".
  FShortCutText = aText;
  FShortCutValue = TextToShortCut(aText);
}

namespace {
void SplitShortCut(std::uint16_t aValue, std::uint16_t& aKey, TShiftState& aShift) {
  // The low byte is the key and the modifiers are separate bits above it.
  aKey = aValue & 0xFF;
  aShift = 0;
  if (aValue & scShift) aShift |= ssShift;
  if (aValue & scCtrl) aShift |= ssCtrl;
  if (aValue & scAlt) aShift |= ssAlt;
}
bool SplitShortCutIs(std::uint16_t aValue, std::uint16_t aKey, TShiftState aShift) {
  std::uint16_t key = 0;
  TShiftState shift = 0;
  SplitShortCut(aValue, key, shift);
  // The shift states must be equal, not merely overlap: a shortcut with Ctrl does not match while
  // Shift is held too.
  return key == aKey && shift == aShift;
}
}  // namespace

void TVlxShortCut::ShortCutToKey(std::uint16_t& aKey, TShiftState& aShift) const {
  SplitShortCut(FShortCutValue, aKey, aShift);
}

bool TVlxShortCut::IsShortCutFor(std::uint16_t aKey, TShiftState aShift) const {
  return SplitShortCutIs(FShortCutValue, aKey, aShift);
}

// --- The settings holder ---

TVlxCliOptionsSettingsHooks& VlxCliOptionsSettingsHooks() {
  // One instance for the whole program, built on first use, so code that installs hooks early does
  // not depend on the initialisation order of the units.
  static TVlxCliOptionsSettingsHooks hooks;
  return hooks;
}

namespace {

// Built during this unit's static initialisation, so a settings holder must not be created by a
// static object of another unit, which might run first.
const QString RootKey = QString::fromLatin1(VlxSettingsRootKey);
QString SubKey(const char* aName) { return RootKey + u'\\' + QString::fromLatin1(aName); }

// Network paths ("//server/share") are not registered with the desktop and not reduced to folders.
bool IsNetworkPath(const QString& aPath) { return aPath.startsWith(QStringLiteral("//")); }

// A system folder beside the program, or in ../share/vlx6/ when installed there.
QString SystemFolder(const QString& aName) {
  // The folder names are joined without a separator, so GetProgramFolder() has to end in a slash.
  const QString beside = GetProgramFolder() + aName + u'/';
  const QString installed = GetProgramFolder() + QStringLiteral("../share/vlx6/") + aName + u'/';
  // The folder beside the program wins when both exist. When neither does, the path beside the
  // program is still returned, so a caller cannot take the folder's existence for granted.
  if (!QFileInfo(beside).isDir() && QFileInfo(installed).isDir()) return ExpandFileName(installed);
  return ExpandFileName(beside);
}

// The low byte is a key code as in KeyName and the higher bits are modifiers: in 0x4071 the byte
// 0x71 is F2. The ids are compared exactly and also name the stored user shortcuts, so changing
// the spelling of one detaches it from its callers and from saved values.
const std::pair<const char*, std::uint16_t> DefaultShortcuts[] = {
    {"Help", 0x0070},
    {"FocusPanelToc", 0x4071},
    {"FocusPanelEditor", 0x4072},
    {"FocusPanelLibrary", 0x4073},
    {"FocusPanelKeywords", 0x4074},
    {"FocusPanelFindResuls", 0x4075},
    {"FocusPanelTopicProperties", 0x4076},
    {"StyleNormal", 0x604E},
    {"StylePromotePara", 0xA025},
    {"StyleDemotePara", 0xA027},
    {"StyleHeading1", 0xC031},
    {"StyleHeading2", 0xC032},
    {"StyleHeading3", 0xC033},
    {"ZoomPlus", 0x406B},
    {"ZoomMinus", 0x406D},
    {"ZoomReset", 0x4060},
};

}  // namespace

TVlxCliOptionsSettings::TVlxCliOptionsSettings() : TVlxCliOptionsSettings(settings::TVlxSettingsStore::User()) {}

// Loading happens at once, so the object has defaults or stored values before anyone can call a
// getter.
TVlxCliOptionsSettings::TVlxCliOptionsSettings(settings::TVlxSettingsStore& aStore) : FStore(aStore) {
  LoadFromRegistry();
}

TVlxCliOptionsSettings::~TVlxCliOptionsSettings() {
  // An exception that leaves a destructor ends the program, so a failed save is logged and the
  // changes of this run are lost.
  try {
    SaveToRegistry();
  } catch (const std::exception& e) {
    qCWarning(rtl::lcServices, "%s", e.what());
  }
}

// Read from the store on each call instead of from a member; a missing key or value counts as
// false.
bool TVlxCliOptionsSettings::GetLanguageChangedSinceLastRun() {
  TRegistry reg(FStore);
  return reg.OpenKeyReadOnly(RootKey) && reg.ReadBool(QStringLiteral("LangChanged"), false);
}

// Written immediately, not with the other settings in SaveToRegistry, and an error here reaches
// the caller.
void TVlxCliOptionsSettings::SetLanguageChangedSinceLastRun(bool aValue) {
  TRegistry reg(FStore);
  reg.OpenKey(RootKey, true);
  reg.WriteBool(QStringLiteral("LangChanged"), aValue);
  reg.CloseKey();
}

// --- Folders ---

QString TVlxCliOptionsSettings::GetBaseSystemPath() const { return GetProgramFolder(); }
// The system folders are looked up anew on each call and are not user settings, so no reset or
// load affects them.
QString TVlxCliOptionsSettings::GetDictionariesSystemPath() const {
  return SystemFolder(QStringLiteral("Dictionaries"));
}
QString TVlxCliOptionsSettings::GetScriptsSystemPath() const { return SystemFolder(QStringLiteral("Scripts")); }
QString TVlxCliOptionsSettings::GetStylesSystemPath() const { return SystemFolder(QStringLiteral("Styles")); }
QString TVlxCliOptionsSettings::GetSyntaxHighlightersSystemPath() const {
  return SystemFolder(QStringLiteral("Syntax"));
}
QString TVlxCliOptionsSettings::GetTemplatesSystemPath() const { return SystemFolder(QStringLiteral("Templates")); }
QString TVlxCliOptionsSettings::GetVendorsSystemPath() const { return SystemFolder(QStringLiteral("Vendors")); }

QString TVlxCliOptionsSettings::DefaultUserFolder(const QString& aName) {
  return GetDocumentsFolder() + QStringLiteral("Vellarix/") + aName + u'/';
}

// An empty custom path means the default folder, which is why ApplyDefaults can simply clear the
// path members. A custom "/data/styles" comes back with a trailing slash, so callers can append a
// file name directly.
QString TVlxCliOptionsSettings::UserPath(const QString& aCustom, const QString& aName) {
  return ExpandFileName(aCustom.isEmpty() ? DefaultUserFolder(aName) : IncludeTrailingPathDelimiter(aCustom));
}

QString TVlxCliOptionsSettings::GetDictionariesUserPath() const {
  return UserPath(FDictionariesUserPath, QStringLiteral("Dictionaries"));
}
QString TVlxCliOptionsSettings::GetScriptsUserPath() const {
  return UserPath(FScriptsUserPath, QStringLiteral("Scripts"));
}
QString TVlxCliOptionsSettings::GetStylesUserPath() const {
  return UserPath(FStylesUserPath, QStringLiteral("Styles"));
}
QString TVlxCliOptionsSettings::GetSyntaxHighlightersUserPath() const {
  return UserPath(FSyntaxHighlightersUserPath, QStringLiteral("Syntax"));
}
QString TVlxCliOptionsSettings::GetTemplatesUserPath() const {
  return UserPath(FTemplatesUserPath, QStringLiteral("Templates"));
}
QString TVlxCliOptionsSettings::GetOutputUserPath() const {
  return UserPath(FOutputUserPath, QStringLiteral("Output"));
}
QString TVlxCliOptionsSettings::GetProjectsUserPath() const {
  return UserPath(FProjectsUserPath, QStringLiteral("Projects"));
}

void TVlxCliOptionsSettings::SetDictionariesUserPath(const QString& aValue) {
  // An empty value is replaced by the full default path, so after this call the member is not
  // empty and the path itself is saved, unlike after ResetCustomPaths.
  const QString value = aValue.isEmpty() ? DefaultUserFolder(QStringLiteral("Dictionaries")) : aValue;
  // Skips a needless reload. The raw texts are compared, so "/a" and "/a/" count as different.
  if (value == FDictionariesUserPath) return;
  FDictionariesUserPath = value;
  // Runs after the member is set, so a hook that asks for the dictionaries folder gets the new
  // one. Loading and resets write the member through the settings table and do not call this hook.
  if (VlxCliOptionsSettingsHooks().ReloadDictionaries) VlxCliOptionsSettingsHooks().ReloadDictionaries();
}

void TVlxCliOptionsSettings::SetTemplatesUserPath(const QString& aValue) {
  // Same steps as for the dictionaries, with the template list as the thing to refresh.
  const QString value = aValue.isEmpty() ? DefaultUserFolder(QStringLiteral("Templates")) : aValue;
  if (value == FTemplatesUserPath) return;
  FTemplatesUserPath = value;
  if (VlxCliOptionsSettingsHooks().UpdateTemplateList) VlxCliOptionsSettingsHooks().UpdateTemplateList();
}

QString TVlxCliOptionsSettings::GetLastProjectOpenSavePath() const {
  // Only the newest place is tried; if its folder is gone, older places are not considered.
  // AddRecentPlace strips the trailing delimiter while DefaultUserFolder adds one, so callers must
  // not count on either form.
  if (!FRecentPlaces.isEmpty() && QFileInfo(FRecentPlaces.front().path).isDir()) return FRecentPlaces.front().path;
  return DefaultUserFolder(QStringLiteral("Projects"));
}

QString TVlxCliOptionsSettings::GetChmCompilerUserPath() {
  // A remembered compiler is used only while its file still exists; otherwise the PATH folders are
  // searched in order.
  if (!FChmCompilerUserPath.isEmpty() && QFileInfo(FChmCompilerUserPath).isFile()) return FChmCompilerUserPath;
  // Only absolute PATH folders: a relative or empty entry would pick a program of the current folder.
  for (const QString& folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
    const QFileInfo candidate(folder + QStringLiteral("/chmcmd"));
    if (QDir::isAbsolutePath(folder) && candidate.isFile() && candidate.isExecutable()) {
      // The find goes into the setting itself, so the next call returns early and SaveToRegistry
      // stores the path as "HtmlHelpWS".
      FChmCompilerUserPath = candidate.absoluteFilePath();
      break;
    }
  }
  // Without a find this is the old value, either empty or a path that is not a file, so the caller
  // has to check it.
  return FChmCompilerUserPath;
}

// --- Recent lists ---

void TVlxCliOptionsSettings::AddRecentEntry(TVlxCliOptionsSettingsRecentList& aList,
                                            const TVlxCliOptionsSettingsRecentItem& aItem) {
  // Paths are case-sensitive here: only the same path moves its entry to the top.
  for (qsizetype i = 0; i < aList.size(); ++i) {
    if (aList[i].path == aItem.path) {
      // With a, b, c in the list, adding c gives c, a, b. Returning here keeps each path in the
      // list once.
      aList.move(i, 0);
      return;
    }
  }
  while (aList.size() > 8) aList.removeLast();
  // The newest entry stands first; loading, saving and GetLastProjectOpenSavePath rely on that.
  aList.insert(0, aItem);
}

void TVlxCliOptionsSettings::AddRecentProject(const QString& aValue) {
  const QString path = ExpandFileName(rtl::Trim(aValue));
  if (path.isEmpty()) return;
  // The hook runs for a project that is already listed too, and also while the lists are loaded if
  // it is installed by then.
  if (path.size() >= 3 && !IsNetworkPath(path) && VlxCliOptionsSettingsHooks().AddToRecentDocuments)
    VlxCliOptionsSettingsHooks().AddToRecentDocuments(path);
  // Only the path is saved; the display name is derived again when loading passes the path through
  // this method.
  AddRecentEntry(FRecentProjects, {ExtractFileName(path), path});
}

void TVlxCliOptionsSettings::AddRecentHttpServerPaths(const QString& aValue) {
  const QString path = ExpandFileName(rtl::Trim(aValue));
  if (path.isEmpty()) return;
  AddRecentEntry(FRecentHttpServerPaths, {ExtractFileName(path), path});
}

void TVlxCliOptionsSettings::AddRecentPlace(const QString& aValue) {
  QString path = ExpandFileName(rtl::Trim(aValue));
  if (path.isEmpty()) return;
  // A file is reduced to its folder, so "/home/docs/a.txt" is recorded as the place "/home/docs".
  if (path.size() >= 3 && !IsNetworkPath(path) && QFileInfo(path).isFile()) path = ExtractFilePath(path);
  // This has to come before ExtractFileName, which would find an empty name after a trailing
  // slash.
  path = ExcludeTrailingPathDelimiter(path);
  AddRecentEntry(FRecentPlaces, {ExtractFileName(path), path});
}

// --- General settings ---

void TVlxCliOptionsSettings::SetZoomLevel(int aValue) {
  if (aValue == FZoomLevel) return;
  // 5 becomes 10 and 900 becomes 500. The "ZoomLevel" row in Settings() has the same limits for
  // loaded values, so change both together.
  FZoomLevel = qBound(10, aValue, 500);
}

bool TVlxCliOptionsSettings::IsFindPanelVisible(const QString& aControlName) const {
  // Control names are matched without regard to case, so a panel is not listed twice under
  // different spellings.
  return FVisibleFindPanels.contains(aControlName, Qt::CaseInsensitive);
}

void TVlxCliOptionsSettings::SetFindPanelVisible(const QString& aControlName, bool isVisible) {
  const bool present = IsFindPanelVisible(aControlName);
  // Nothing happens when the panel is already in the wanted state.
  if (isVisible && !present) FVisibleFindPanels.append(aControlName);
  else if (!isVisible && present)
    FVisibleFindPanels.removeIf([&](const QString& s) { return rtl::AnsiSameText(s, aControlName); });
}

// --- Shortcuts ---

std::uint16_t TVlxCliOptionsSettings::GetDefaultShortCutFor(const QString& aShortCutId) const {
  for (const auto& [id, code] : DefaultShortcuts)
    if (aShortCutId == QLatin1String(id)) return code;
  // An unknown id has no default and yields 0, the code for no shortcut.
  return 0;
}

TVlxShortCut TVlxCliOptionsSettings::GetShortCutFor(const QString& aShortCutId) const {
  const auto it = FShortcutList.find(aShortCutId);
  // A user shortcut replaces the default entirely. The caller gets a copy, so changing it has no
  // effect here; SetShortCutFor is the way to store one.
  if (it != FShortcutList.end()) return it->second;
  TVlxShortCut shortcut;
  shortcut.SetShortCutValue(GetDefaultShortCutFor(aShortCutId));
  return shortcut;
}

bool TVlxCliOptionsSettings::IsShortCutFor(const QString& aShortCutId, std::uint16_t Key, TShiftState Shift) const {
  const auto it = FShortcutList.find(aShortCutId);
  if (it != FShortcutList.end()) return it->second.IsShortCutFor(Key, Shift);
  // The default code is compared directly, which avoids building a shortcut text for each key
  // press that is checked. For an id without a default the code is 0, which matches only key 0
  // with no modifiers.
  return SplitShortCutIs(GetDefaultShortCutFor(aShortCutId), Key, Shift);
}

void TVlxCliOptionsSettings::SetShortCutFor(const QString& aShortCutId, std::uint16_t aShortCutValue) {
  TVlxShortCut shortcut;
  shortcut.SetShortCutValue(aShortCutValue);
  // Stored as a user shortcut even if it equals the default, so it is saved and outlives a later
  // change of the default table.
  FShortcutList[aShortCutId] = shortcut;
}

// --- The settings table ---

// Each user setting once: its value name in the store, its group (the key it is stored under and
// the reset that restores it), its member and its default. Load and save go through the rows in
// this order, which is the order of the values in the file.
enum class TVlxCliOptionsSettings::TSettingGroup { General, Forms, Compilers, CustomPaths };

// Exactly one of the four member pointers is set in a row, and it also decides the type used in
// the store. Designated initialisers must follow the order of the fields, so moving a field means
// reordering the rows.
struct TVlxCliOptionsSettings::TSetting {
  const char* Name;
  TSettingGroup Group;
  bool TVlxCliOptionsSettings::*Flag = nullptr;
  int TVlxCliOptionsSettings::*Number = nullptr;
  QString TVlxCliOptionsSettings::*Text = nullptr;
  QStringList TVlxCliOptionsSettings::*List = nullptr;  // stored as one text, the items joined by "|"
  int Default = 0;                                      // of a flag or a number; texts and lists: empty
  int Min = INT_MIN;                                    // a number read outside is clamped
  int Max = INT_MAX;
};

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const TVlxCliOptionsSettings::TSetting> TVlxCliOptionsSettings::Settings() {
  using T = TVlxCliOptionsSettings;
  using G = TSettingGroup;
  // A new simple setting needs a member and a row here, and defaults, load and save then cover it.
  // Names must be unique among General, Compilers and CustomPaths together, since those three
  // groups share the root key. Renaming a row leaves the value stored under the old name unread.
  static const TSetting rows[] = {
      {.Name = "AutoHideScrollbars", .Group = G::General, .Flag = &T::FAutoHideScrollBars, .Default = true},
      {.Name = "CustomColors", .Group = G::General, .Text = &T::FCustomColors},
      {.Name = "HideCustomization", .Group = G::General, .Flag = &T::FHideGenerationCustomization, .Default = true},
      {.Name = "HttpServerPort", .Group = G::General, .Number = &T::FHttpServerPortDefault, .Default = 8080},
      {.Name = "ShowHttpServerWarn", .Group = G::General, .Flag = &T::FShowAgainHttpServerWarning, .Default = true},
      {.Name = "ShowBreadCrumb", .Group = G::General, .Flag = &T::FShowBreadcrumb, .Default = true},
      {.Name = "ShowRSS", .Group = G::General, .Flag = &T::FShowRss},
      {.Name = "ShowRuler", .Group = G::General, .Flag = &T::FShowRuler},
      {.Name = "ShowSpecialChars", .Group = G::General, .Flag = &T::FShowSpecialChars},
      {.Name = "VisibleFindPanels", .Group = G::General, .List = &T::FVisibleFindPanels},
      {.Name = "ZoomLevel", .Group = G::General, .Number = &T::FZoomLevel, .Default = 100, .Min = 10, .Max = 500},
      {.Name = "BuildSplitterPos", .Group = G::Forms, .Number = &T::FBuildSplitterPos},
      {.Name = "HtmlHelpWS", .Group = G::Compilers, .Text = &T::FChmCompilerUserPath},
      {.Name = "KindleGen", .Group = G::Compilers, .Text = &T::FKindleGenUserPath},
      {.Name = "QtHelp", .Group = G::Compilers, .Text = &T::FQtCompilerUserPath},
      {.Name = "UseSystemChmDecompiler", .Group = G::Compilers, .Flag = &T::FChmDecompilerUseSystem},
      {.Name = "UserPathOutput", .Group = G::CustomPaths, .Text = &T::FOutputUserPath},
      {.Name = "UserPathDictionaries", .Group = G::CustomPaths, .Text = &T::FDictionariesUserPath},
      {.Name = "UserPathProjects", .Group = G::CustomPaths, .Text = &T::FProjectsUserPath},
      {.Name = "UserPathScripts", .Group = G::CustomPaths, .Text = &T::FScriptsUserPath},
      {.Name = "UserPathStyles", .Group = G::CustomPaths, .Text = &T::FStylesUserPath},
      {.Name = "UserPathSyntax", .Group = G::CustomPaths, .Text = &T::FSyntaxHighlightersUserPath},
      {.Name = "UserPathTemplates", .Group = G::CustomPaths, .Text = &T::FTemplatesUserPath},
  };
  return rows;
}

void TVlxCliOptionsSettings::ApplyDefaults(TSettingGroup aGroup) {
  for (const TSetting& row : Settings()) {
    if (row.Group != aGroup) continue;
    // Flags and numbers share the integer Default: a row without one gives false or 0.
    if (row.Flag) this->*row.Flag = row.Default != 0;
    if (row.Number) this->*row.Number = row.Default;
    if (row.Text) (this->*row.Text).clear();
    if (row.List) (this->*row.List).clear();
  }
}

// The caller has to open the group's key first and apply the defaults, because each read passes
// the member's current value as the fallback for a missing one.
void TVlxCliOptionsSettings::LoadGroup(TRegistry& aReg, TSettingGroup aGroup) {
  for (const TSetting& row : Settings()) {
    if (row.Group != aGroup) continue;
    const QString name = QLatin1String(row.Name);
    if (row.Flag) this->*row.Flag = aReg.ReadBool(name, this->*row.Flag);
    // A stored zoom of 900 loads as 500. Rows without limits span the whole int range, so their
    // numbers pass unchanged.
    if (row.Number) this->*row.Number = qBound(row.Min, aReg.ReadInteger(name, this->*row.Number), row.Max);
    if (row.Text) this->*row.Text = aReg.ReadString(name, this->*row.Text);
    if (row.List) {
      const QString text = aReg.ReadString(name, (this->*row.List).join(u'|'));
      // Splitting an empty text would give a list with one empty item, so that case is handled
      // apart.
      this->*row.List = text.isEmpty() ? QStringList() : text.split(u'|');
    }
  }
}

// Writes every row of the group, defaults included, into whichever key the caller has opened.
void TVlxCliOptionsSettings::SaveGroup(TRegistry& aReg, TSettingGroup aGroup) const {
  for (const TSetting& row : Settings()) {
    if (row.Group != aGroup) continue;
    const QString name = QLatin1String(row.Name);
    if (row.Flag) aReg.WriteBool(name, this->*row.Flag);
    if (row.Number) aReg.WriteInteger(name, this->*row.Number);
    if (row.Text) aReg.WriteString(name, this->*row.Text);
    // An item must not contain "|", or it would come back from LoadGroup as two items.
    if (row.List) aReg.WriteString(name, (this->*row.List).join(u'|'));
  }
}

// --- Groups and resets ---

void TVlxCliOptionsSettings::ResetAll() {
  // Each step below also sets its own bit in FResetStatus, so the result is the same as calling
  // the resets one by one.
  ResetRecentHistory();
  ResetGeneralSettings();
  ResetFormsDocksToolbars();
  ResetCompilers();
  ResetCustomPaths();
  ResetKeyboardShortcuts();
}

// Only memory is cleared here; the stored entries go at the next SaveToRegistry, where
// ReplaceValues sees that the names differ.
void TVlxCliOptionsSettings::ResetRecentHistory() {
  FRecentHttpServerPaths.clear();
  FRecentPlaces.clear();
  FRecentProjects.clear();
  FResetStatus |= rsRecentHistory;
}

void TVlxCliOptionsSettings::ResetGeneralSettings() {
  // Touches only the members of this group; the store keeps the old values until the next save.
  ApplyDefaults(TSettingGroup::General);
  FResetStatus |= rsGeneralSettings;
}

void TVlxCliOptionsSettings::ResetFormsDocksToolbars() {
  ApplyDefaults(TSettingGroup::Forms);
  TRegistry reg(FStore);
  // Form sizes have no members to reset, so their keys are removed from the store directly. If the
  // root key does not open, there is nothing to remove.
  if (reg.OpenKey(RootKey, false)) {
    for (const char* name : {"Forms", "Docking", "Bars"}) reg.DeleteKey(SubKey(name));
    // A failure of CloseKey is only logged, so the status bit below is still set.
    try {
      reg.CloseKey();
    } catch (const std::exception& e) {
      qCWarning(rtl::lcServices, "%s", e.what());
    }
  }
  // From now on FormSizeSave does nothing; otherwise a form closed later would write its old size
  // back into the key just deleted.
  FResetStatus |= rsFormsDocksToolbars;
}

void TVlxCliOptionsSettings::ResetCompilers() {
  ApplyDefaults(TSettingGroup::Compilers);
  FResetStatus |= rsCompilers;
}

void TVlxCliOptionsSettings::ResetCustomPaths() {
  ApplyDefaults(TSettingGroup::CustomPaths);
  FResetStatus |= rsCustomPaths;
}

void TVlxCliOptionsSettings::ResetKeyboardShortcuts() {
  // With no user entries left, GetShortCutFor and IsShortCutFor fall back to the default table.
  FShortcutList.clear();
  FResetStatus |= rsKeyboardShortcuts;
}

// --- Form sizes ---

void TVlxCliOptionsSettings::FormSizeLoad(IVlxSizableForm* aForm) {
  // When the command line asks for a settings reset, forms keep the size they were created with.
  // The global options may be absent, hence the null test.
  if (!aForm || (FOptionsGlobal && FOptionsGlobal->GetResetSettings())) return;
  TRegistry reg(FStore);
  if (!reg.OpenKeyReadOnly(SubKey("Forms"))) return;
  const int width = reg.ReadInteger(aForm->FormName() + QStringLiteral("Width"), 0);
  const int height = reg.ReadInteger(aForm->FormName() + QStringLiteral("Height"), 0);
  // A missing value reads as 0 and is ignored, as is a size not above the minimum: with a minimum
  // of 400, a stored 400 changes nothing and 401 is applied.
  if (width > aForm->FormMinWidth()) aForm->SetFormWidth(width);
  if (height > aForm->FormMinHeight()) aForm->SetFormHeight(height);
}

void TVlxCliOptionsSettings::FormSizeSave(IVlxSizableForm* aForm) {
  // After a reset of the forms group the sizes are not saved again in this run.
  if (!aForm || (FResetStatus & rsFormsDocksToolbars)) return;
  TRegistry reg(FStore);
  reg.OpenKey(SubKey("Forms"), true);
  // The value name starts with the form's name, so renaming a form loses its stored size.
  reg.WriteInteger(aForm->FormName() + QStringLiteral("Width"), aForm->FormWidth());
  reg.WriteInteger(aForm->FormName() + QStringLiteral("Height"), aForm->FormHeight());
  reg.CloseKey();
}

// --- Load and save ---

namespace {
// LoadFromRegistry pairs these keys by index with its adders and SaveToRegistry with its lists, so
// all three arrays must keep the same order.
const char* const RecentKeys[] = {"RecentHttpServerPaths", "RecentPlaces", "RecentProjects"};
}

void TVlxCliOptionsSettings::LoadFromRegistry() {
  // Declared before reg and therefore destroyed after it, so the burst spans all work done through
  // reg.
  const settings::TVlxSettingsStore::TBurst burst(FStore);
  TRegistry reg(FStore);
  // If the root key cannot be opened, the steps below still run but leave only defaults and empty
  // lists.
  const bool open = reg.OpenKeyReadOnly(RootKey);

  ApplyDefaults(TSettingGroup::General);
  if (open) LoadGroup(reg, TSettingGroup::General);

  ApplyDefaults(TSettingGroup::Forms);
  // This moves reg from the root key to a subkey, as do the recent lists, so the root has to be
  // opened again before its remaining groups are read.
  if (open && reg.OpenKeyReadOnly(SubKey("Forms"))) LoadGroup(reg, TSettingGroup::Forms);

  FRecentHttpServerPaths.clear();
  FRecentPlaces.clear();
  FRecentProjects.clear();
  using TAdd = void (TVlxCliOptionsSettings::*)(const QString&);
  const TAdd adders[] = {&TVlxCliOptionsSettings::AddRecentHttpServerPaths, &TVlxCliOptionsSettings::AddRecentPlace,
                         &TVlxCliOptionsSettings::AddRecentProject};
  for (int k = 0; k < 3; ++k) {
    if (!open || !reg.OpenKeyReadOnly(SubKey(RecentKeys[k]))) continue;
    const QStringList names = reg.GetValueNames();
    // The adders insert at the front, so the values are read from last to first: with a, b, c
    // stored, c goes in first and a last, which restores a, b, c. Going through the adders also
    // normalises the paths and merges duplicates.
    for (qsizetype i = names.size() - 1; i >= 0; --i) (this->*adders[k])(reg.ReadString(names[i]));
  }

  const bool rootOpen = open && reg.OpenKeyReadOnly(RootKey);
  ApplyDefaults(TSettingGroup::Compilers);
  // Compilers and CustomPaths live in the root key beside General, so reading them from the last
  // subkey would miss their values.
  if (rootOpen) LoadGroup(reg, TSettingGroup::Compilers);
  ApplyDefaults(TSettingGroup::CustomPaths);
  if (rootOpen) LoadGroup(reg, TSettingGroup::CustomPaths);

  FShortcutList.clear();
  if (open && reg.OpenKeyReadOnly(SubKey("Shortcuts"))) {
    TVlxShortCut working;
    for (const QString& name : reg.GetValueNames()) {
      working.SetShortCutText(reg.ReadString(name));
      // A text that names no key is left out, so its id falls back to the default shortcut. The
      // map receives a copy, which lets working be reused for the next name.
      if (!working.ShortCutText().isEmpty() && working.ShortCutValue() != 0) FShortcutList[name] = working;
    }
  }
}

namespace {

void ReplaceValues(TRegistry& aReg, const QStringList& aNames, const QStringList& aTexts) {
  // The same names in the same order are written in place, so a list that did not change makes
  // no edit; any other list replaces every value of the key.
  const QStringList stored = aReg.GetValueNames();
  // With 0, 1, 2 stored and only 0, 1 to write, all three are deleted first; otherwise the stale 2
  // would return at the next load.
  if (stored != aNames)
    for (const QString& name : stored) aReg.DeleteValue(name);
  // aNames and aTexts are parallel, so aTexts must be at least as long as aNames.
  for (qsizetype i = 0; i < aNames.size(); ++i) aReg.WriteString(aNames[i], aTexts[i]);
}

}  // namespace

// Writes the whole state in memory over the store without merging values changed there since the
// load. Errors pass to the caller; on destruction they are caught and logged.
void TVlxCliOptionsSettings::SaveToRegistry() {
  const settings::TVlxSettingsStore::TBurst burst(FStore);
  TRegistry reg(FStore);
  reg.OpenKey(RootKey, true);
  SaveGroup(reg, TSettingGroup::General);

  reg.OpenKey(SubKey("Forms"), true);
  SaveGroup(reg, TSettingGroup::Forms);

  const TVlxCliOptionsSettingsRecentList* lists[] = {&FRecentHttpServerPaths, &FRecentPlaces, &FRecentProjects};
  for (int k = 0; k < 3; ++k) {
    reg.OpenKey(SubKey(RecentKeys[k]), true);
    QStringList names, texts;
    for (qsizetype i = 0; i < lists[k]->size(); ++i) {
      // The position serves as the value name, so "0" is the most recent entry.
      names << QString::number(i);
      texts << (*lists[k])[i].path;
    }
    ReplaceValues(reg, names, texts);
  }

  // Back to the root key, since the loop above left reg in the key of the last recent list.
  reg.OpenKey(RootKey, true);
  SaveGroup(reg, TSettingGroup::Compilers);
  SaveGroup(reg, TSettingGroup::CustomPaths);

  reg.OpenKey(SubKey("Shortcuts"), true);
  QStringList ids, texts;
  for (const auto& [id, shortcut] : FShortcutList) {
    ids << id;
    // Shortcuts are stored as text, not as codes, so loading has to parse them with TextToShortCut
    // again.
    texts << shortcut.ShortCutText();
  }
  ReplaceValues(reg, ids, texts);
  reg.CloseKey();
}

}  // namespace vlx::services
