// The menus the window fills each time they open, without widgets: the backstage's recent lists
// and version memo, the scripts menu and the web server's recent places. Each model answers the
// items to show (caption, value, picture, separators) and runs what a click on an item does; the
// menus in ui/ribbon only show the items and hand clicks back. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "services/options/settings.h"

namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeru;
}
namespace vlx::import {
class TVlxDictionaries;
}
namespace vlx::services {
class IVlxCliServiceFiles;
class IVlxCliServiceSyntaxHighlighter;
}

namespace vlx::app {

class TVlxProjectController;

struct TVlxMenuItem {
  QString Caption;
  // What the item carries: a file or folder path.
  QString Value;
  // The second line of a gallery item.
  QString Description;
  int ImageIndex = -1;
  // A separator captioned Caption; it carries nothing.
  bool IsSeparator = false;
  // A toggle item shown down; a disabled placeholder.
  bool Checked = false;
  bool Disabled = false;
  // The first item of a group (a line above it).
  bool BeginGroup = false;
  bool operator==(const TVlxMenuItem&) const = default;
};
using TVlxMenuItems = QList<TVlxMenuItem>;

// --- The backstage ---

inline constexpr int BackstageRecentCount = 10;
// The first ten recent projects: caption the name, description the path, picture 24.
TVlxMenuItems RecentProjectItems(const services::TVlxCliOptionsSettingsRecentList& aProjects);
// The first ten recent places, picture 1.
TVlxMenuItems RecentPlaceItems(const services::TVlxCliOptionsSettingsRecentList& aPlaces);
// The left panel of the "Recent projects" and "Help" pages takes half the page's width.
inline int BackstageLeftWidth(int aPageWidth) { return aPageWidth / 2; }

// The about panel's memo: "Version", ": " and aVersion, then the operating system's name with
// "(64 bit)" or "(32 bit)", " Build ", its build number, a blank and its service pack text.
QString VersionMemo(const QString& aVersion, const QString& anOsName, bool is64Bit, const QString& aBuild,
                    const QString& aServicePack);
// The memo of this program (VlxVersionText) on this system (QSysInfo: the product name, the
// kernel version as the build, no service pack).
QString VersionMemo();

// What the backstage's items run; each answers whether the backstage closes. Without a controller
// the lists still fill and the clicks do nothing.
class TVlxBackstageModel {
 public:
  explicit TVlxBackstageModel(TVlxProjectController* aController);
  TVlxMenuItems RecentProjects() const;
  TVlxMenuItems RecentPlaces() const;
  // Opens the item's project (not already closed, no migration); true when it opened.
  bool OpenRecentProject(const TVlxMenuItem& anItem);
  // The open command with its dialog in the item's folder; true when a project opened.
  bool OpenFromRecentPlace(const TVlxMenuItem& anItem);
  // "Support": 0 the help's contents, 1 the topic of help context 1, 2 the contact page. "Tools":
  // 0 the options action, 1 the update page for this version. Pages go to OpenAddress.
  void RunSupportItem(int anIndex);
  void RunToolsItem(int anIndex);
  // The help's contents (-1) or a help context (none: the help items are disabled); the
  // browser's "open" of an address.
  std::function<void(int)> ShowHelp;
  std::function<void(const QString&)> OpenAddress;

 private:
  TVlxProjectController* FController;
};

// --- The scripts menu and the script window's drop-down ---

// "System scripts" and the "*.pas" files directly in aSystemFolder (when it exists), then "User
// scripts" and those of aUserFolder: caption the file name, value the full path, picture 135;
// in the order the files service lists them.
TVlxMenuItems ScriptsMenuItems(services::IVlxCliServiceFiles& aFiles, const QString& aSystemFolder,
                               const QString& aUserFolder);
// The same over the settings' scripts folders and the run's files service.
TVlxMenuItems ScriptsMenuItems();
// A click on a script: aShowAndRun(path) when the file exists, else the error "File "%s"
// doesn't exist"; false then.
bool RunScriptMenuItem(const TVlxMenuItem& anItem, const std::function<void(const QString&)>& aShowAndRun);
// The error of a script file that is gone.
QString ScriptFileMissingText(const QString& aPath);

// --- The web server's recent places ---

inline constexpr int WebServerRecentCount = 5;
// The first five recent web server paths: caption and value the path; picture 0 for a file (its
// name part is not empty), 195 for a folder.
TVlxMenuItems WebServerRecentItems(const services::TVlxCliOptionsSettingsRecentList& aPaths);
TVlxMenuItems WebServerRecentItems();
// The port a recent place is served on: the settings' default.
int WebServerRecentPort();

// --- The library insertion, syntax highlighter and spell-check languages menus ---

// The library insertion menus by name, with the kinds each lists.
struct TVlxLibraryMenu {
  const char* Name;
  const char* Caption;
  QList<int> Kinds;
};
const QList<TVlxLibraryMenu>& LibraryInsertionMenus();
// The project's library items of those kinds by caption (the data-aware controls suspended
// around the read): caption, value the id; the first starts a group. None (or no project): one
// disabled "(no item in the library)".
TVlxMenuItems LibraryMenuItems(data::TVlxDataSession* aSession, const QList<int>& aKinds);
// A click on a library item: inserted at the focused editor's caret, a picture at the caret
// taking the new content; the data-aware controls suspended meanwhile. False without an editor
// or a project.
bool InsertLibraryMenuItem(data::TVlxDataSession* aSession, editing::TCustomZediVeru* anEditor,
                           const TVlxMenuItem& anItem);

// The highlighters by display name: caption the friendly name, value the language; none: one
// disabled "(no highlighters available)".
TVlxMenuItems HighlighterMenuItems(services::IVlxCliServiceSyntaxHighlighter& aService);
TVlxMenuItems HighlighterMenuItems();
// The focused editor's selection highlighted in the item's language.
bool HighlightWithMenuItem(data::TVlxDataSession* aSession, editing::TCustomZediVeru* anEditor,
                           const TVlxMenuItem& anItem);

// The installed dictionaries by name: caption the name, value the locale id, Checked when active.
TVlxMenuItems LanguageMenuItems(const import::TVlxDictionaries& aDictionaries);
// Switches the item's dictionary on or off.
void ToggleLanguageMenuItem(import::TVlxDictionaries& aDictionaries, const TVlxMenuItem& anItem);

}  // namespace vlx::app
