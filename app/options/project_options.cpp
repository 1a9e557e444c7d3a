/*
 * Holds the state behind the project options page and keeps it in step with the open project. Load
 * rebuilds that state from scratch: it fills and sorts the lists, then finds the project's current
 * values in them as indexes. After that each setter updates the state and writes the same change
 * to the project's fields or its meta, so there is no separate save step. Setters that take a list
 * index depend on the lists Load built and ignore an index outside them. Dictionary questions are
 * answered by comparing the chosen language with the installed and active dictionaries of the
 * session.
 */
#include "app/options/project_options.h"

#include <algorithm>

#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/project_dialogs.h"
#include "app/options/new_topic_defaults.h"
#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "data/session/project_scope.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_ex.h"
#include "import/import_session.h"
#include "import/spelling/dictionaries.h"
#include "services/utils.h"
#include "shared/stringres/vlx_stringres.h"
#include "shared/utils/vlx_charsets.h"

namespace vlx::app {

namespace {
// Both keys are stored in the project's meta beside the new-topic defaults, so renaming one
// orphans the saved setting and the project falls back to true.
const QString SynchronizeHelpIdKey = QStringLiteral("SynchronizeHelpId");
const QString CompressIncludedPicsKey = QStringLiteral("CompressIncludedPics");

// Ignores case, and being stable keeps entries with equal captions in the order their source
// listed them. It has to run before any index into the list is looked up, since sorting moves the
// entries.
void SortByCaption(std::vector<TVlxOptionsItem>& anItems) {
  std::stable_sort(anItems.begin(), anItems.end(), [](const TVlxOptionsItem& a, const TVlxOptionsItem& b) {
    return QString::compare(a.Caption, b.Caption, Qt::CaseInsensitive) < 0;
  });
}

// The first match wins; -1 is also the state's mark for no selection, so callers store the result
// unchecked.
int IndexOfValue(const std::vector<TVlxOptionsItem>& anItems, int aValue) {
  for (size_t i = 0; i < anItems.size(); ++i)
    if (anItems[i].Value == aValue) return int(i);
  return -1;
}

int IndexOfId(const std::vector<TVlxOptionsItem>& anItems, const QString& anId) {
  for (size_t i = 0; i < anItems.size(); ++i)
    if (anItems[i].Id == anId) return int(i);
  return -1;
}

// Setters use this to drop an index such as the -1 of an empty selection; the size is cast so that
// the comparison stays signed.
bool InRange(const std::vector<TVlxOptionsItem>& anItems, int anIndex) {
  return anIndex >= 0 && anIndex < int(anItems.size());
}

// The run's dictionaries; null in a session without the import part.
import::TVlxDictionaries* Dictionaries(const data::TVlxProjectScope& aScope) {
  // The cast is done on a pointer, so a session of another type gives null here instead of
  // throwing.
  auto* imports = dynamic_cast<import::TVlxImportSession*>(&aScope.Session());
  return imports ? imports->VlxDictionaries : nullptr;
}

enum class TDictionaryState { Missing, Inactive, Active };

// Missing also covers a session without dictionaries, so a result of Inactive or Active guarantees
// that Dictionaries() is not null.
TDictionaryState DictionaryState(const data::TVlxProjectScope& aScope, int aLcid) {
  import::TVlxDictionaries* dictionaries = Dictionaries(aScope);
  if (!dictionaries) return TDictionaryState::Missing;
  const import::TVlxDictionaryInfo info = dictionaries->GetDictionaryInfo(aLcid);
  // Both a locale id and a file are needed to count as installed; a record lacking either is
  // treated as no dictionary.
  if (info.localeid == 0 || info.dictionaryfile.isEmpty()) return TDictionaryState::Missing;
  for (const import::TVlxDictionaryInfo& active : dictionaries->GetActiveDictionariesList())
    if (active.localeid == quint32(aLcid)) return TDictionaryState::Active;
  return TDictionaryState::Inactive;
}
}  // namespace

QString TVlxProjectOptionsState::FileOrUrlCaption() const {
  return Kind == ntkUrl ? QStringLiteral("URL :") : QStringLiteral("File :");
}

const QStringList& TopicKindCaptions() {
  // The order must follow TVlxNewTopicKind, because the index of a caption is the kind that gets
  // stored: 2 is the URL entry, 3 the file entry.
  static const QStringList captions{QStringLiteral("Normal topic"), QStringLiteral("Empty topic"),
                                    QStringLiteral("Show external URL"), QStringLiteral("Include external file")};
  return captions;
}
const QStringList& TopicHeaderCaptions() {
  // The index is stored in the project as the header position, so reordering these captions would
  // change the meaning of saved projects. TopicHeaderKindOfPosition relies on the same order.
  static const QStringList captions{QStringLiteral("Display topic title"), QStringLiteral("Hide the header"),
                                    QStringLiteral("Display custom text")};
  return captions;
}
const QStringList& TopicFooterCaptions() {
  // Positions 1 and 2 mean the same as in the header list, which lets both share one conversion to
  // the topic's kind.
  static const QStringList captions{QStringLiteral("Display project copyright"), QStringLiteral("Hide the footer"),
                                    QStringLiteral("Display custom text")};
  return captions;
}
const QStringList& TopicVisibilityCaptions() {
  static const QStringList captions{QStringLiteral("Visible"), QStringLiteral("Hidden in table of contents"),
                                    QStringLiteral("Hidden")};
  return captions;
}
QString AllBuildsCaption() { return QStringLiteral("All Builds"); }

bool IsProjectOptionsTopic(data::TVlxDataSession& aSession, const QString& aTopicId) {
  // The tests run left to right: an empty id or a session without topics answers false before the
  // topics object is used.
  return !aTopicId.isEmpty() && aSession.VlxTopics && aTopicId == aSession.VlxTopics->GetProjectTopic();
}

QString DictionaryCatalogueUrl() { return QStringLiteral("https://extensions.libreoffice.org/"); }

void TVlxProjectOptions::Load() {
  // Lives until the function returns, so the suspension covers every read below, including those
  // in LoadNewTopicDefaults.
  const data::TVlxDataControlsUpdate suspended(&FScope.Connection());
  data::TVlxProjects& projects = FScope.Projects();
  // The lists below are filled by appending, so without this reset a second Load would double
  // every entry.
  FState = TVlxProjectOptionsState();
  for (const data::TVlxTopicsInfo& topic : FScope.Topics().GetTopicList(false))
    if (!topic.Id.isEmpty()) FState.Topics.push_back({topic.Caption, topic.Id, 0});
  SortByCaption(FState.Topics);
  for (const TVlxLanguageItem& language : VlxLanguageList())
    FState.Languages.push_back({language.Name, QString(), int(language.Lcid)});
  SortByCaption(FState.Languages);
  for (const TVlxCharsetEntry& charset : VlxCharsets())
    FState.Charsets.push_back({charset.DisplayName, QString(), charset.Charset});
  SortByCaption(FState.Charsets);

  FState.Title = projects.GetProjectTitle();
  // Looked up only after sorting, as the index refers to the sorted list. A default topic that is
  // not listed gives -1.
  FState.DefaultTopic = IndexOfId(FState.Topics, projects.GetProjectDefaultTopic());
  FState.Author = projects.GetProjectAuthor();
  FState.Version = projects.GetProjectVersion();
  FState.Copyright = projects.GetProjectCopyright();
  FState.Summary = projects.GetProjectSummary();
  FState.Comment = projects.GetProjectComment();
  FState.Language = IndexOfValue(FState.Languages, projects.GetProjectLanguage());
  FState.Charset = IndexOfValue(FState.Charsets, projects.GetProjectCharset());
  LoadNewTopicDefaults();
  const QString project = projects.GetProjectId();
  // A project that never stored these two settings shows both as on.
  FState.SynchronizeHelpId = FScope.ProjectsMeta().GetItemMetaBoolValue(project, SynchronizeHelpIdKey, true);
  FState.CompressIncludedPics = FScope.ProjectsMeta().GetItemMetaBoolValue(project, CompressIncludedPicsKey, true);
}

// Appends to the status and build lists, so it counts on Load having just cleared the state.
void TVlxProjectOptions::LoadNewTopicDefaults() {
  for (const data::TVlxStatusInfo& status : FScope.Status().GetStatusList())
    FState.Statuses.push_back({status.Caption, status.Id, 0});
  // The first status is preselected, and the stored id replaces it further down only if that
  // status still exists. With no statuses at all the index stays -1.
  FState.Status = FState.Statuses.empty() ? -1 : 0;
  // "All Builds" takes index 0 and the real tags start at 1; ClickBuild depends on this layout.
  FState.BuildTags = QStringList{AllBuildsCaption()} + data::TagList(FScope.Tags().GetTagListAll());

  const TVlxNewTopicDefaults defaults = ReadNewTopicDefaults(FScope);
  // Keeps 0 to 41 and turns anything else into -1: a stored 41 is shown as is, a stored 42 as the
  // default icon. The stored value itself is left alone.
  FState.Icon = defaults.Icon >= 0 && defaults.Icon < NewTopicCustomIconCount ? defaults.Icon : -1;
  FState.Kind = defaults.Kind;
  FState.FileOrUrl = defaults.FileOrUrl;
  FState.Header = defaults.Header;
  FState.HeaderText = defaults.HeaderText;
  FState.Footer = defaults.Footer;
  FState.FooterText = defaults.FooterText;
  if (const int status = IndexOfId(FState.Statuses, defaults.Status); status >= 0) FState.Status = status;
  bool any = false;
  for (const QString& tag : FState.BuildTags) {
    // One check is pushed per entry, which keeps BuildChecked parallel to BuildTags. A stored name
    // that matches no current tag checks nothing.
    const bool checked = defaults.IncludedInBuilds.contains(tag, Qt::CaseInsensitive);
    FState.BuildChecked.push_back(checked);
    any = any || checked;
  }
  // Covers both an empty stored list and one whose tags are all gone. Index 0 exists even without
  // tags, since the caption is put in the list first.
  if (!any) FState.BuildChecked[0] = true;
  FState.Visibility = defaults.Visibility;
}

void TVlxProjectOptions::ReloadTitle() { FState.Title = FScope.Projects().GetProjectTitle(); }

void TVlxProjectOptions::SetTitle(const QString& aTitle) {
  FScope.Projects().SetProjectTitle(aTitle);
  // Reads the title back instead of keeping aTitle, so the state shows what the project now holds.
  ReloadTitle();
}

// An index outside the list changes neither the state nor the project; SetLanguage, SetCharset and
// SetStatus behave the same way.
void TVlxProjectOptions::SetDefaultTopic(int anIndex) {
  if (!InRange(FState.Topics, anIndex)) return;
  FState.DefaultTopic = anIndex;
  FScope.Projects().SetProjectDefaultTopic(FState.Topics[anIndex].Id);
}

void TVlxProjectOptions::SetAuthor(const QString& aValue) {
  FState.Author = aValue;
  FScope.Projects().SetProjectAuthor(aValue);
}
void TVlxProjectOptions::SetVersion(const QString& aValue) {
  FState.Version = aValue;
  FScope.Projects().SetProjectVersion(aValue);
}
void TVlxProjectOptions::SetCopyright(const QString& aValue) {
  FState.Copyright = aValue;
  FScope.Projects().SetProjectCopyright(aValue);
}
void TVlxProjectOptions::SetSummary(const QString& aValue) {
  FState.Summary = aValue;
  FScope.Projects().SetProjectSummary(aValue);
}
void TVlxProjectOptions::SetComment(const QString& aValue) {
  FState.Comment = aValue;
  FScope.Projects().SetProjectComment(aValue);
}

void TVlxProjectOptions::SetLanguage(int anIndex) {
  if (!InRange(FState.Languages, anIndex)) return;
  FState.Language = anIndex;
  const int lcid = FState.Languages[anIndex].Value;
  FScope.Projects().SetProjectLanguage(lcid);
  // The link shows for a missing as well as an inactive dictionary, the two cases in which
  // UpdateDictionary has something to offer.
  FState.DictionaryLinkVisible = DictionaryState(FScope, lcid) != TDictionaryState::Active;
}

void TVlxProjectOptions::SetCharset(int anIndex) {
  if (!InRange(FState.Charsets, anIndex)) return;
  FState.Charset = anIndex;
  FScope.Projects().SetProjectCharset(FState.Charsets[anIndex].Value);
}

void TVlxProjectOptions::UpdateDictionary() {
  if (!InRange(FState.Languages, FState.Language)) return;
  const int lcid = FState.Languages[FState.Language].Value;
  // The state is determined again on each call, so a dictionary installed or activated since the
  // language was chosen is taken into account.
  switch (DictionaryState(FScope, lcid)) {
    case TDictionaryState::Missing:
      // A Yes only opens the browser, and only if the utilities service is available. Nothing is
      // installed by that, so the link stays visible.
      if (NotifyDialogUser(QStringLiteral("The corresponding dictionary is not installed on this system. Would you "
                                          "like to download it now ?"),
                           services::TMsgDlgType::mtInformation, services::mbYes | services::mbNo) == mrYes)
        if (const auto utils = data::TryService<services::IVlxCliServiceUtils>())
          utils->OpenWebBrowser(DictionaryCatalogueUrl());
      break;
    case TDictionaryState::Inactive:
      if (NotifyDialogUser(QStringLiteral("The corresponding dictionary is not currently active for this project. "
                                          "Would you like to activate it now ?"),
                           services::TMsgDlgType::mtInformation, services::mbYes | services::mbNo) == mrYes) {
        // Dictionaries() cannot be null here, because a session without dictionaries would have
        // been reported as Missing.
        Dictionaries(FScope)->EnableDictionary(lcid, true);
        FState.DictionaryLinkVisible = false;
      }
      break;
    case TDictionaryState::Active:
      break;
  }
}

bool TVlxProjectOptions::CustomizeDateTimeFormat(IVlxProjectDialogs& aDialogs) {
  return EditProjectDateTimeFormat(FScope, aDialogs);
}

// Files the value under the project's id, the same item ReadNewTopicDefaults reads, so a value
// written here reaches the next topic that gets the defaults.
void TVlxProjectOptions::WriteInt(const char* aKey, int aValue) {
  FScope.ProjectsMeta().SetItemMetaIntValue(FScope.Projects().GetProjectId(), QString::fromLatin1(aKey), aValue);
}

void TVlxProjectOptions::WriteText(const char* aKey, const QString& aValue) {
  FScope.ProjectsMeta().SetItemMetaStringValue(FScope.Projects().GetProjectId(), QString::fromLatin1(aKey), aValue);
}

void TVlxProjectOptions::SetIcon(int anIcon) {
  // Normalized before it is stored, so this setter writes nothing but -1 or 0 to 41.
  FState.Icon = anIcon >= 0 && anIcon < NewTopicCustomIconCount ? anIcon : -1;
  WriteInt(TdpIcon, FState.Icon);
}

// Leaves FileOrUrl untouched: going from kind 2 to kind 3 shows the same text under the "File :"
// caption.
void TVlxProjectOptions::SetKind(int aKind) {
  FState.Kind = aKind;
  WriteInt(TdpKind, aKind);
}

void TVlxProjectOptions::SetFileOrUrl(const QString& aText) {
  FState.FileOrUrl = aText;
  WriteText(TdpFileOrUrl, aText);
}

// Stores the list position, not the topic's kind; the exchange of 1 and 2 happens when the
// defaults are applied to a topic.
void TVlxProjectOptions::SetHeader(int aPosition) {
  FState.Header = aPosition;
  WriteInt(TdpHeader, aPosition);
}

void TVlxProjectOptions::SetHeaderText(const QString& aText) {
  FState.HeaderText = aText;
  WriteText(TdpHeaderText, aText);
}

void TVlxProjectOptions::SetFooter(int aPosition) {
  FState.Footer = aPosition;
  WriteInt(TdpFooter, aPosition);
}

void TVlxProjectOptions::SetFooterText(const QString& aText) {
  FState.FooterText = aText;
  WriteText(TdpFooterText, aText);
}

void TVlxProjectOptions::SetStatus(int anIndex) {
  if (!InRange(FState.Statuses, anIndex)) return;
  FState.Status = anIndex;
  // The id is stored rather than the index, so the choice survives statuses being added or
  // reordered.
  WriteText(TdpStatus, FState.Statuses[anIndex].Id);
}

// With two tags the checks might be [1,0,0]. Clicking index 2 gives [0,0,1] and stores that one
// tag; clicking it again gives [1,0,0] and stores an empty list.
bool TVlxProjectOptions::ClickBuild(int anIndex) {
  std::vector<bool>& checked = FState.BuildChecked;
  if (anIndex < 0 || anIndex >= int(checked.size())) return false;
  if (anIndex == 0) {
    // Unchecking "All Builds" directly would leave no entry checked, so it can only be cleared by
    // checking a tag.
    if (checked[0]) return false;
    std::fill(checked.begin(), checked.end(), false);
    checked[0] = true;
  } else {
    checked[anIndex] = !checked[anIndex];
    // Recomputed from the tags after each toggle, starting past index 0 so that the old "All
    // Builds" check does not count.
    checked[0] = std::none_of(checked.begin() + 1, checked.end(), [](bool b) { return b; });
  }
  QStringList tags;
  // Starts at 1 because "All Builds" is a caption and not a tag; it is stored as an empty list,
  // which LoadNewTopicDefaults turns back into a checked index 0.
  for (int i = 1; i < int(checked.size()); ++i)
    if (checked[i]) tags << FState.BuildTags[i];
  FScope.ProjectsMeta().SetItemMetaListValue(FScope.Projects().GetProjectId(),
                                             QString::fromLatin1(TdpIncludedInBuilds), &tags);
  return true;
}

void TVlxProjectOptions::SetVisibility(int aPosition) {
  FState.Visibility = aPosition;
  WriteInt(TdpVisibility, aPosition);
}

void TVlxProjectOptions::SetSynchronizeHelpId(bool isOn) {
  FState.SynchronizeHelpId = isOn;
  FScope.ProjectsMeta().SetItemMetaBoolValue(FScope.Projects().GetProjectId(), SynchronizeHelpIdKey, isOn);
}

void TVlxProjectOptions::SetCompressIncludedPics(bool isOn) {
  FState.CompressIncludedPics = isOn;
  FScope.ProjectsMeta().SetItemMetaBoolValue(FScope.Projects().GetProjectId(), CompressIncludedPicsKey, isOn);
}

bool TVlxProjectOptions::SynchronizeHelpIdsNow() {
  // Any answer other than Yes, including closing the dialog, returns before anything is suspended
  // or changed.
  if (NotifyDialogUser(QStringLiteral("The help IDs from all topics will be synchronized with their caption. This "
                                      "action can't be undone. Proceed with help IDs synchronization ?"),
                       services::TMsgDlgType::mtConfirmation, services::mbYes | services::mbNo) != mrYes)
    return false;
  // Must stay in scope during the synchronization; the suspension ends when the function returns.
  const data::TVlxDataControlsUpdate suspended(&FScope.Connection());
  FScope.TopicsEx().SynchronizeAllHelpIds();
  return true;
}

}  // namespace vlx::app
