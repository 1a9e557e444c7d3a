// The shell's small shared types (shortcuts, display units, dock positions, editor context) and
// the user settings holder behind IVlxCliOptionsSettings.
//
// TVlxCliOptionsSettings keeps every per-user setting in memory: it loads them from the settings
// store (platform/settings, key "Software\Orvane Software\Vellarix\V6") when created and saves
// them when destroyed or asked to. Reads are lenient: missing or unparsable values give the
// defaults; a stored zoom outside 10..500 is clamped. It also answers where the program's system
// folders (beside the binary, or in ../share/vlx6/ when installed) and the user's folders (in
// <Documents>/Vellarix/) are, finds the CHM compiler (the user's setting, else "chmcmd" on PATH),
// keeps three recent lists (nine entries each, most recent first), the keyboard shortcuts that
// differ from their defaults, and form sizes. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>

#include "platform/di/container.h"
#include "services/options/options.h"

namespace vlx::settings {
class TRegistry;
class TVlxSettingsStore;
}  // namespace vlx::settings

namespace vlx::services {

// --- Shared shell types ---

// Modifier and mouse-button state of a key event, as a set of bits.
using TShiftState = std::uint16_t;
enum : TShiftState {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40
};

// Shortcut codes: the virtual-key code in the low byte, plus these modifier bits.
inline constexpr std::uint16_t scShift = 0x2000;
inline constexpr std::uint16_t scCtrl = 0x4000;
inline constexpr std::uint16_t scAlt = 0x8000;

// "Shift+Ctrl+Alt+" (those present, in this order) and the key's name ("F2", "Left", "Num +",
// "A"); empty for a code whose key has no name. TextToShortCut reads the modifiers in any order
// and any letter case and gives 0 for a text that does not parse.
QString ShortCutToText(std::uint16_t aShortCut);
std::uint16_t TextToShortCut(const QString& aText);

// A keyboard shortcut whose code and display text always describe the same shortcut.
class TVlxShortCut {
 public:
  std::uint16_t ShortCutValue() const { return FShortCutValue; }
  const QString& ShortCutText() const { return FShortCutText; }
  // An equal code (or, case-sensitively, an equal text) changes nothing.
  void SetShortCutValue(std::uint16_t aValue);
  void SetShortCutText(const QString& aText);
  void ShortCutToKey(std::uint16_t& aKey, TShiftState& aShift) const;
  // Exactly this key with exactly these modifiers (any other flag in aShift makes it false).
  bool IsShortCutFor(std::uint16_t aKey, TShiftState aShift) const;

 private:
  std::uint16_t FShortCutValue = 0;
  QString FShortCutText;
};

enum class TVlxDisplayUnit { vduPixels, vduInches, vduCentimeters, vduMillimeters, vduPicas, vduPoints };
enum class TVlxDockingType { vdtClient, vdtLeft, vdtTop, vdtRight, vdtBottom, vdtNone };

// Where the topic editor's caret is.
struct TVlxEventEditorContext {
  bool FInPicture = false;
  bool FInTable = false;
};

// --- The user settings ---

struct TVlxCliOptionsSettingsRecentItem {
  QString name;  // the display name
  QString path;  // the full path
};
using TVlxCliOptionsSettingsRecentList = QList<TVlxCliOptionsSettingsRecentItem>;

// The groups reset during a run, as bits of TVlxCliOptionsResetStatusList.
enum TVlxCliOptionsResetStatus : std::uint8_t {
  rsRecentHistory = 0x01,
  rsGeneralSettings = 0x02,
  rsFormsDocksToolbars = 0x04,
  rsCompilers = 0x08,
  rsCustomPaths = 0x10,
  rsKeyboardShortcuts = 0x20
};
using TVlxCliOptionsResetStatusList = std::uint8_t;

// What the form-size operations need of a form; the window layer adapts its forms to it.
class IVlxSizableForm {
 public:
  virtual ~IVlxSizableForm() = default;
  virtual QString FormName() const = 0;  // the form's component name
  virtual int FormWidth() const = 0;
  virtual int FormHeight() const = 0;
  virtual int FormMinWidth() const = 0;  // the minimum-size constraints, 0 when none
  virtual int FormMinHeight() const = 0;
  virtual void SetFormWidth(int aValue) = 0;
  virtual void SetFormHeight(int aValue) = 0;
};

// Calls the settings make into other layers; the start-up loader and the window layer set them.
// Each may stay empty.
struct TVlxCliOptionsSettingsHooks {
  std::function<void()> ReloadDictionaries;                  // the dictionaries user folder changed
  std::function<void()> UpdateTemplateList;                  // the templates user folder changed
  std::function<void(const QString&)> AddToRecentDocuments;  // a project path for the desktop's list
};
TVlxCliOptionsSettingsHooks& VlxCliOptionsSettingsHooks();

// The key of the settings in the settings store, and its sub-keys.
inline constexpr const char* VlxSettingsRootKey = "Software\\Orvane Software\\Vellarix\\V6";

class IVlxCliOptionsSettings : public virtual IVlxCliOptions {
 public:
  virtual bool GetChmDecompilerUseSystem() const = 0;
  virtual void SetChmDecompilerUseSystem(bool aValue) = 0;
  virtual QString GetCustomColors() const = 0;
  virtual void SetCustomColors(const QString& aValue) = 0;
  virtual int GetHttpServerPortDefault() const = 0;
  virtual void SetHttpServerPortDefault(int aValue) = 0;
  // Read from, and written to, the settings store at once.
  virtual bool GetLanguageChangedSinceLastRun() = 0;
  virtual void SetLanguageChangedSinceLastRun(bool aValue) = 0;
  virtual QString GetBaseSystemPath() const = 0;
  virtual QString GetDictionariesSystemPath() const = 0;
  virtual QString GetScriptsSystemPath() const = 0;
  virtual QString GetStylesSystemPath() const = 0;
  virtual QString GetSyntaxHighlightersSystemPath() const = 0;
  virtual QString GetTemplatesSystemPath() const = 0;
  virtual QString GetVendorsSystemPath() const = 0;
  virtual QString GetLastProjectOpenSavePath() const = 0;
  virtual QString GetChmCompilerUserPath() = 0;
  virtual void SetChmCompilerUserPath(const QString& aValue) = 0;
  virtual QString GetKindleGenUserPath() const = 0;
  virtual void SetKindleGenUserPath(const QString& aValue) = 0;
  virtual QString GetQtCompilerUserPath() const = 0;
  virtual void SetQtCompilerUserPath(const QString& aValue) = 0;
  virtual QString GetDictionariesUserPath() const = 0;
  virtual void SetDictionariesUserPath(const QString& aValue) = 0;
  virtual QString GetScriptsUserPath() const = 0;
  virtual void SetScriptsUserPath(const QString& aValue) = 0;
  virtual QString GetStylesUserPath() const = 0;
  virtual void SetStylesUserPath(const QString& aValue) = 0;
  virtual QString GetSyntaxHighlightersUserPath() const = 0;
  virtual void SetSyntaxHighlightersUserPath(const QString& aValue) = 0;
  virtual QString GetTemplatesUserPath() const = 0;
  virtual void SetTemplatesUserPath(const QString& aValue) = 0;
  virtual QString GetOutputUserPath() const = 0;
  virtual void SetOutputUserPath(const QString& aValue) = 0;
  virtual QString GetProjectsUserPath() const = 0;
  virtual void SetProjectsUserPath(const QString& aValue) = 0;
  virtual void AddRecentHttpServerPaths(const QString& aValue) = 0;
  virtual void AddRecentPlace(const QString& aValue) = 0;
  virtual void AddRecentProject(const QString& aValue) = 0;
  // The live lists, most recent first.
  virtual TVlxCliOptionsSettingsRecentList& GetRecentHttpServerPaths() = 0;
  virtual TVlxCliOptionsSettingsRecentList& GetRecentPlaces() = 0;
  virtual TVlxCliOptionsSettingsRecentList& GetRecentProjects() = 0;
  virtual bool GetAutoHideScrollbars() const = 0;
  virtual void SetAutoHideScrollbars(bool aValue) = 0;
  virtual int GetBuildSplitterPos() const = 0;
  virtual void SetBuildSplitterPos(int aValue) = 0;
  virtual TVlxDisplayUnit GetDisplayUnit() const = 0;
  virtual bool GetHideGenerationCustomization() const = 0;
  virtual void SetHideGenerationCustomization(bool aValue) = 0;
  virtual bool GetShowAgainHttpServerWarning() const = 0;
  virtual void SetShowAgainHttpServerWarning(bool aValue) = 0;
  virtual bool GetShowBreadcrumb() const = 0;
  virtual void SetShowBreadcrumb(bool aValue) = 0;
  virtual bool GetShowRss() const = 0;
  virtual void SetShowRss(bool aValue) = 0;
  virtual bool GetShowRuler() const = 0;
  virtual void SetShowRuler(bool aValue) = 0;
  virtual bool GetShowSpecialChars() const = 0;
  virtual void SetShowSpecialChars(bool aValue) = 0;
  virtual int GetZoomLevel() const = 0;
  virtual void SetZoomLevel(int aValue) = 0;
  virtual bool IsFindPanelVisible(const QString& aControlName) const = 0;
  virtual void SetFindPanelVisible(const QString& aControlName, bool isVisible) = 0;
  virtual std::uint16_t GetDefaultShortCutFor(const QString& aShortCutId) const = 0;
  virtual TVlxShortCut GetShortCutFor(const QString& aShortCutId) const = 0;
  virtual bool IsShortCutFor(const QString& aShortCutId, std::uint16_t Key, TShiftState Shift) const = 0;
  virtual void SetShortCutFor(const QString& aShortCutId, std::uint16_t aShortCutValue) = 0;
  virtual TVlxCliOptionsResetStatusList GetResetStatus() const = 0;
  virtual void ResetAll() = 0;
  virtual void ResetRecentHistory() = 0;
  virtual void ResetGeneralSettings() = 0;
  virtual void ResetFormsDocksToolbars() = 0;
  virtual void ResetCompilers() = 0;
  virtual void ResetCustomPaths() = 0;
  virtual void ResetKeyboardShortcuts() = 0;
  // Nothing for a null form.
  virtual void FormSizeLoad(IVlxSizableForm* aForm) = 0;
  virtual void FormSizeSave(IVlxSizableForm* aForm) = 0;
  virtual void LoadFromRegistry() = 0;
  // Raises settings::ERegistryException when the settings file cannot be written.
  virtual void SaveToRegistry() = 0;
};

class TVlxCliOptionsSettings : public IVlxCliOptionsSettings {
 public:
  // Over the current user's settings store; loads the settings.
  TVlxCliOptionsSettings();
  // Over another store (tests); loads the settings.
  explicit TVlxCliOptionsSettings(settings::TVlxSettingsStore& aStore);
  // Saves the settings; a failure to write is reported as a warning, not raised.
  ~TVlxCliOptionsSettings() override;
  void Inject(di::TInjector& aInjector) { aInjector.Field(FOptionsGlobal); }

  bool GetChmDecompilerUseSystem() const override { return FChmDecompilerUseSystem; }
  void SetChmDecompilerUseSystem(bool aValue) override { FChmDecompilerUseSystem = aValue; }
  QString GetCustomColors() const override { return FCustomColors; }
  void SetCustomColors(const QString& aValue) override { FCustomColors = aValue; }
  int GetHttpServerPortDefault() const override { return FHttpServerPortDefault; }
  void SetHttpServerPortDefault(int aValue) override { FHttpServerPortDefault = aValue; }
  bool GetLanguageChangedSinceLastRun() override;
  void SetLanguageChangedSinceLastRun(bool aValue) override;
  QString GetBaseSystemPath() const override;
  QString GetDictionariesSystemPath() const override;
  QString GetScriptsSystemPath() const override;
  QString GetStylesSystemPath() const override;
  QString GetSyntaxHighlightersSystemPath() const override;
  QString GetTemplatesSystemPath() const override;
  QString GetVendorsSystemPath() const override;
  QString GetLastProjectOpenSavePath() const override;
  QString GetChmCompilerUserPath() override;
  void SetChmCompilerUserPath(const QString& aValue) override { FChmCompilerUserPath = aValue; }
  QString GetKindleGenUserPath() const override { return FKindleGenUserPath; }
  void SetKindleGenUserPath(const QString& aValue) override { FKindleGenUserPath = aValue; }
  QString GetQtCompilerUserPath() const override { return FQtCompilerUserPath; }
  void SetQtCompilerUserPath(const QString& aValue) override { FQtCompilerUserPath = aValue; }
  QString GetDictionariesUserPath() const override;
  void SetDictionariesUserPath(const QString& aValue) override;
  QString GetScriptsUserPath() const override;
  void SetScriptsUserPath(const QString& aValue) override { FScriptsUserPath = aValue; }
  QString GetStylesUserPath() const override;
  void SetStylesUserPath(const QString& aValue) override { FStylesUserPath = aValue; }
  QString GetSyntaxHighlightersUserPath() const override;
  void SetSyntaxHighlightersUserPath(const QString& aValue) override { FSyntaxHighlightersUserPath = aValue; }
  QString GetTemplatesUserPath() const override;
  void SetTemplatesUserPath(const QString& aValue) override;
  QString GetOutputUserPath() const override;
  void SetOutputUserPath(const QString& aValue) override { FOutputUserPath = aValue; }
  QString GetProjectsUserPath() const override;
  void SetProjectsUserPath(const QString& aValue) override { FProjectsUserPath = aValue; }
  void AddRecentHttpServerPaths(const QString& aValue) override;
  void AddRecentPlace(const QString& aValue) override;
  void AddRecentProject(const QString& aValue) override;
  TVlxCliOptionsSettingsRecentList& GetRecentHttpServerPaths() override { return FRecentHttpServerPaths; }
  TVlxCliOptionsSettingsRecentList& GetRecentPlaces() override { return FRecentPlaces; }
  TVlxCliOptionsSettingsRecentList& GetRecentProjects() override { return FRecentProjects; }
  bool GetAutoHideScrollbars() const override { return FAutoHideScrollBars; }
  void SetAutoHideScrollbars(bool aValue) override { FAutoHideScrollBars = aValue; }
  int GetBuildSplitterPos() const override { return FBuildSplitterPos; }
  void SetBuildSplitterPos(int aValue) override { FBuildSplitterPos = aValue; }
  TVlxDisplayUnit GetDisplayUnit() const override { return TVlxDisplayUnit::vduPixels; }
  bool GetHideGenerationCustomization() const override { return FHideGenerationCustomization; }
  void SetHideGenerationCustomization(bool aValue) override { FHideGenerationCustomization = aValue; }
  bool GetShowAgainHttpServerWarning() const override { return FShowAgainHttpServerWarning; }
  void SetShowAgainHttpServerWarning(bool aValue) override { FShowAgainHttpServerWarning = aValue; }
  bool GetShowBreadcrumb() const override { return FShowBreadcrumb; }
  void SetShowBreadcrumb(bool aValue) override { FShowBreadcrumb = aValue; }
  bool GetShowRss() const override { return FShowRss; }
  void SetShowRss(bool aValue) override { FShowRss = aValue; }
  bool GetShowRuler() const override { return FShowRuler; }
  void SetShowRuler(bool aValue) override { FShowRuler = aValue; }
  bool GetShowSpecialChars() const override { return FShowSpecialChars; }
  void SetShowSpecialChars(bool aValue) override { FShowSpecialChars = aValue; }
  int GetZoomLevel() const override { return FZoomLevel; }
  void SetZoomLevel(int aValue) override;
  bool IsFindPanelVisible(const QString& aControlName) const override;
  void SetFindPanelVisible(const QString& aControlName, bool isVisible) override;
  std::uint16_t GetDefaultShortCutFor(const QString& aShortCutId) const override;
  TVlxShortCut GetShortCutFor(const QString& aShortCutId) const override;
  bool IsShortCutFor(const QString& aShortCutId, std::uint16_t Key, TShiftState Shift) const override;
  void SetShortCutFor(const QString& aShortCutId, std::uint16_t aShortCutValue) override;
  TVlxCliOptionsResetStatusList GetResetStatus() const override { return FResetStatus; }
  void ResetAll() override;
  void ResetRecentHistory() override;
  void ResetGeneralSettings() override;
  void ResetFormsDocksToolbars() override;
  void ResetCompilers() override;
  void ResetCustomPaths() override;
  void ResetKeyboardShortcuts() override;
  void FormSizeLoad(IVlxSizableForm* aForm) override;
  void FormSizeSave(IVlxSizableForm* aForm) override;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;

 private:
  // The settings table (settings.cpp): each setting's name, group, member and default.
  enum class TSettingGroup;
  struct TSetting;
  static std::span<const TSetting> Settings();
  void ApplyDefaults(TSettingGroup aGroup);
  void LoadGroup(settings::TRegistry& aReg, TSettingGroup aGroup);
  void SaveGroup(settings::TRegistry& aReg, TSettingGroup aGroup) const;
  // The default user folder of a kind: <Documents>/Vellarix/<aName>/.
  static QString DefaultUserFolder(const QString& aName);
  static QString UserPath(const QString& aCustom, const QString& aName);
  static void AddRecentEntry(TVlxCliOptionsSettingsRecentList& aList, const TVlxCliOptionsSettingsRecentItem& aItem);

  settings::TVlxSettingsStore& FStore;
  std::shared_ptr<IVlxCliOptionsGlobal> FOptionsGlobal;
  bool FAutoHideScrollBars{};
  int FBuildSplitterPos{};
  QString FChmCompilerUserPath;
  bool FChmDecompilerUseSystem{};
  QString FCustomColors;
  QString FDictionariesUserPath;
  bool FHideGenerationCustomization{};
  int FHttpServerPortDefault{};
  QString FKindleGenUserPath;
  QString FOutputUserPath;
  QString FProjectsUserPath;
  QString FQtCompilerUserPath;
  TVlxCliOptionsSettingsRecentList FRecentHttpServerPaths;
  TVlxCliOptionsSettingsRecentList FRecentPlaces;
  TVlxCliOptionsSettingsRecentList FRecentProjects;
  TVlxCliOptionsResetStatusList FResetStatus = 0;
  QString FScriptsUserPath;
  std::map<QString, TVlxShortCut> FShortcutList;  // case-sensitive ids
  bool FShowAgainHttpServerWarning{};
  bool FShowBreadcrumb{};
  bool FShowRss{};
  bool FShowRuler{};
  bool FShowSpecialChars{};
  QString FStylesUserPath;
  QString FSyntaxHighlightersUserPath;
  QString FTemplatesUserPath;
  QStringList FVisibleFindPanels;  // case-insensitive
  int FZoomLevel{};
};

}  // namespace vlx::services
