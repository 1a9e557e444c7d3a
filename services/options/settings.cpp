#include "services/options/settings.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"
#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_paths.h"

namespace vlx::shell {

using settings::TRegistry;

// --- Shortcut texts ---

namespace {

QString KeyName(std::uint16_t aKey) {
  switch (aKey) {
    case 0x08: return QStringLiteral("BkSp");
    case 0x09: return QStringLiteral("Tab");
    case 0x0D: return QStringLiteral("Enter");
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
  if ((aKey >= '0' && aKey <= '9') || (aKey >= 'A' && aKey <= 'Z')) return QString(QChar(aKey));
  if (aKey >= 0x60 && aKey <= 0x69) return QStringLiteral("Num %1").arg(aKey - 0x60);
  if (aKey >= 0x70 && aKey <= 0x87) return QStringLiteral("F%1").arg(aKey - 0x6F);
  return QString();
}

struct TModifier {
  const char* Text;
  std::uint16_t Bit;
};
const TModifier Modifiers[] = {{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}};

}  // namespace

QString ShortCutToText(std::uint16_t aShortCut) {
  const QString name = KeyName(aShortCut & 0xFF);
  if (name.isEmpty()) return QString();
  QString text;
  for (const TModifier& m : Modifiers)
    if (aShortCut & m.Bit) text += QString::fromLatin1(m.Text);
  return text + name;
}

std::uint16_t TextToShortCut(const QString& aText) {
  QString rest = aText;
  std::uint16_t modifiers = 0;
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
  for (std::uint16_t key = 0x08; key <= 0xFF; ++key) {
    const QString name = KeyName(key);
    if (!name.isEmpty() && QString::compare(name, rest, Qt::CaseInsensitive) == 0) return modifiers | key;
  }
  return 0;
}

void TVlxShortCut::SetShortCutValue(std::uint16_t aValue) {
  if (aValue == FShortCutValue) return;
  FShortCutValue = aValue;
  FShortCutText = ShortCutToText(aValue);
}

void TVlxShortCut::SetShortCutText(const QString& aText) {
  if (aText == FShortCutText) return;
  FShortCutText = aText;
  FShortCutValue = TextToShortCut(aText);
}

namespace {
void SplitShortCut(std::uint16_t aValue, std::uint16_t& aKey, TShiftState& aShift) {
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
  static TVlxCliOptionsSettingsHooks hooks;
  return hooks;
}

namespace {

const QString RootKey = QString::fromLatin1(VlxSettingsRootKey);
QString SubKey(const char* aName) { return RootKey + u'\\' + QString::fromLatin1(aName); }

// Network paths ("//server/share") are not registered with the desktop and not reduced to folders.
bool IsNetworkPath(const QString& aPath) { return aPath.startsWith(QStringLiteral("//")); }

// A system folder beside the program, or in ../share/vlx6/ when installed there.
QString SystemFolder(const QString& aName) {
  const QString beside = GetProgramFolder() + aName + u'/';
  const QString installed = GetProgramFolder() + QStringLiteral("../share/vlx6/") + aName + u'/';
  if (!QFileInfo(beside).isDir() && QFileInfo(installed).isDir()) return ExpandFileName(installed);
  return ExpandFileName(beside);
}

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

TVlxCliOptionsSettings::TVlxCliOptionsSettings(settings::TVlxSettingsStore& aStore) : FStore(aStore) {
  LoadFromRegistry();
}

TVlxCliOptionsSettings::~TVlxCliOptionsSettings() {
  try {
    SaveToRegistry();
  } catch (const std::exception& e) {
    qWarning("%s", e.what());
  }
}

bool TVlxCliOptionsSettings::GetLanguageChangedSinceLastRun() {
  TRegistry reg(FStore);
  return reg.OpenKeyReadOnly(RootKey) && reg.ReadBool(QStringLiteral("LangChanged"), false);
}

void TVlxCliOptionsSettings::SetLanguageChangedSinceLastRun(bool aValue) {
  TRegistry reg(FStore);
  reg.OpenKey(RootKey, true);
  reg.WriteBool(QStringLiteral("LangChanged"), aValue);
  reg.CloseKey();
}

// --- Folders ---

QString TVlxCliOptionsSettings::GetBaseSystemPath() const { return GetProgramFolder(); }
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
  const QString value = aValue.isEmpty() ? DefaultUserFolder(QStringLiteral("Dictionaries")) : aValue;
  if (value == FDictionariesUserPath) return;
  FDictionariesUserPath = value;
  if (VlxCliOptionsSettingsHooks().ReloadDictionaries) VlxCliOptionsSettingsHooks().ReloadDictionaries();
}

void TVlxCliOptionsSettings::SetTemplatesUserPath(const QString& aValue) {
  const QString value = aValue.isEmpty() ? DefaultUserFolder(QStringLiteral("Templates")) : aValue;
  if (value == FTemplatesUserPath) return;
  FTemplatesUserPath = value;
  if (VlxCliOptionsSettingsHooks().UpdateTemplateList) VlxCliOptionsSettingsHooks().UpdateTemplateList();
}

QString TVlxCliOptionsSettings::GetLastProjectOpenSavePath() const {
  if (!FRecentPlaces.isEmpty() && QFileInfo(FRecentPlaces.front().path).isDir()) return FRecentPlaces.front().path;
  return DefaultUserFolder(QStringLiteral("Projects"));
}

QString TVlxCliOptionsSettings::GetChmCompilerUserPath() {
  if (!FChmCompilerUserPath.isEmpty() && QFileInfo(FChmCompilerUserPath).isFile()) return FChmCompilerUserPath;
  const QString found = QStandardPaths::findExecutable(QStringLiteral("chmcmd"));
  if (!found.isEmpty()) FChmCompilerUserPath = found;
  return FChmCompilerUserPath;
}

// --- Recent lists ---

void TVlxCliOptionsSettings::AddRecentEntry(TVlxCliOptionsSettingsRecentList& aList,
                                            const TVlxCliOptionsSettingsRecentItem& aItem) {
  // Paths are case-sensitive here: only the same path moves its entry to the top.
  for (qsizetype i = 0; i < aList.size(); ++i) {
    if (aList[i].path == aItem.path) {
      aList.move(i, 0);
      return;
    }
  }
  while (aList.size() > 8) aList.removeLast();
  aList.insert(0, aItem);
}

void TVlxCliOptionsSettings::AddRecentProject(const QString& aValue) {
  const QString path = ExpandFileName(rtl::Trim(aValue));
  if (path.isEmpty()) return;
  if (path.size() >= 3 && !IsNetworkPath(path) && VlxCliOptionsSettingsHooks().AddToRecentDocuments)
    VlxCliOptionsSettingsHooks().AddToRecentDocuments(path);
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
  if (path.size() >= 3 && !IsNetworkPath(path) && QFileInfo(path).isFile()) path = ExtractFilePath(path);
  path = ExcludeTrailingPathDelimiter(path);
  AddRecentEntry(FRecentPlaces, {ExtractFileName(path), path});
}

// --- General settings ---

void TVlxCliOptionsSettings::SetZoomLevel(int aValue) {
  if (aValue == FZoomLevel) return;
  FZoomLevel = qBound(10, aValue, 500);
}

bool TVlxCliOptionsSettings::IsFindPanelVisible(const QString& aControlName) const {
  return FVisibleFindPanels.contains(aControlName, Qt::CaseInsensitive);
}

void TVlxCliOptionsSettings::SetFindPanelVisible(const QString& aControlName, bool isVisible) {
  const bool present = IsFindPanelVisible(aControlName);
  if (isVisible && !present) FVisibleFindPanels.append(aControlName);
  else if (!isVisible && present)
    FVisibleFindPanels.removeIf([&](const QString& s) { return rtl::AnsiSameText(s, aControlName); });
}

// --- Shortcuts ---

std::uint16_t TVlxCliOptionsSettings::GetDefaultShortCutFor(const QString& aShortCutId) const {
  for (const auto& [id, code] : DefaultShortcuts)
    if (aShortCutId == QLatin1String(id)) return code;
  return 0;
}

TVlxShortCut TVlxCliOptionsSettings::GetShortCutFor(const QString& aShortCutId) const {
  const auto it = FShortcutList.find(aShortCutId);
  if (it != FShortcutList.end()) return it->second;
  TVlxShortCut shortcut;
  shortcut.SetShortCutValue(GetDefaultShortCutFor(aShortCutId));
  return shortcut;
}

bool TVlxCliOptionsSettings::IsShortCutFor(const QString& aShortCutId, std::uint16_t Key, TShiftState Shift) const {
  const auto it = FShortcutList.find(aShortCutId);
  if (it != FShortcutList.end()) return it->second.IsShortCutFor(Key, Shift);
  return SplitShortCutIs(GetDefaultShortCutFor(aShortCutId), Key, Shift);
}

void TVlxCliOptionsSettings::SetShortCutFor(const QString& aShortCutId, std::uint16_t aShortCutValue) {
  TVlxShortCut shortcut;
  shortcut.SetShortCutValue(aShortCutValue);
  FShortcutList[aShortCutId] = shortcut;
}

// --- Groups and resets ---

void TVlxCliOptionsSettings::DefaultsGeneral() {
  FAutoHideScrollBars = true;
  FCustomColors.clear();
  FHideGenerationCustomization = true;
  FHttpServerPortDefault = 8080;
  FShowAgainHttpServerWarning = true;
  FShowBreadcrumb = true;
  FShowRss = false;
  FShowRuler = false;
  FShowSpecialChars = false;
  FVisibleFindPanels.clear();
  FZoomLevel = 100;
}

void TVlxCliOptionsSettings::DefaultsForms() { FBuildSplitterPos = 0; }

void TVlxCliOptionsSettings::DefaultsCompilers() {
  FChmCompilerUserPath.clear();
  FKindleGenUserPath.clear();
  FQtCompilerUserPath.clear();
  FChmDecompilerUseSystem = false;
}

void TVlxCliOptionsSettings::DefaultsCustomPaths() {
  FOutputUserPath.clear();
  FDictionariesUserPath.clear();
  FProjectsUserPath.clear();
  FScriptsUserPath.clear();
  FStylesUserPath.clear();
  FSyntaxHighlightersUserPath.clear();
  FTemplatesUserPath.clear();
}

void TVlxCliOptionsSettings::ResetAll() {
  ResetRecentHistory();
  ResetGeneralSettings();
  ResetFormsDocksToolbars();
  ResetCompilers();
  ResetCustomPaths();
  ResetKeyboardShortcuts();
}

void TVlxCliOptionsSettings::ResetRecentHistory() {
  FRecentHttpServerPaths.clear();
  FRecentPlaces.clear();
  FRecentProjects.clear();
  FResetStatus |= rsRecentHistory;
}

void TVlxCliOptionsSettings::ResetGeneralSettings() {
  DefaultsGeneral();
  FResetStatus |= rsGeneralSettings;
}

void TVlxCliOptionsSettings::ResetFormsDocksToolbars() {
  DefaultsForms();
  TRegistry reg(FStore);
  if (reg.OpenKey(RootKey, false)) {
    for (const char* name : {"Forms", "Docking", "Bars"}) reg.DeleteKey(SubKey(name));
    try {
      reg.CloseKey();
    } catch (const std::exception& e) {
      qWarning("%s", e.what());
    }
  }
  FResetStatus |= rsFormsDocksToolbars;
}

void TVlxCliOptionsSettings::ResetCompilers() {
  DefaultsCompilers();
  FResetStatus |= rsCompilers;
}

void TVlxCliOptionsSettings::ResetCustomPaths() {
  DefaultsCustomPaths();
  FResetStatus |= rsCustomPaths;
}

void TVlxCliOptionsSettings::ResetKeyboardShortcuts() {
  FShortcutList.clear();
  FResetStatus |= rsKeyboardShortcuts;
}

// --- Form sizes ---

void TVlxCliOptionsSettings::FormSizeLoad(IVlxSizableForm* aForm) {
  if (!aForm || (FOptionsGlobal && FOptionsGlobal->GetResetSettings())) return;
  TRegistry reg(FStore);
  if (!reg.OpenKeyReadOnly(SubKey("Forms"))) return;
  const int width = reg.ReadInteger(aForm->FormName() + QStringLiteral("Width"), 0);
  const int height = reg.ReadInteger(aForm->FormName() + QStringLiteral("Height"), 0);
  if (width > aForm->FormMinWidth()) aForm->SetFormWidth(width);
  if (height > aForm->FormMinHeight()) aForm->SetFormHeight(height);
}

void TVlxCliOptionsSettings::FormSizeSave(IVlxSizableForm* aForm) {
  if (!aForm || (FResetStatus & rsFormsDocksToolbars)) return;
  TRegistry reg(FStore);
  reg.OpenKey(SubKey("Forms"), true);
  reg.WriteInteger(aForm->FormName() + QStringLiteral("Width"), aForm->FormWidth());
  reg.WriteInteger(aForm->FormName() + QStringLiteral("Height"), aForm->FormHeight());
  reg.CloseKey();
}

// --- Load and save ---

namespace {
const char* const RecentKeys[] = {"RecentHttpServerPaths", "RecentPlaces", "RecentProjects"};
}

void TVlxCliOptionsSettings::LoadFromRegistry() {
  TRegistry reg(FStore);
  const bool open = reg.OpenKeyReadOnly(RootKey);

  DefaultsGeneral();
  if (open) {
    FAutoHideScrollBars = reg.ReadBool(QStringLiteral("AutoHideScrollbars"), FAutoHideScrollBars);
    FCustomColors = reg.ReadString(QStringLiteral("CustomColors"), FCustomColors);
    FHideGenerationCustomization = reg.ReadBool(QStringLiteral("HideCustomization"), FHideGenerationCustomization);
    FHttpServerPortDefault = reg.ReadInteger(QStringLiteral("HttpServerPort"), FHttpServerPortDefault);
    FShowAgainHttpServerWarning = reg.ReadBool(QStringLiteral("ShowHttpServerWarn"), FShowAgainHttpServerWarning);
    FShowBreadcrumb = reg.ReadBool(QStringLiteral("ShowBreadCrumb"), FShowBreadcrumb);
    FShowRss = reg.ReadBool(QStringLiteral("ShowRSS"), FShowRss);
    FShowRuler = reg.ReadBool(QStringLiteral("ShowRuler"), FShowRuler);
    FShowSpecialChars = reg.ReadBool(QStringLiteral("ShowSpecialChars"), FShowSpecialChars);
    const QString panels = reg.ReadString(QStringLiteral("VisibleFindPanels"), FVisibleFindPanels.join(u'|'));
    FVisibleFindPanels = panels.isEmpty() ? QStringList() : panels.split(u'|');
    SetZoomLevel(reg.ReadInteger(QStringLiteral("ZoomLevel"), FZoomLevel));
  }

  DefaultsForms();
  if (open && reg.OpenKeyReadOnly(SubKey("Forms")))
    FBuildSplitterPos = reg.ReadInteger(QStringLiteral("BuildSplitterPos"), FBuildSplitterPos);

  FRecentHttpServerPaths.clear();
  FRecentPlaces.clear();
  FRecentProjects.clear();
  using TAdd = void (TVlxCliOptionsSettings::*)(const QString&);
  const TAdd adders[] = {&TVlxCliOptionsSettings::AddRecentHttpServerPaths, &TVlxCliOptionsSettings::AddRecentPlace,
                         &TVlxCliOptionsSettings::AddRecentProject};
  for (int k = 0; k < 3; ++k) {
    if (!open || !reg.OpenKeyReadOnly(SubKey(RecentKeys[k]))) continue;
    const QStringList names = reg.GetValueNames();
    for (qsizetype i = names.size() - 1; i >= 0; --i) (this->*adders[k])(reg.ReadString(names[i]));
  }

  const bool rootOpen = open && reg.OpenKeyReadOnly(RootKey);
  DefaultsCompilers();
  if (rootOpen) {
    FChmCompilerUserPath = reg.ReadString(QStringLiteral("HtmlHelpWS"), FChmCompilerUserPath);
    FKindleGenUserPath = reg.ReadString(QStringLiteral("KindleGen"), FKindleGenUserPath);
    FQtCompilerUserPath = reg.ReadString(QStringLiteral("QtHelp"), FQtCompilerUserPath);
    FChmDecompilerUseSystem = reg.ReadBool(QStringLiteral("UseSystemChmDecompiler"), FChmDecompilerUseSystem);
  }

  DefaultsCustomPaths();
  if (rootOpen) {
    FOutputUserPath = reg.ReadString(QStringLiteral("UserPathOutput"), FOutputUserPath);
    FDictionariesUserPath = reg.ReadString(QStringLiteral("UserPathDictionaries"), FDictionariesUserPath);
    FProjectsUserPath = reg.ReadString(QStringLiteral("UserPathProjects"), FProjectsUserPath);
    FScriptsUserPath = reg.ReadString(QStringLiteral("UserPathScripts"), FScriptsUserPath);
    FStylesUserPath = reg.ReadString(QStringLiteral("UserPathStyles"), FStylesUserPath);
    FSyntaxHighlightersUserPath = reg.ReadString(QStringLiteral("UserPathSyntax"), FSyntaxHighlightersUserPath);
    FTemplatesUserPath = reg.ReadString(QStringLiteral("UserPathTemplates"), FTemplatesUserPath);
  }

  FShortcutList.clear();
  if (open && reg.OpenKeyReadOnly(SubKey("Shortcuts"))) {
    TVlxShortCut working;
    for (const QString& name : reg.GetValueNames()) {
      working.SetShortCutText(reg.ReadString(name));
      if (!working.ShortCutText().isEmpty() && working.ShortCutValue() != 0) FShortcutList[name] = working;
    }
  }
}

void TVlxCliOptionsSettings::SaveToRegistry() {
  TRegistry reg(FStore);
  reg.OpenKey(RootKey, true);
  reg.WriteBool(QStringLiteral("AutoHideScrollbars"), FAutoHideScrollBars);
  reg.WriteString(QStringLiteral("CustomColors"), FCustomColors);
  reg.WriteBool(QStringLiteral("HideCustomization"), FHideGenerationCustomization);
  reg.WriteInteger(QStringLiteral("HttpServerPort"), FHttpServerPortDefault);
  reg.WriteBool(QStringLiteral("ShowHttpServerWarn"), FShowAgainHttpServerWarning);
  reg.WriteBool(QStringLiteral("ShowBreadCrumb"), FShowBreadcrumb);
  reg.WriteBool(QStringLiteral("ShowRSS"), FShowRss);
  reg.WriteBool(QStringLiteral("ShowRuler"), FShowRuler);
  reg.WriteBool(QStringLiteral("ShowSpecialChars"), FShowSpecialChars);
  reg.WriteString(QStringLiteral("VisibleFindPanels"), FVisibleFindPanels.join(u'|'));
  reg.WriteInteger(QStringLiteral("ZoomLevel"), FZoomLevel);

  reg.OpenKey(SubKey("Forms"), true);
  reg.WriteInteger(QStringLiteral("BuildSplitterPos"), FBuildSplitterPos);

  const TVlxCliOptionsSettingsRecentList* lists[] = {&FRecentHttpServerPaths, &FRecentPlaces, &FRecentProjects};
  for (int k = 0; k < 3; ++k) {
    reg.OpenKey(SubKey(RecentKeys[k]), true);
    for (const QString& name : reg.GetValueNames()) reg.DeleteValue(name);
    for (qsizetype i = 0; i < lists[k]->size(); ++i) reg.WriteString(QString::number(i), (*lists[k])[i].path);
  }

  reg.OpenKey(RootKey, true);
  reg.WriteString(QStringLiteral("HtmlHelpWS"), FChmCompilerUserPath);
  reg.WriteString(QStringLiteral("KindleGen"), FKindleGenUserPath);
  reg.WriteString(QStringLiteral("QtHelp"), FQtCompilerUserPath);
  reg.WriteBool(QStringLiteral("UseSystemChmDecompiler"), FChmDecompilerUseSystem);
  reg.WriteString(QStringLiteral("UserPathOutput"), FOutputUserPath);
  reg.WriteString(QStringLiteral("UserPathDictionaries"), FDictionariesUserPath);
  reg.WriteString(QStringLiteral("UserPathProjects"), FProjectsUserPath);
  reg.WriteString(QStringLiteral("UserPathScripts"), FScriptsUserPath);
  reg.WriteString(QStringLiteral("UserPathStyles"), FStylesUserPath);
  reg.WriteString(QStringLiteral("UserPathSyntax"), FSyntaxHighlightersUserPath);
  reg.WriteString(QStringLiteral("UserPathTemplates"), FTemplatesUserPath);

  reg.OpenKey(SubKey("Shortcuts"), true);
  for (const QString& name : reg.GetValueNames()) reg.DeleteValue(name);
  for (const auto& [id, shortcut] : FShortcutList) reg.WriteString(id, shortcut.ShortCutText());
  reg.CloseKey();
}

}  // namespace vlx::shell
