// The project trees' controller: the three models over the data connection's designed tables,
// their edits and drag-and-drop moves through the business objects, the keyword association
// marks of the current topic, the library caption check, and the saved expansion state in the
// project meta ("StatusToc", "StatusKw", "StatusLib"). The views (ui/trees) are thin over it.
//
// Edits and moves ask the session's project scope where they start (EVlxNoProjectError without
// a project). A move suspends the tree's data-aware controls, so its model resets once after it,
// also when the move raises. Main thread only; the session's data connection must outlive it.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/commands/project_trees.h"
#include "app/topic_fields/topic_property_rows.h"
#include "app/trees/tree_models.h"

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

class TVlxActionList;

class TVlxTreesController {
 public:
  explicit TVlxTreesController(data::TVlxDataSession& aSession);
  ~TVlxTreesController();
  TVlxTreesController(const TVlxTreesController&) = delete;
  TVlxTreesController& operator=(const TVlxTreesController&) = delete;

  TVlxTopicTreeModel& Topics() { return *FTopics; }
  TVlxKeywordTreeModel& Keywords() { return *FKeywords; }
  TVlxLibraryTreeModel& Library() { return *FLibrary; }
  TVlxTreeModel& Model(TVlxProjectTree aTree);

  // ---- edits (the model's edit handlers; the tree shows what was stored) ----
  // Topic columns 0 caption, 1 help id, 2 help context (a text that is no number is 0).
  void EditTopic(const QString& aTopicId, int aColumn, const QString& aText);
  void EditKeyword(const QString& aKeywordId, const QString& aText);
  // The caption a library item would get (unique among the items); when it differs from aText
  // the edit is refused: aMessage is the "Invalid name..." text quoting both.
  QString CheckLibraryCaption(const QString& anItemId, const QString& aText, QString& aMessage);
  void EditLibraryItem(const QString& anItemId, const QString& aText);
  // Called after a topic's help id or help context was stored, with the properties grid's row
  // name (TopicHelpIdRow, TopicHelpContextRow) and the stored value as text.
  std::function<void(const QString& aTopicId, const QString& aRow, const QString& aValue)> OnTopicValueStored;

  // ---- moves ----
  // Topics move the first id only; keywords and library items each id in turn when the
  // reference is not empty. Returns whether any moved.
  bool MoveNodes(TVlxProjectTree aTree, const QStringList& anIds, const TVlxDropMove& aMove);
  // Called before a move with the tree whose in-place edit is to be cancelled.
  std::function<void(TVlxProjectTree aTree)> OnCancelEdit;

  // ---- keyword association ----
  // The keywords linked to aTopicId become the marked ones (none for an empty id), then
  // OnKeywordsAssociationUpdated is called.
  void UpdateKeywordsAssociation(const QString& aTopicId);
  std::function<void()> OnKeywordsAssociationUpdated;
  // Links or unlinks the keyword and the topic, then updates the marks; nothing without a topic.
  void ToggleKeywordAssociation(const QString& aTopicId, const QString& aKeywordId);

  // ---- pictures and previews ----
  // The status cache's image of a status image index; null for another index or when the
  // images cannot be drawn.
  QImage StatusImage(int anIndex);
  struct TLibraryPreview {
    int Kind = 0, Source = 0;
    QString Caption, Hint;
  };
  // What the hover preview of a library item shows: false for the root folder, folders and items
  // the library item cache does not know.
  bool LibraryPreview(const QString& anItemId, TLibraryPreview& aPreview);

  // ---- popup menus ----
  // The general module's actions the trees' menus run; nullptr when the session is not a run's
  // app session or has no project controller.
  TVlxActionList* Actions() const;

  // ---- expansion state ----
  static QString StateKey(TVlxProjectTree aTree);
  // The lines stored for the open project; empty without a project or a value.
  QStringList LoadTreeState(TVlxProjectTree aTree);
  void SaveTreeState(TVlxProjectTree aTree, const QStringList& aLines);

 private:
  data::TVlxDataSession& FSession;
  std::unique_ptr<TVlxTopicTreeModel> FTopics;
  std::unique_ptr<TVlxKeywordTreeModel> FKeywords;
  std::unique_ptr<TVlxLibraryTreeModel> FLibrary;
};

}  // namespace vlx::app
