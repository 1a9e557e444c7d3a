// The current topic's settings as the ribbon shows them (help id, help context, description, kind,
// header and footer with their custom texts, visibility, status, tags, icon), the topic counter of
// the status bar, and the menus of statuses and tags. Edits go through the session's business
// objects only; a topic change in the window calls SetCurrentTopic. Without an open project, or
// with no current topic, reads give zeros and empty texts and edits do nothing. Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

// The ribbon fields of one topic; numbers that are null or not numbers read as 0.
struct TVlxTopicFieldValues {
  QString Description, HelpId, HeaderText, FooterText, StatusId;
  int HelpContext = 0;
  int Kind = 0;        // 0 normal, 1 empty, 2 link to URL, 3 link to file
  int HeaderKind = 0;  // 0 default, 1 custom, 2 hidden; likewise FooterKind
  int FooterKind = 0;
  int Visibility = 0;  // 0 visible, 1 hidden in the table of contents, 2 hidden
  int IconIndex = -1;  // -1: no topic
  // The custom text boxes are enabled for the custom kind only.
  bool HeaderTextEnabled() const { return HeaderKind == 1; }
  bool FooterTextEnabled() const { return FooterKind == 1; }
};

// One toggle button of the status menu; ImageIndex is its place in the status cache's images.
struct TVlxStatusMenuItem {
  QString Id, Caption;
  int ImageIndex = 0;
  bool Down = false;
};

struct TVlxTagMenuItem {
  QString Tag;
  bool Down = false;
};

// The tags menu ("Included in builds") after its designed links: "All Builds", the system tags,
// then (after the separator "Custom tags") the custom tags.
struct TVlxTagsMenu {
  bool AllBuildsDown = true;
  std::vector<TVlxTagMenuItem> SystemTags;
  std::vector<TVlxTagMenuItem> CustomTags;
};

// "Topic : %d of %d" for a topic below the root (its index in the full tree walk, the root being
// 0, and the count), else "Topics : %d".
QString TopicCounterCaption(int aTopicIndex, int aCount);

class TVlxTopicFields {
 public:
  explicit TVlxTopicFields(data::TVlxDataSession& aSession);

  // The topic focused in the table of contents (empty: none); refreshes its tag list.
  void SetCurrentTopic(const QString& aTopicId);
  const QString& CurrentTopic() const { return FTopicId; }

  // The status bar's counter: the number of topics without the root (0 under two topics).
  QString CounterCaption() const;
  TVlxTopicFieldValues Values() const;

  // Ribbon edits of the current topic. The help context text is 0 when it is not an integer; the
  // header and footer texts are set with the data-aware controls suspended and the stored text is
  // returned (the argument when nothing was stored).
  void SetDescription(const QString& aText);
  void SetHelpId(const QString& aText);
  void SetHelpContext(const QString& aText);
  QString SetHeaderText(const QString& aText);
  QString SetFooterText(const QString& aText);

  // The statuses in the cache's order; a button is down for the topic's status, or for the
  // default status when the topic has none.
  std::vector<TVlxStatusMenuItem> StatusMenu() const;
  // Cancels the topic tree's edit (0x8043), then sets the current topic's status.
  void ChooseStatus(const QString& aStatusId);

  // The current topic's tags (as last refreshed), compared ignoring case.
  const QStringList& CurrentTags() const { return FTags; }
  bool HasTag(const QString& aTag) const;
  void RefreshTags();
  TVlxTagsMenu TagsMenu() const;
  // Cancels the topic tree's edit, then adds the tag to the current topic or removes it when the
  // topic has it; the tag list is refreshed.
  void ToggleTag(const QString& aTag);

  // The icon gallery's items: one per topic icon but the last (the root's); an item's tag is n.
  static int IconGalleryCount(int aTopicIconCount) { return aTopicIconCount > 0 ? aTopicIconCount - 1 : 0; }
  // Cancels the topic tree's edit, then sets the icon of each of the topics, the data-aware
  // controls suspended.
  void SetIconIndex(const QStringList& aTopicIds, int anIconIndex);

 private:
  bool HasTopic() const;

  data::TVlxDataSession& FSession;
  QString FTopicId;
  QStringList FTags;
};

}  // namespace vlx::app
