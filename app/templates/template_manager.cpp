/*
 * Runs the template manager without its window: it keeps the sorted list of templates, the current
 * one and the page that edits it, and creates, copies, renames and deletes template folders. A
 * selection goes from the list entry through the catalogue to SetCurrentTemplate, which settles
 * unsaved changes and then loads the page. FModified ties the parts together: pages set it through
 * SetModified, LoadPages clears it, and ConfirmDiscard asks about it before an action moves on.
 * After a change on disk the list has to be refreshed before a template is selected, because the
 * selection searches the list.
 */
#include "app/templates/template_manager.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "app/dialogs/dialog_messages.h"
#include "app/templates/html_template_page.h"
#include "app/templates/report_template_page.h"
#include "data/connection/service_access.h"
#include "generation/template_info_file.h"
#include "generation/templates.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/safepaths.h"
#include "services/strings.h"
#include "shared/utils/vlx_folders.h"

namespace vlx::app {

namespace {

using generation::TVlxTemplateGroup;
using generation::TVlxTemplateInfo;

// From here to kInfoMissing these are the halves of ShowError's "title: reason." message, which
// adds the full stop itself.
const QString kInvalidName = QStringLiteral("Invalid template name");
const QString kDuplicating = QStringLiteral("An error occurred while duplicating the template");
const QString kRenaming = QStringLiteral("An error occurred while renaming the template");
const QString kDeleting = QStringLiteral("An error occurred while deleting the template");
const QString kNoTemplate = QStringLiteral("No template has been selected. Please select an existing template first");
const QString kStandardRefused = QStringLiteral("Can't modify a Standard template. Please choose another template");
const QString kInfoMissing = QStringLiteral("Template.info file doesn't exist or is not writable for this template");
const QString kNameCaption = QStringLiteral("New template name");
const QString kNamePrompt = QStringLiteral("New name");

QString InfoFileOf(const QString& aFolder) { return QDir(aFolder).filePath(generation::kTemplateInfoFileName); }

// Writes [config] name (and, when given, category and extension) into a copied or moved template.
bool WriteCopiedInfo(const QString& aFolder, const QString& aName, const TVlxTemplateInfo* aDefault) {
  const QString file = InfoFileOf(aFolder);
  // The file must have come with the copied or moved folder; a template without one is reported to
  // the caller and not given a new one.
  if (!QFileInfo(file).isFile()) return false;
  try {
    const auto ini = generation::OpenTemplateInfoFile(file);
    ini->WriteString(generation::kTemplateInfoSectionConfig, generation::kTemplateInfoKeyName, aName);
    // Rename passes null here, since a template that keeps its kind also keeps its category and
    // extension.
    if (aDefault) {
      ini->WriteString(generation::kTemplateInfoSectionConfig, generation::kTemplateInfoKeyCategory,
                       aDefault->category);
      ini->WriteString(generation::kTemplateInfoSectionConfig, generation::kTemplateInfoKeyExtension,
                       aDefault->extension);
    }
    // The values are written out here, inside the try, so a file that cannot be written turns into
    // false like the other failures.
    ini->UpdateFile();
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

}  // namespace

// The pages get a reference to the manager while it is still under construction, so their
// constructors may keep it but not call into it.
TVlxTemplateManager::TVlxTemplateManager(generation::TVlxTemplates& aCatalogue, IVlxTemplateManagerDialogs& aDialogs)
    : FCatalogue(aCatalogue),
      FDialogs(aDialogs),
      FHtmlPage(std::make_unique<TVlxHtmlTemplatePage>(*this)),
      FReportPage(std::make_unique<TVlxReportTemplatePage>(*this)) {}

// Defined here because destroying the pages needs their complete types, which the includes above
// supply.
TVlxTemplateManager::~TVlxTemplateManager() = default;

// These are the same seven kinds KindImageIndex knows. A kind added only here could be created,
// but its templates would not appear in the list.
const QList<TVlxTemplateManager::TKindCommand>& TVlxTemplateManager::NewTemplateCommands() {
  static const QList<TKindCommand> commands{
      {"chm", "Create CHM template"},       {"html", "Create HTML template"},
      {"epub", "Create ePub template"},     {"mobi", "Create MobiPocket/Kindle template"},
      {"pdf", "Create PDF template"},       {"word", "Create Word template"},
      {"qthelp", "Create Qt Help template"}};
  return commands;
}

QString TVlxTemplateManager::StandardSuffix() { return QStringLiteral(" (%1)").arg(QStringLiteral("Standard")); }

QString TVlxTemplateManager::EntryValue(const TVlxTemplateInfo& aTemplate) {
  // The three texts go into a single arg call, so a "%3" within a template's name is not taken for
  // a place marker.
  return QStringLiteral("[%1] %2%3")
      .arg(aTemplate.kind, aTemplate.name, aTemplate.standard ? StandardSuffix() : QString());
}

// Undoes EntryValue. In "[pdf] My Book (Standard)" the bracket is found at 4, which gives the kind
// "pdf"; with the suffix cut off, the first blank is at 5 and the name is "My Book". A missing
// bracket or blank leaves that part empty.
void TVlxTemplateManager::ParseEntryValue(const QString& aValue, QString& aName, QString& aKind) {
  const int close = aValue.indexOf(u']', 3);
  aKind = close < 0 ? QString() : aValue.mid(1, close - 1).toLower();
  QString stripped = aValue;
  if (stripped.endsWith(StandardSuffix(), Qt::CaseInsensitive)) stripped.chop(StandardSuffix().size());
  const int space = stripped.indexOf(u' ', 3);
  aName = space < 0 ? QString() : stripped.mid(space + 1);
}

int TVlxTemplateManager::KindImageIndex(const QString& aKind) {
  static const QList<QPair<QString, int>> images{{QStringLiteral("chm"), 136},   {QStringLiteral("epub"), 165},
                                                 {QStringLiteral("html"), 137},  {QStringLiteral("mobi"), 166},
                                                 {QStringLiteral("pdf"), 66},    {QStringLiteral("word"), 29},
                                                 {QStringLiteral("qthelp"), 209}};
  for (const auto& image : images)
    if (image.first == aKind) return image.second;
  // No image means a kind the manager does not handle, and RefreshTemplateList leaves such
  // templates out.
  return -1;
}

// Rebuilds the entries from a fresh catalogue, so an index taken before the call may point to
// another template afterwards. The current template is not touched.
void TVlxTemplateManager::RefreshTemplateList() {
  FCatalogue.UpdateTemplateList();
  FEntries.clear();
  for (const TVlxTemplateInfo& info : FCatalogue.GetTemplateList()) {
    const int image = KindImageIndex(info.kind);
    if (image < 0) continue;
    FEntries.append({info.name + (info.standard ? StandardSuffix() : QString()), EntryValue(info), info.kind, image});
  }
  // Templates of different kinds can share one text, and the stable sort keeps those in the
  // catalogue's order instead of shuffling them between refreshes.
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [](const TVlxTemplateListEntry& a, const TVlxTemplateListEntry& b) {
                     return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
                   });
}

// Compares name and kind but not the standard mark. If a user template and a standard one share
// both, the user's is found first, as "Basic" sorts before "Basic (Standard)".
int TVlxTemplateManager::IndexOf(const QString& aName, const QString& aKind) const {
  for (int i = 0; i < FEntries.size(); ++i) {
    QString name, kind;
    ParseEntryValue(FEntries[i].Value, name, kind);
    if (name == aName && kind == aKind) return i;
  }
  return -1;
}

int TVlxTemplateManager::CurrentIndex() const {
  if (!HasTemplate()) return -1;
  // The whole value is compared, with the standard mark, so two templates of the same name and
  // kind are told apart here.
  const QString value = EntryValue(FCurrentTemplate);
  for (int i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Value == value) return i;
  return -1;
}

void TVlxTemplateManager::Show(const QString& anInitialName, const QString& anInitialKind) {
  RefreshTemplateList();
  if (!anInitialName.isEmpty() && !anInitialKind.isEmpty()) {
    // When both name and kind are given but match no entry, nothing is selected. The first entry
    // is the choice only when one of the two is empty.
    const int index = IndexOf(anInitialName, anInitialKind);
    if (index >= 0) SelectEntry(index);
  } else if (!FEntries.isEmpty()) {
    SelectEntry(0);
  }
}

bool TVlxTemplateManager::SelectEntry(int anIndex) {
  // IndexOf's -1 ends here as a refusal, which is why SelectTemplate passes its result on without
  // a test.
  if (anIndex < 0 || anIndex >= FEntries.size()) return false;
  QString name, kind;
  ParseEntryValue(FEntries[anIndex].Value, name, kind);
  return SetCurrentTemplate(FCatalogue.GetTemplateFromName(name, kind));
}

bool TVlxTemplateManager::SelectTemplate(const QString& aName, const QString& aKind) {
  return SelectEntry(IndexOf(aName, aKind));
}

bool TVlxTemplateManager::SetCurrentTemplate(const TVlxTemplateInfo& aTemplate) {
  // Must come before FCurrentTemplate changes, as saving writes to the folder of the template that
  // is still current. On a refusal the old selection and its edits stay.
  if (!ConfirmDiscard()) return false;
  FModified = false;
  FCurrentTemplate = aTemplate;
  LoadPages();
  return true;
}

TVlxTemplateGroup TVlxTemplateManager::CurrentGroup() const {
  return generation::GetTemplateGroupFromKind(FCurrentTemplate.kind);
}

void TVlxTemplateManager::SetModified() {
  // Filling a page during LoadPages can report changes that are not the user's, and a read-only
  // template has nothing to save.
  if (FRefreshingUI || ReadOnly()) return;
  FModified = true;
}

// Reads the current template from disk into the page of its group, dropping whatever the pages
// held. SetCurrentTemplate, a save and a "No" to the discard question all end here.
void TVlxTemplateManager::LoadPages() {
  FRefreshingUI = true;
  // The destructor does the closing steps on every way out, including the early return and an
  // exception from a page; otherwise FRefreshingUI would stay set and SetModified would ignore
  // later edits.
  struct TDone {
    TVlxTemplateManager& Manager;
    ~TDone() {
      Manager.FRefreshingUI = false;
      Manager.FModified = false;
      ++Manager.FLoadCount;
    }
  } done{*this};
  // Both pages are emptied, not only the one about to be loaded, so that the other does not keep
  // the previous template.
  FHtmlPage->Reset();
  FReportPage->Reset();
  if (!HasTemplate()) return;
  switch (CurrentGroup()) {
    case TVlxTemplateGroup::tgHtml: FHtmlPage->Load(FCurrentTemplate); break;
    case TVlxTemplateGroup::tgReport: FReportPage->Load(FCurrentTemplate); break;
    case TVlxTemplateGroup::tgCode: break;
  }
}

QString TVlxTemplateManager::DiscardQuestion() {
  return QStringLiteral(
      "The template properties have been modified. Unsaved modifications will be lost. Save the modifications to "
      "disk ?");
}

// True means the caller may go on. It asks nothing when there is nothing to lose.
bool TVlxTemplateManager::ConfirmDiscard() {
  if (!FModified || IsStandard()) return true;
  switch (NotifyDialogUser(DiscardQuestion(), services::TMsgDlgType::mtWarning,
                           services::mbYes | services::mbNo | services::mbCancel)) {
    // A save that fails gives false, so the caller's action stops and the edits remain in the
    // page.
    case mrYes: return SaveTemplate();
    // The page is read again so that the rejected edits are gone even if the caller's action is
    // cancelled later.
    case mrNo: LoadPages(); return true;
    default: return false;
  }
}

// Having nothing to save counts as success. On failure the message is shown and FModified stays
// set, so the user can try again.
bool TVlxTemplateManager::SaveTemplate() {
  if (!FModified || ReadOnly()) return true;
  const QString file = InfoFileOf(FCurrentTemplate.folder);
  try {
    // Tested before either page writes, so the info file of a template outside the user folder is
    // not changed.
    if (UserTemplateFolder(FCurrentTemplate.folder).isEmpty())
      throw rtl::EInOutError(
          QStringLiteral("The folder \"%1\" is not a user template folder").arg(FCurrentTemplate.folder));
    if (CurrentGroup() == TVlxTemplateGroup::tgHtml) FHtmlPage->Save(file);
    else if (CurrentGroup() == TVlxTemplateGroup::tgReport) FReportPage->Save(file);
  } catch (const std::exception& error) {
    NotifyDialogUser(QStringLiteral("%1: %2").arg(QStringLiteral("An error occurred while saving the template"),
                                                  ExceptionText(error)),
                     services::TMsgDlgType::mtError, services::mbOK);
    return false;
  }
  // Reading the template back shows what is now on disk and clears FModified.
  LoadPages();
  return true;
}

bool TVlxTemplateManager::SaveAndClose() { return SaveTemplate(); }

bool TVlxTemplateManager::CanClose() { return IsStandard() || ConfirmDiscard(); }

void TVlxTemplateManager::ShowError(const QString& aTitle, const QString& aText) {
  NotifyDialogUser(QStringLiteral("%1: %2.").arg(aTitle, aText), services::TMsgDlgType::mtError, services::mbOK);
}

QString TVlxTemplateManager::UserRoot() const {
  // The path is a function that may not be set; an empty root then means there is no place for
  // user templates.
  const auto& path = FCatalogue.Folders().UserPath;
  return path ? path() : QString();
}

// Tells whether a folder may be changed: the resolved path for one inside the user root, empty for
// the rest. Saving, renaming and deleting all take the empty result as a refusal.
QString TVlxTemplateManager::UserTemplateFolder(const QString& aFolder) const {
  const QString root = UserRoot();
  if (root.isEmpty() || aFolder.isEmpty() || !QFileInfo(root).isDir()) return QString();
  try {
    const QString resolved = rtl::ResolvePathInFolder(root, aFolder);
    // The root itself is refused, because deleting or renaming it would take all user templates
    // along. Both sides go through the same resolving, so two spellings of one folder compare
    // equal.
    if (QDir(resolved) == QDir(rtl::ResolvePathInFolder(root, QStringLiteral(".")))) return QString();
    return resolved;
  } catch (const rtl::Exception&) {
    return QString();
  }
}

// Inner blanks are kept and those at the ends go last: "Book !" loses the sign, then the blank
// before it, and becomes "Book".
QString TVlxTemplateManager::FilterName(const QString& aText) const {
  return data::TryService<services::IVlxCliServiceStrings>()
      ->FilterAlphaNumericString(aText, true, true, false)
      .trimmed();
}

void TVlxTemplateManager::CreateTemplate(const QString& aKind) {
  if (!ConfirmDiscard()) return;
  // A new template starts as a copy of the default one of its kind, so without a default there is
  // nothing to create from.
  const TVlxTemplateInfo source = FCatalogue.GetDefaultTemplateFor(aKind);
  if (source.folder.isEmpty()) {
    NotifyDialogUser(
        QStringLiteral("%1.").arg(QStringLiteral("Can't create a new template: no default template found")),
        services::TMsgDlgType::mtError, services::mbOK);
    return;
  }
  const QString answer = FDialogs.InputText(kNameCaption, kNamePrompt, QString());
  DuplicateTemplate(source, answer, aKind);
}

// Does the work for both CreateTemplate and Duplicate, which settle unsaved changes beforehand.
// The checks come before the first template folder is made, and the result is true only when the
// copy and its info file are complete.
bool TVlxTemplateManager::DuplicateTemplate(const TVlxTemplateInfo& aSource, const QString& aRequestedName,
                                            const QString& aKind) {
  const QString name = FilterName(aRequestedName);
  if (name.isEmpty()) {
    ShowError(kInvalidName, QStringLiteral("Please use alpha-numeric and underscore characters only"));
    return false;
  }
  const QString root = UserRoot();
  QString folder;
  try {
    // The user folder may not exist yet when the first template is made, so it is created before a
    // path inside it is resolved.
    if (!root.isEmpty()) QDir().mkpath(root);
    // The folder follows kind and name, so "My Book" of kind "pdf" goes to pdf/My Book below the
    // root. A path that is refused leaves the folder empty, which is reported further down.
    folder = root.isEmpty() ? QString() : rtl::ResolvePathInFolder(root, aKind + u'/' + name);
  } catch (const rtl::Exception&) {
    folder.clear();
  }
  // Two tests are needed: the catalogue knows templates kept elsewhere than the user folder, while
  // the disk may hold a folder the catalogue does not list.
  if (!FCatalogue.GetTemplateFromName(name, aKind).folder.isEmpty() ||
      (!folder.isEmpty() && QFileInfo::exists(folder))) {
    ShowError(kInvalidName, QStringLiteral("A template with the same name already exists on this system"));
    return false;
  }
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    NotifyDialogUser(QStringLiteral("%1: %2 \"%3\".")
                         .arg(kDuplicating, QStringLiteral("Couldn't create template directory"),
                              folder.isEmpty() ? QDir(root).filePath(aKind + u'/' + name) : folder),
                     services::TMsgDlgType::mtError, services::mbOK);
    return false;
  }
  try {
    CopyFolder(aSource.folder, folder);
  } catch (const rtl::Exception& error) {
    NotifyDialogUser(QStringLiteral("%1: %2").arg(kDuplicating, ExceptionText(error)), services::TMsgDlgType::mtError,
                     services::mbOK);
    // A copy that breaks off may leave part of the folder behind, so the list is read again to
    // match the disk.
    RefreshTemplateList();
    return false;
  }
  // The copy can have another kind than its source. A "word" template duplicated as "pdf" brings
  // Word's category and extension along, so both are taken from the default template of the new
  // kind.
  const TVlxTemplateInfo defaultTemplate = FCatalogue.GetDefaultTemplateFor(aKind);
  if (!WriteCopiedInfo(folder, name, defaultTemplate.folder.isEmpty() ? nullptr : &defaultTemplate)) {
    ShowError(kDuplicating, kInfoMissing);
    return false;
  }
  RefreshTemplateList();
  // In a call from Duplicate, aSource is FCurrentTemplate itself, which this selection replaces;
  // aSource must not be read after this point.
  SelectTemplate(name, aKind);
  return true;
}

void TVlxTemplateManager::Duplicate() {
  // The copy is made from the folder on disk, so edits the user wants in it have to be saved
  // first.
  if (!ConfirmDiscard()) return;
  if (!HasTemplate()) {
    ShowError(kDuplicating, kNoTemplate);
    return;
  }
  // Brings the catalogue up to date so that the later test for a name in use sees templates added
  // or removed meanwhile.
  FCatalogue.UpdateTemplateList();
  QString name, kind;
  if (FDialogs.DuplicateTemplate(FCurrentTemplate, name, kind) == mrCancel) return;
  DuplicateTemplate(FCurrentTemplate, name, kind);
}

void TVlxTemplateManager::Rename() {
  if (!ConfirmDiscard()) return;
  if (!HasTemplate()) {
    ShowError(kRenaming, kNoTemplate);
    return;
  }
  const QString name = FilterName(FDialogs.InputText(kNameCaption, kNamePrompt, FCurrentTemplate.name));
  // An unchanged name ends quietly, before the folder is looked at; for a standard template this
  // means no refusal is shown.
  if (name == FCurrentTemplate.name) return;
  if (name.isEmpty()) {
    ShowError(kInvalidName, QStringLiteral("Please use alpha-numeric and underscore characters only"));
    return;
  }
  // An empty result covers a folder outside the user root and the root itself, so both get the
  // same refusal as a standard template.
  const QString source = UserTemplateFolder(FCurrentTemplate.folder);
  if (IsStandard() || source.isEmpty()) {
    ShowError(kRenaming, kStandardRefused);
    return;
  }
  const QString kind = FCurrentTemplate.kind;
  QString target;
  try {
    target = rtl::ResolvePathInFolder(UserRoot(), kind + u'/' + name);
  } catch (const rtl::Exception&) {
    target.clear();
  }
  // An existing target is refused so that no other template is touched. The parent, such as pdf
  // for pdf/New, is created first because a directory rename does not make missing parents. The
  // steps run left to right and stop at the first that fails.
  if (target.isEmpty() || QFileInfo::exists(target) || !QDir().mkpath(QFileInfo(target).absolutePath()) ||
      !QDir().rename(source, target)) {
    ShowError(kRenaming,
              QStringLiteral("Can't rename the template folder. Make sure the folder is not used or read-only"));
    RefreshTemplateList();
    return;
  }
  // The folder has its new name by now, but the list shows the name stored in the info file, so
  // that has to follow.
  if (!WriteCopiedInfo(target, name, nullptr)) {
    ShowError(kRenaming, kInfoMissing);
    return;
  }
  RefreshTemplateList();
  // Cleared before the selection, so that ConfirmDiscard does not offer to save into the old
  // folder, which is gone.
  FModified = false;
  SelectTemplate(name, kind);
  RefreshTemplateList();
}

void TVlxTemplateManager::Delete() {
  if (NotifyDialogUser(
          QStringLiteral("The selected template will be deleted from the file system. This action can't be "
                         "undone. Delete the template ?"),
          services::TMsgDlgType::mtConfirmation, services::mbYes | services::mbNo) != mrYes)
    return;
  if (!HasTemplate()) {
    ShowError(kDeleting, kNoTemplate);
    return;
  }
  // Deletion works on the resolved path and not on the stored one, and only when it lies below the
  // user root.
  const QString folder = UserTemplateFolder(FCurrentTemplate.folder);
  if (IsStandard() || folder.isEmpty()) {
    ShowError(kDeleting, kStandardRefused);
    return;
  }
  // Asking to save a template that is about to be deleted makes no sense, and the selection below
  // would otherwise do so.
  FModified = false;
  if (DeleteFolder(folder))
    NotifyDialogUser(
        QStringLiteral("%1.").arg(QStringLiteral("The selected template has been deleted from the file system")),
        services::TMsgDlgType::mtInformation, services::mbOK);
  else
    ShowError(kDeleting,
              QStringLiteral("Can't delete the template folder. Make sure the folder is not used or read-only"));
  RefreshTemplateList();
  // The current template may no longer exist, so the first entry takes its place. With an empty
  // list an empty template is set, which leaves both pages reset.
  if (!FEntries.isEmpty()) SelectEntry(0);
  else SetCurrentTemplate({});
}

// False only when the user cancels or the save fails. A template whose folder is missing still
// gives true, though nothing is opened.
bool TVlxTemplateManager::OpenLocation() {
  if (!ConfirmDiscard()) return false;
  if (!FCurrentTemplate.folder.isEmpty() && QFileInfo(FCurrentTemplate.folder).isDir())
    FDialogs.OpenFolder(FCurrentTemplate.folder);
  FModified = false;
  return true;
}

}  // namespace vlx::app
