// The project options page's work without a window: what its controls show, loaded from the open
// project, and each change written through at once (the project's fields through the projects
// object, the new-topic defaults and the two automated settings into the project meta). Loading
// writes nothing. The page keeps no other copy: it shows State() and hands every change here.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
class TVlxProjectScope;
}  // namespace vlx::data

namespace vlx::app {

class IVlxProjectDialogs;

// One entry of a list: its caption and what it carries (an id or a number).
struct TVlxOptionsItem {
  QString Caption;
  QString Id;
  int Value = 0;
};

struct TVlxProjectOptionsState {
  QString Title;
  std::vector<TVlxOptionsItem> Topics;  // every topic but the root, sorted by caption
  int DefaultTopic = -1;                // index in Topics, -1: none
  QString Author, Version, Copyright, Summary, Comment;
  std::vector<TVlxOptionsItem> Languages;  // sorted by name, Value: the locale id
  int Language = -1;
  std::vector<TVlxOptionsItem> Charsets;  // sorted by description, Value: the charset number
  int Charset = -1;
  bool DictionaryLinkVisible = false;
  // The new-topic defaults (positions, as new_topic_defaults.h stores them).
  int Icon = -1;  // -1: "Default", else 0 .. NewTopicCustomIconCount - 1
  int Kind = 0;
  QString FileOrUrl;
  int Header = 0;
  QString HeaderText;
  int Footer = 0;
  QString FooterText;
  std::vector<TVlxOptionsItem> Statuses;  // in status order, Id: the status id
  int Status = -1;
  QStringList BuildTags;       // "All Builds", then every tag sorted ignoring case
  std::vector<bool> BuildChecked;  // one per entry of BuildTags
  int Visibility = 0;
  bool SynchronizeHelpId = true;
  bool CompressIncludedPics = true;

  // The address or file row: shown for kinds 2 and 3, captioned "URL :" or "File :".
  bool FileOrUrlVisible() const { return Kind == 2 || Kind == 3; }
  QString FileOrUrlCaption() const;
  // The custom-text rows: shown for position 2.
  bool HeaderTextVisible() const { return Header == 2; }
  bool FooterTextVisible() const { return Footer == 2; }
};

// The lists' captions.
const QStringList& TopicKindCaptions();
const QStringList& TopicHeaderCaptions();
const QStringList& TopicFooterCaptions();
const QStringList& TopicVisibilityCaptions();
QString AllBuildsCaption();

class TVlxProjectOptions {
 public:
  explicit TVlxProjectOptions(const data::TVlxProjectScope& aScope) : FScope(aScope) {}

  const TVlxProjectOptionsState& State() const { return FState; }

  // The page's showing: every list and value from the project; writes nothing.
  void Load();
  // Message 0x8038: the title again.
  void ReloadTitle();

  // ---- the project ----
  // The title stored, then read back (the root topic's caption).
  void SetTitle(const QString& aTitle);
  void SetDefaultTopic(int anIndex);
  void SetAuthor(const QString& aValue);
  void SetVersion(const QString& aValue);
  void SetCopyright(const QString& aValue);
  void SetSummary(const QString& aValue);
  void SetComment(const QString& aValue);
  // The language, then the "Update Dictionary" link's visibility: hidden when a dictionary of
  // that language is installed and active.
  void SetLanguage(int anIndex);
  void SetCharset(int anIndex);
  // "Update Dictionary": not installed: asks, and on Yes opens the catalogue of dictionaries;
  // installed but inactive: asks, and on Yes makes it the only active one and hides the link.
  void UpdateDictionary();
  // "Customize...": the date and time formats through the dialog (dialogs/project_dialogs.h).
  bool CustomizeDateTimeFormat(IVlxProjectDialogs& aDialogs);

  // ---- the new-topic defaults ----
  void SetIcon(int anIcon);  // out of range: "Default" (-1)
  void SetKind(int aKind);
  void SetFileOrUrl(const QString& aText);
  void SetHeader(int aPosition);
  void SetHeaderText(const QString& aText);
  void SetFooter(int aPosition);
  void SetFooterText(const QString& aText);
  void SetStatus(int anIndex);
  // A click on an entry of "Included in builds": "All Builds" is checked exactly when no tag
  // is; a click on a checked "All Builds" is refused (false, nothing changes). Otherwise the
  // checks change and the checked tags are written in list order (empty: all builds).
  bool ClickBuild(int anIndex);
  void SetVisibility(int aPosition);

  // ---- automated settings ----
  void SetSynchronizeHelpId(bool isOn);
  void SetCompressIncludedPics(bool isOn);
  // "Synchronize now...": after Yes every help id follows its caption, with the data-aware
  // controls suspended; false when not confirmed.
  bool SynchronizeHelpIdsNow();

 private:
  void LoadNewTopicDefaults();
  void WriteInt(const char* aKey, int aValue);
  void WriteText(const char* aKey, const QString& aValue);

  const data::TVlxProjectScope& FScope;
  TVlxProjectOptionsState FState;
};

// The root topic, which stands for the project: the window shows the options page for it.
bool IsProjectOptionsTopic(data::TVlxDataSession& aSession, const QString& aTopicId);

// The address "Update Dictionary" opens for a language without a dictionary.
QString DictionaryCatalogueUrl();

}  // namespace vlx::app
