// The options dialog's work without a window: the program-wide user settings loaded into fields
// (switches, port, compiler and user paths, the language list, the shortcut grid's rows), saved
// on OK through the settings and localization services, the user paths' "Reset" links, the reset
// commands with their questions and refusals; and the shortcut editor's capture of one key.
// Nothing reaches the settings store before Save, but what a reset changes (the settings service
// saves it). Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "services/options/settings.h"

namespace vlx::services {
class IVlxCliServiceLocalization;
}

namespace vlx::app {

// One entry of the language list: its code ("en"), Windows locale id, native name and the text
// the list shows ("Native (Non-native)").
struct TVlxLanguageListItem {
  QString Code;
  int Locale = 0;
  QString Name;
  QString Text;
};

// A row of the shortcut grid. A category row has no id and the mark -99; a shortcut row's mark is
// 0 while unchanged, else the new shortcut.
struct TVlxShortcutRow {
  static constexpr int CategoryMark = -99;
  QString Caption;
  QString Id;
  int Mark = 0;
  QString Text;  // the shortcut's display text
  bool IsCategory() const { return Mark == CategoryMark; }
};

// The seven user folders, in the order of the "Custom paths" page.
enum class TVlxUserPath { Output, Dictionaries, Projects, Scripts, Styles, SyntaxHighlighters, Templates };
inline constexpr int VlxUserPathCount = 7;

// The three outside compilers, in the order of the "Compilers" page.
enum class TVlxCompiler { HtmlHelp, KindleGen, QtHelp };
inline constexpr int VlxCompilerCount = 3;

// The commands of the "Reset" menu, in its order.
enum class TVlxOptionsReset {
  History,
  FormsPanelsToolbars,
  GeneralSettings,
  Compilers,
  CustomPaths,
  KeyboardShortcuts,
  Everything
};
inline constexpr int VlxOptionsResetCount = 7;

// What the dialog does after a reset command.
enum class TVlxResetOutcome {
  Nothing,          // refused, or the user answered No
  CloseDialog,      // the dialog closes as if cancelled
  EndApplication    // the dialog closes and the program ends (EndRequested)
};

class TVlxOptionsEditor {
 public:
  // Over the run's settings and localization services (raises EDiContainerException without them).
  TVlxOptionsEditor();
  // Over these (tests); neither may be null.
  TVlxOptionsEditor(std::shared_ptr<services::IVlxCliOptionsSettings> aSettings,
                    std::shared_ptr<services::IVlxCliServiceLocalization> aLocalization);
  ~TVlxOptionsEditor();
  TVlxOptionsEditor(const TVlxOptionsEditor&) = delete;
  TVlxOptionsEditor& operator=(const TVlxOptionsEditor&) = delete;

  // Whether a project is open; the reset commands that end the program refuse then. Unset: none.
  std::function<bool()> IsProjectOpen;
  // Opens a download page (the utilities service's web browser when unset).
  std::function<void(const QString&)> OpenAddress;

  // General settings.
  bool ShowRss = false;
  bool ShowRuler = false;
  bool ShowBreadcrumb = false;
  bool AutoHideScrollbars = false;
  QString Port;
  QList<TVlxLanguageListItem> Languages;
  int Language = -1;  // the selected entry, -1 for none
  // Compilers, by TVlxCompiler.
  std::array<QString, VlxCompilerCount> CompilerPaths;
  bool ChmDecompilerUseSystem = false;
  // User folders, by TVlxUserPath, as the settings give them (defaults included).
  std::array<QString, VlxUserPathCount> UserPaths;

  // Everything from the services: switches, compilers, user paths, port, languages, shortcuts.
  void Load();
  void LoadCompilers();
  void LoadUserPaths();
  // The categories and fifteen rows, each showing the settings' shortcut.
  void LoadShortcuts();
  const QList<TVlxShortcutRow>& Shortcuts() const { return FShortcuts; }

  // OK: every field through the settings, the changed shortcut rows, the settings store, the
  // language when another was chosen (then the restart message). A port that is not a number is
  // saved as 8080.
  void Save();
  bool LanguageChanged() const;

  // A user path's "Reset" link: the path emptied in the settings at once; the default it now gives.
  QString ResetUserPath(TVlxUserPath aPath);
  // The filter of a compiler's "..." file dialog (index 1: applications).
  static QString CompilerFilter();
  // A compiler's "Download" link.
  static QString DownloadAddress(TVlxCompiler aCompiler);
  void OpenDownloadPage(TVlxCompiler aCompiler);

  // A shortcut row's "Reset": its mark becomes the default shortcut. Nothing for a category row.
  void ResetShortcut(int aRow);
  // After the shortcut editor's OK: the row's mark and text.
  void SetShortcut(int aRow, std::uint16_t aShortCut);
  // The shortcut of a row's current text (what the shortcut editor starts from).
  std::uint16_t RowShortCut(int aRow) const;

  // The "Reset" menu's captions, by TVlxOptionsReset.
  static QStringList ResetCommandCaptions();
  // Asks, refuses while a project is open where needed, and on Yes resets the group.
  TVlxResetOutcome RunReset(TVlxOptionsReset aReset);
  // Set once a reset asked for the program to end.
  bool EndRequested() const { return FEndRequested; }

 private:
  std::shared_ptr<services::IVlxCliOptionsSettings> FOptionsSettings;
  std::shared_ptr<services::IVlxCliServiceLocalization> FSvcLocalization;
  QList<TVlxShortcutRow> FShortcuts;
  int FInitialLangId = 0;
  QString FInitialLangCode;
  bool FEndRequested = false;
};

// The shortcut a key gives in the shortcut editor: aVirtualKey with the Shift, Ctrl and Alt flags
// of aShift, except that a modifier key (Shift 0x10, Ctrl 0x11, Alt 0x12) carries no flag of its
// own. 0 for a key without a code.
std::uint16_t CapturedShortCut(std::uint16_t aVirtualKey, services::TShiftState aShift);

// The shortcut editor's state: the shortcut it holds and its text.
class TVlxShortcutEditor {
 public:
  explicit TVlxShortcutEditor(std::uint16_t aShortCut = 0);
  std::uint16_t ShortCut() const { return FShortCut; }
  QString Text() const { return services::ShortCutToText(FShortCut); }
  // A key down (Escape is the dialog's Cancel): true when the shortcut changed. A key without a
  // code changes nothing.
  bool KeyDown(std::uint16_t aVirtualKey, services::TShiftState aShift);

 private:
  std::uint16_t FShortCut = 0;
};

}  // namespace vlx::app
