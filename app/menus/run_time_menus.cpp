/*
 * Builds the entries of menus whose content is known only at run time, and carries out the chosen
 * entry. Each list function turns settings, files, library items, highlighters or dictionaries
 * into TVlxMenuItems whose Value holds what the matching action needs: a path, an item id, a
 * highlighter name or a locale id. The action functions read that Value back, so both sides of a
 * pair must agree on its form. Several lists come in two forms, one working on data passed in and
 * one that looks up the running service and passes it on.
 */
#include "app/menus/run_time_menus.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include "app/actions/action.h"
#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"
#include "app/project_controller.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "data/session/project_scope.h"
#include "editing/editing_session.h"
#include "editing/library_insertion.h"
#include "editing/vlx_editor.h"
#include "import/spelling/dictionaries.h"
#include "services/syntax/syntax_highlighter.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "services/files.h"
#include "shared/utils/vlx_paths.h"
#include "shared/vlx_strings.h"

namespace vlx::app {

namespace {

// Keeps the order of the settings list and stops at BackstageRecentCount entries. The path goes in
// twice, once as the Value that opening uses.
TVlxMenuItems RecentGalleryItems(const services::TVlxCliOptionsSettingsRecentList& aList, int anImageIndex) {
  TVlxMenuItems items;
  for (const services::TVlxCliOptionsSettingsRecentItem& recent : aList) {
    if (items.size() == BackstageRecentCount) break;
    items.append({recent.name, recent.path, recent.path, anImageIndex, false});
  }
  return items;
}

// Looked up anew on each call, so no caller holds on to the settings. The result can be null, and
// callers then fall back to an empty list or a default.
std::shared_ptr<services::IVlxCliOptionsSettings> RunSettings() {
  return data::FindService<services::IVlxCliOptionsSettings>();
}

}  // namespace

TVlxMenuItems RecentProjectItems(const services::TVlxCliOptionsSettingsRecentList& aProjects) {
  return RecentGalleryItems(aProjects, aiProject);
}

TVlxMenuItems RecentPlaceItems(const services::TVlxCliOptionsSettingsRecentList& aPlaces) {
  return RecentGalleryItems(aPlaces, aiOpenProject);
}

QString VersionMemo(const QString& aVersion, const QString& anOsName, bool is64Bit, const QString& aBuild,
                    const QString& aServicePack) {
  const QString system = anOsName + u' ' + (is64Bit ? QStringLiteral("(64 bit)") : QStringLiteral("(32 bit)")) +
                         QStringLiteral(" Build ") + aBuild + u' ' + aServicePack;
  // Trimming drops the space left at the end when the service pack is empty, as it is in the
  // overload below.
  return QStringLiteral("Version") + QStringLiteral(": ") + aVersion + u'\n' + system.trimmed();
}

QString VersionMemo() {
  return VersionMemo(VlxVersionText, QSysInfo::prettyProductName(), QSysInfo::WordSize == 64, QSysInfo::kernelVersion(),
                     QString());
}

TVlxBackstageModel::TVlxBackstageModel(TVlxProjectController* aController) : FController(aController) {}

TVlxMenuItems TVlxBackstageModel::RecentProjects() const {
  const auto settings = RunSettings();
  return settings ? RecentProjectItems(settings->GetRecentProjects()) : TVlxMenuItems();
}

TVlxMenuItems TVlxBackstageModel::RecentPlaces() const {
  const auto settings = RunSettings();
  return settings ? RecentPlaceItems(settings->GetRecentPlaces()) : TVlxMenuItems();
}

// The result is false without a controller; otherwise it is the controller's own answer.
bool TVlxBackstageModel::OpenRecentProject(const TVlxMenuItem& anItem) {
  return FController && FController->OpenProject(anItem.Value, false, false);
}

bool TVlxBackstageModel::OpenFromRecentPlace(const TVlxMenuItem& anItem) {
  return FController && FController->OpenProjectFrom(anItem.Value);
}

// The index is the entry's position in the support list, so reordering that list means changing
// these cases too. Callbacks that are not set, an empty contact address and other indexes do
// nothing.
void TVlxBackstageModel::RunSupportItem(int anIndex) {
  switch (anIndex) {
    case 0:
      if (ShowHelp) ShowHelp(-1);
      break;
    case 1:
      if (ShowHelp) ShowHelp(1);
      break;
    case 2:
      if (OpenAddress && !VlxLinkContact.isEmpty()) OpenAddress(VlxLinkContact);
      break;
    default: break;
  }
}

void TVlxBackstageModel::RunToolsItem(int anIndex) {
  if (anIndex == 0) {
    // The action is found by its name at the time of the click. If it were registered under
    // another name, the entry would silently do nothing.
    if (TVlxAction* options = FController ? FController->Actions().Find(QStringLiteral("actnOptions")) : nullptr)
      options->Execute();
  } else if (anIndex == 1) {
    if (OpenAddress && !VlxLinkCheckUpdates.isEmpty()) OpenAddress(VlxLinkCheckUpdates);
  }
}

TVlxMenuItems ScriptsMenuItems(services::IVlxCliServiceFiles& aFiles, const QString& aSystemFolder,
                               const QString& aUserFolder) {
  TVlxMenuItems items;
  auto addFolder = [&](const QString& aFolder, const QString& aCaption) {
    // A folder that is not set or does not exist adds nothing, not even its heading. An existing
    // folder without scripts still shows the heading.
    if (aFolder.isEmpty() || !QFileInfo(aFolder).isDir()) return;
    // The heading is a separator without a path, which RunScriptMenuItem refuses.
    items.append({aCaption, QString(), QString(), -1, true});
    for (const QString& path : aFiles.Directory_GetFiles(aFolder, QStringLiteral("*.pas"), false))
      items.append({QFileInfo(path).fileName(), path, QString(), aiScript, false});
  };
  addFolder(aSystemFolder, QStringLiteral("System scripts"));
  addFolder(aUserFolder, QStringLiteral("User scripts"));
  return items;
}

TVlxMenuItems ScriptsMenuItems() {
  const auto settings = RunSettings();
  const auto files = data::FindService<services::IVlxCliServiceFiles>();
  if (!settings || !files) return {};
  return ScriptsMenuItems(*files, settings->GetScriptsSystemPath(), settings->GetScriptsUserPath());
}

QString ScriptFileMissingText(const QString& aPath) {
  return rtl::Format(QStringLiteral("File \"%s\" doesn't exist"), {aPath});
}

bool RunScriptMenuItem(const TVlxMenuItem& anItem, const std::function<void(const QString&)>& aShowAndRun) {
  if (anItem.IsSeparator) return false;
  // The file may have been deleted or moved since the menu was built, so it is checked again at
  // the click and the user is told.
  if (!QFileInfo(anItem.Value).isFile()) {
    NotifyDialogUser(ScriptFileMissingText(anItem.Value), services::TMsgDlgType::mtError, services::mbOK);
    return false;
  }
  if (aShowAndRun) aShowAndRun(anItem.Value);
  // True means the entry passed the checks and was handed over; it says nothing about how the
  // script ended.
  return true;
}

TVlxMenuItems WebServerRecentItems(const services::TVlxCliOptionsSettingsRecentList& aPaths) {
  TVlxMenuItems items;
  for (const services::TVlxCliOptionsSettingsRecentItem& recent : aPaths) {
    if (items.size() == WebServerRecentCount) break;
    // Only the path chooses the icon: one without a file name part, such as "C:/site/", gets the
    // folder icon.
    const bool isFile = !vlx::ExtractFileName(recent.path).isEmpty();
    items.append({recent.path, recent.path, QString(), isFile ? aiNewProject : aiFolder, false});
  }
  return items;
}

TVlxMenuItems WebServerRecentItems() {
  const auto settings = RunSettings();
  return settings ? WebServerRecentItems(settings->GetRecentHttpServerPaths()) : TVlxMenuItems();
}

int WebServerRecentPort() {
  const auto settings = RunSettings();
  // Without the settings service the port falls back to 8080.
  return settings ? settings->GetHttpServerPortDefault() : 8080;
}

// --- The library insertion, syntax highlighter and spell-check languages menus ---

const QList<TVlxLibraryMenu>& LibraryInsertionMenus() {
  // Each row holds a button's name, its caption and the library kinds its menu lists. The variable
  // menu joins the built-in variables (4) and the user's own (5); folders (8) have no row because
  // they are not inserted into a text. The list is built on the first call and lives until the
  // program ends, so the returned reference stays valid.
  static const QList<TVlxLibraryMenu> menus{{"barBtnInsertPicture", "Picture", {1}},
                                            {"barBtnInsertMovie", "Movie", {2}},
                                            {"barBtnInsertDocument", "Document", {3}},
                                            {"barBtnInsertVariable", "Variable", {4, 5}},
                                            {"barBtnInsertHtmlCode", "HTML Code", {6}},
                                            {"barBtnInsertSnippet", "Snippet", {7}},
                                            {"barBtnInsertImageMap", "Image Map", {9}},
                                            {"barBtnInsertBarcode", "Barcode", {10}}};
  return menus;
}

TVlxMenuItems LibraryMenuItems(data::TVlxDataSession* aSession, const QList<int>& aKinds) {
  TVlxMenuItems items;
  data::TVlxProjectScope* project = aSession ? aSession->FindProjectScope() : nullptr;
  if (project) {
    data::TVlxLibraryItemsInfoArray found;
    {
      // The inner block ends this guard's life right after the query, so it does not cover the
      // sorting and the building of entries.
      data::TVlxDataControlsUpdate suspended(aSession->modDataConnection);
      found = project->LibraryItems().GetItemList(aKinds);
    }
    // Captions differing only in case compare as equal, and the stable sort then keeps them in the
    // order the query gave.
    std::stable_sort(found.begin(), found.end(), [](const data::TVlxLibraryItemsInfo& a, const data::TVlxLibraryItemsInfo& b) {
      return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
    for (const data::TVlxLibraryItemsInfo& item : found) {
      TVlxMenuItem entry;
      entry.Caption = item.Caption;
      entry.Value = item.Id;
      items << entry;
    }
  }
  // This covers a missing session, a session without a project and a library without items of
  // these kinds alike. The placeholder is disabled and has no Value, so InsertLibraryMenuItem
  // would refuse it as well.
  if (items.isEmpty()) {
    TVlxMenuItem none;
    none.Caption = QStringLiteral("(no item in the library)");
    none.Disabled = true;
    items << none;
  }
  // front() needs a non-empty list, which the placeholder above guarantees; keep this step after
  // it.
  items.front().BeginGroup = true;
  return items;
}

bool InsertLibraryMenuItem(data::TVlxDataSession* aSession, editing::TCustomZediVeru* anEditor,
                           const TVlxMenuItem& anItem) {
  // The empty Value is how the placeholder entry is recognised. False means nothing was inserted.
  if (!aSession || !anEditor || anItem.Value.isEmpty()) return false;
  const std::optional<editing::TVlxEditingContext> context = editing::FindEditingContext(*aSession);
  if (!context) return false;
  // Declared after the checks and before the insertion, the guard spans the whole insertion and is
  // released on return.
  data::TVlxDataControlsUpdate suspended(aSession->modDataConnection);
  editing::InsertLibraryItem(*context, anEditor, anItem.Value, true);
  return true;
}

TVlxMenuItems HighlighterMenuItems(services::IVlxCliServiceSyntaxHighlighter& aService) {
  TVlxMenuItems items;
  for (const services::TVlxSyntaxHighlighterClass& highlighter : aService.GetAvailableHighlighters()) {
    TVlxMenuItem entry;
    entry.Caption = highlighter.FriendlyName;
    // The menu shows the friendly name, but the highlighter is chosen by its internal name, so
    // that one goes into the Value.
    entry.Value = highlighter.Name;
    items << entry;
  }
  if (items.isEmpty()) {
    TVlxMenuItem none;
    none.Caption = QStringLiteral("(no highlighters available)");
    none.Disabled = true;
    items << none;
  }
  items.front().BeginGroup = true;
  return items;
}

TVlxMenuItems HighlighterMenuItems() {
  return HighlighterMenuItems(*data::TryService<services::IVlxCliServiceSyntaxHighlighter>());
}

bool HighlightWithMenuItem(data::TVlxDataSession* aSession, editing::TCustomZediVeru* anEditor,
                           const TVlxMenuItem& anItem) {
  // The cast gives null for a null session and for one that is not an editing session, so both end
  // in the false below. The session's VlxEditor does the work; anEditor is the control whose
  // selection is highlighted.
  auto* editing = dynamic_cast<editing::TVlxEditingSession*>(aSession);
  editing::TVlxEditor* editor = editing ? editing->VlxEditor : nullptr;
  if (!editor || !anEditor || anItem.Value.isEmpty()) return false;
  editor->SyntaxHighlightSelection(anEditor, anItem.Value);
  return true;
}

TVlxMenuItems LanguageMenuItems(const import::TVlxDictionaries& aDictionaries) {
  import::TVlxDictionaryInfoArray list = aDictionaries.GetDictionariesList();
  // Sorts the local list by name without regard to case. Unlike the library and highlighter menus,
  // an empty list gets no placeholder, so callers must expect an empty menu.
  std::stable_sort(list.begin(), list.end(), [](const import::TVlxDictionaryInfo& a, const import::TVlxDictionaryInfo& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
  TVlxMenuItems items;
  for (const import::TVlxDictionaryInfo& dictionary : list) {
    TVlxMenuItem entry;
    entry.Caption = dictionary.name;
    // The locale id travels as decimal text, for example 1033 as "1033", and
    // ToggleLanguageMenuItem turns it back into a number.
    entry.Value = QString::number(dictionary.localeid);
    entry.Checked = dictionary.active;
    items << entry;
  }
  return items;
}

void ToggleLanguageMenuItem(import::TVlxDictionaries& aDictionaries, const TVlxMenuItem& anItem) {
  bool ok = false;
  const int locale = anItem.Value.toInt(&ok);
  // An entry whose Value is not a number, an empty one included, changes nothing. The check mark
  // belongs to the entry built earlier, so the menu has to be built again to show the new state.
  if (ok) aDictionaries.SwitchDictionaryStatus(locale);
}

}  // namespace vlx::app
