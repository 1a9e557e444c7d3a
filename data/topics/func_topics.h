// The topic tree (TVlxTopics, over the API clone of "tbl_topics"): its shape, the fields of each
// topic, unique help ids and help contexts, and the entry to topic contents. The keywords object
// (TVlxKeywords) is declared in data/func_keywords.h, included here.
//
// Every operation but GetCurrentTopic and SetCurrentTopic runs in the business-object frame
// (func_base.h): the API clone's cursor, filter and sort are as before afterwards; without an
// open table the operation answers its empty result ('' for ids and texts, 0 for counts, -1 for
// orders, levels and indexes, false, an empty list). Reading goes through private clones
// (func_topics_tree_p.h) and never moves the API clone; changes are Edit/Post on the API clone,
// cancelled and raised again when they fail. An id that matches no topic is not an error. The
// changing operations log a failure under "TVlxTopics.<operation>(<arguments>)" and raise it;
// moves and reads raise without logging.
//
// Help ids are at most 32 characters of A-Z, a-z, 0-9, "_" and "-", unique ignoring case; help
// contexts are unique integers from 0 up. Upward walks are bounded by the row count, and a move
// into the moved topic's own subtree (or of the root topic) is refused with false.
// Main thread only.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/func/func_tree_base.h"
#include "data/topics/func_keywords.h"
#include "platform/rtl/datetime.h"

namespace vlx::services {
class IVlxCliServiceStrings;
}

namespace vlx::data {

// Numbers known taken after a help id's stem: for each run, start -> end, every number of
// [start, end) taken.
using THelpIdRuns = QHash<QString, std::map<int, int>>;

class TVlxTopicTree;

struct TVlxTopicsInfo {
  QString Id;
  QString Caption;
  QString HelpId;
  int HelpContext = 0;
  int Kind = 0;
  int Order = 0;
  int Visibility = 0;
};
using TVlxTopicsInfoArray = std::vector<TVlxTopicsInfo>;
using TVlxIntegerArray = std::vector<int>;

// A help id as the API stores it: 1 to 32 characters of ASCII letters, digits, "_" and "-".
bool IsValidHelpId(const QString& aHelpId);

enum TVlxTopicsAttachMode : int {
  vtamAdd = 0,            // last sibling of the reference
  vtamAddFirst = 1,       // first sibling
  vtamAddChild = 2,       // last child
  vtamAddChildFirst = 3,  // first child
  vtamInsert = 4,         // sibling placed just before the reference
};

class TVlxTopics : public TVlxTreeFuncBase {
  VLX_CLASS_NAME(TVlxTopics)
 public:
  explicit TVlxTopics(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  ~TVlxTopics() override;

  // ---- creation and deletion ----
  // A new last child of the root topic ("New topic", the first free help id of "Newtopic",
  // Newtopic1..., the smallest free help context); '' without a root topic.
  QString CreateTopic();
  // One topic per non-empty line; leading TABs give the level (a jump of several levels nests
  // one level). Top-level lines become last siblings of aParentTopic, or children of the root
  // when it is empty. The new ids are appended to aGeneratedIds when given.
  void CreateMultipleTopics(const QStringList& aTopicList, const QString& aParentTopic,
                            QStringList* aGeneratedIds = nullptr);
  // Deletes the topic and its descendants (deepest first); false for the root, an unknown id or
  // a failed deletion, which stops the rest.
  bool DeleteTopic(const QString& aTopicId);
  void DeleteAllTopics();

  // ---- moves (true when the topic was placed) ----
  bool MoveTopic(const QString& aTopicId, const QString& aReferencedTopicId, TVlxTopicsAttachMode oAttachMode);
  bool MoveTopicUp(const QString& aTopicId);
  bool MoveTopicDown(const QString& aTopicId);
  bool MoveTopicLeft(const QString& aTopicId);
  bool MoveTopicRight(const QString& aTopicId);

  // ---- position and navigation ----
  QString GetProjectTopic();
  // The API clone's current row; SetCurrentTopic moves that cursor (true when found) and does
  // not restore it.
  QString GetCurrentTopic();
  bool SetCurrentTopic(const QString& aTopicId);
  QString GetTopicParent(const QString& aTopicId);
  int GetTopicOrder(const QString& aTopicId);
  // 0 for the root, 1 for its children; -1 for an unknown id.
  int GetTopicLevel(const QString& aTopicId);
  // Among the siblings in ascending order; -1 for the root and unknown ids.
  int GetTopicIndex(const QString& aTopicId, bool isZeroBased);
  // From the first level below the root down to the topic; empty for the root and unknown ids.
  TVlxIntegerArray GetTopicIndexHierarchy(const QString& aTopicId, bool isZeroBased);
  // Table-of-contents order: depth first, parent before children.
  QString GetTopicFirst();
  QString GetTopicLast();
  QString GetTopicNext(const QString& aTopicId);
  // The root and the parent of the roots have none; the first child answers its parent.
  QString GetTopicPrevious(const QString& aTopicId);
  QString GetTopicNextSibbling(const QString& aTopicId);
  QString GetTopicPreviousSibbling(const QString& aTopicId);
  int GetTopicDirectChildrenCount(const QString& aParentId);
  // In ascending order; Order is left 0.
  TVlxTopicsInfoArray GetTopicDirectChildrenList(const QString& aParentId);
  // In table-of-contents order, sized to the row count (one less without the root); entries the
  // walk does not reach (rows outside the tree) stay empty.
  TVlxTopicsInfoArray GetTopicList(bool aIncludingProjectTopic);
  // Captions equal to aCaption (or containing it when isPartialCaption), letter case ignored,
  // the root excluded, in the API clone's current order; empty for a blank caption.
  TVlxTopicsInfoArray GetTopicListWithCaption(const QString& aCaption, bool isPartialCaption);
  int GetTopicCount();

  // ---- fields (unknown topic: '', 0, or -1 for kind and icon index) ----
  QString GetTopicCaption(const QString& aTopicId);
  QString GetTopicDescription(const QString& aTopicId);
  int GetTopicKind(const QString& aTopicId);
  // Always 0 for the root topic.
  int GetTopicVisibility(const QString& aTopicId);
  int GetTopicHeaderKind(const QString& aTopicId);
  QString GetTopicHeaderText(const QString& aTopicId);
  int GetTopicFooterKind(const QString& aTopicId);
  QString GetTopicFooterText(const QString& aTopicId);
  QString GetTopicHelpId(const QString& aTopicId);
  int GetTopicHelpContext(const QString& aTopicId);
  int GetTopicIconIndex(const QString& aTopicId);
  QString GetTopicStatusId(const QString& aTopicId);
  QString GetTopicUrlLink(const QString& aTopicId);
  QString GetTopicUrlFile(const QString& aTopicId);
  rtl::TDateTime GetTopicCreationDateTime(const QString& aTopicId);
  rtl::TDateTime GetTopicModificationDateTime(const QString& aTopicId);
  // Header kind 0 (or null): the caption; 1: the header text; otherwise ''.
  QString GetTopicHeaderTextCalculated(const QString& aTopicId);
  // Footer kind 0 (or null): the project copyright; 1: the footer text; otherwise ''.
  QString GetTopicFooterTextCalculated(const QString& aTopicId);

  // Setters do nothing for an unknown topic; kinds and visibility keep the low 8 bits.
  // The caption also sets a unique help id from it unless the project's "SynchronizeHelpId"
  // is false.
  void SetTopicCaption(const QString& aTopicId, const QString& sNewCaption);
  void SetTopicDescription(const QString& aTopicId, const QString& aDescription);
  // The kind stored; -1 for an unknown topic.
  int SetTopicKind(const QString& aTopicId, int aNewKind);
  // The root topic stays visible.
  void SetTopicVisibility(const QString& aTopicId, int aVisibility);
  void SetTopicHeaderKind(const QString& aTopicId, int anHeaderKind);
  // The text stored; the argument for an unknown topic.
  QString SetTopicHeaderText(const QString& aTopicId, const QString& anHeaderText);
  void SetTopicFooterKind(const QString& aTopicId, int aFooterKind);
  QString SetTopicFooterText(const QString& aTopicId, const QString& aFooterText);
  // The unique help id stored; '' for an unknown topic.
  QString SetTopicHelpId(const QString& aTopicId, const QString& aHelpId);
  // The unique help context stored; -1 for an unknown topic.
  int SetTopicHelpContext(const QString& aTopicId, int aHelpContext);
  void SetTopicIconIndex(const QString& aTopicId, int nIconIndex);
  void SetTopicStatusId(const QString& aTopicId, const QString& aStatusId);
  void SetTopicUrlLink(const QString& aTopicId, const QString& anUrlLink);
  void SetTopicUrlFile(const QString& aTopicId, const QString& anUrlFile);

  // A free help id from aBaseHelpId: filtered to the allowed characters ("Newtopic" when
  // nothing is left), cut to 32, then a trailing number counted up while another topic (not in
  // aFilteredTopics) has the candidate, letter case ignored.
  QString GenerateUniqueHelpId(const QString& aBaseHelpId, const QStringList& aFilteredTopics);
  // The smallest help context at or above max(aBaseHelpContext, 0) that no other topic has.
  int GenerateUniqueHelpContext(int aBaseHelpContext, const QStringList& aFilteredTopics);

  // ---- contents ----
  // The topic's body (pending, else stored; empty when it has none); nullopt for an unknown
  // topic or a closed table. A body that cannot be fetched raises EVlxTopicContentError.
  std::optional<QByteArray> GetTopicContent(const QString& aTopicId);
  // Hands a non-empty body to the pending store (VlxTopicsContent); an empty one is ignored.
  void SetTopicContent(const QString& aTopicId, const QByteArray& aContent);
  // The running HTML script generator's piece "<id>-C"; otherwise an HTML comment saying that
  // the HTML content is not available yet.
  QString GetTopicContentAsHtml(const QString& aTopicId);

  // ---- the topic clipboard (func_topics_clipboard.h) ----
  // The topic and its descendants onto the clipboard service, marked as cut or copied; nothing
  // for an unknown topic. A cut deletes nothing until the paste.
  void CopyTopicToClipboard(const QString& aTopicId, bool isCut);
  // Copies of the clipboard's topics as the last children of aParentId (of the root topic when
  // no topic has that id), with new ids (a cut keeps its ids where free and first deletes the
  // cut topics), unique help ids and help contexts, links between them pointing at the copies.
  // Nothing for an empty clipboard. A damaged payload raises EConvertError and a cut into its
  // own subtree EVlxTopicClipboardError, both before anything changed.
  void PasteTopicFromClipboard(const QString& aParentId);

  // The private reader of the tree (for the other topic objects over the same table).
  TVlxTopicTree& Tree() { return *FTree; }

 private:
  // A read answered by the tree's own cursors alone: the API clone is not moved, so its state needs
  // no saving and restoring; anEmpty when the table is missing or closed.
  template <class R, class F>
  R TreeRead(R anEmpty, const F& aBody) {
    return TreeReady() ? aBody() : anEmpty;
  }
  bool TreeReady();
  bool EditTopic(const QString& aTopicId, const std::function<void(dataset::TMemDataTable&)>& anAssign);
  // EditTopic for an edit that replaces the topic's help id: the memo of taken help ids, current
  // before it, stays so, less the number of the help id the topic held.
  bool EditTopicHelpId(const QString& aTopicId, const std::function<void(dataset::TMemDataTable&)>& anAssign);
  void SetSmallField(const char* anOperation, const QString& aTopicId, int aField, int aValue);
  void SetTextField(const char* anOperation, const QString& aTopicId, int aField, const QString& aValue);
  QString TextField(const QString& aTopicId, int aField);
  int IntField(const QString& aTopicId, int aField, int aMissing, int aNull);
  TVlxTopicsInfo InfoOf(int aNode, bool withOrder);
  bool IsTaken(int aField, const dataset::TValue& aValue, bool aCaseInsensitive, const QStringList& anExcept);
  // Whether a topic of anExcept holds a value of aField for which aHeld is true.
  bool AnyExceptHolds(int aField, const QStringList& anExcept,
                      const std::function<bool(const dataset::TValue&)>& aHeld);

  // Where the last searches for a free value stopped: every value from the search's start up to
  // there was taken. Valid while no stored value of the field was replaced or removed (the
  // table's ValuesReplacedCount), since values only added keep them taken.
  struct TSearchMemo {
    std::uint64_t Stamp = ~0ull;
    QHash<QString, int> Reached;
    THelpIdRuns Runs;  // the help ids' numbers, per stem (see UniqueHelpId)
    void Check(std::uint64_t aStamp) {
      if (aStamp == Stamp) return;
      Reached.clear();
      Runs.clear();
      Stamp = aStamp;
    }
  };

  std::unique_ptr<TVlxTopicTree> FTree;
  std::shared_ptr<services::IVlxCliServiceStrings> FSvcStrings;
  TSearchMemo FHelpContextMemo;
  TSearchMemo FHelpIdMemo;
};

}  // namespace vlx::data
