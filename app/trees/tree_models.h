// The item models of the project's three trees (topics, keywords, library items) over the data
// connection's designed tables ("tbl_topics" ...), which they only read.
//
// A model keeps a copy of the fields it shows, one node per row, an id index and the children of
// every parent id, ordered (topics by "order", keywords and library items by caption, letter case
// ignored first); each node knows the group of its children and each group its parent's node, so
// walking the tree looks nothing up. Rows whose parent is the parent of the roots are the top
// level, rows whose parent chain never reaches it are not shown. It follows the rows through the table's row-change
// listeners (a post through the API clone included) row by row; while the table's data-aware
// controls are disabled (TmodDataConnection::BeginUpdateDataControls) it waits, and resets once
// when they are enabled again. Edits (setData) go to the edit handler the controller installs,
// never to the table: the node shows what the business object stored when its row changes.
// Pictures are indexes into the trees' image lists, mapped by the view. Main thread only; the
// data connection must outlive the model.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

#include "platform/dataset/memtable.h"

namespace vlx::data {
class TmodDataConnection;
}

namespace vlx::app {

enum TVlxTreeRole : int {
  vtrId = Qt::UserRole + 1,  // the row's id (text)
  vtrImage,                  // image index of the tree's image list (normal and selected)
  vtrExpandedImage,          // the image while the node is expanded
  vtrStateImage,             // topics: the status image index, -1 for none
  vtrOverlay,                // library: overlay image 11 or 12, -1 for none
  vtrHiddenStyle,            // topics: 0 drawn normally, 1 grey italic, 2 grey italic struck out
  vtrIsRoot,                 // the top-level node
  vtrKind,                   // library: the item kind
};

// How a drop lands on a node: on it, in its upper part, in its lower part.
enum class TVlxDropPlace { vdpOn, vdpAbove, vdpBelow };

// A move as the business objects take it: the reference node and the attach mode, whose values
// the three trees share (add 0, add first 1, add child 2, add child first 3, insert 4).
struct TVlxDropMove {
  QString ReferenceId;
  int AttachMode = 0;
  bool operator==(const TVlxDropMove&) const = default;
};
// On a node: its last child; above it: just before it; below it: just before its next sibling,
// or the last sibling when it has none.
TVlxDropMove DropMoveFor(TVlxDropPlace aPlace, const QString& aTargetId, const QString& aNextSiblingId);

class TVlxTreeModel : public QAbstractItemModel {
 public:
  ~TVlxTreeModel() override;

  // Writes an edited cell through a business object; true when it was taken.
  using TEditHandler = std::function<bool(const QString& anId, int aColumn, const QString& aText)>;
  void SetEditHandler(TEditHandler aHandler) { FEditHandler = std::move(aHandler); }
  // Moves the dragged ids (in selection order) as a drop asks; the model never moves nodes itself.
  using TDropHandler = std::function<void(const QStringList& anIds, const TVlxDropMove& aMove)>;
  void SetDropHandler(TDropHandler aHandler) { FDropHandler = std::move(aHandler); }

  QModelIndex IndexOfId(const QString& anId, int aColumn = 0) const;
  QString IdOf(const QModelIndex& anIndex) const;
  // Whether the table's controls are disabled, so the model waits for their end.
  bool Waiting() const { return FWaiting; }

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = {}) const override;
  QModelIndex parent(const QModelIndex& anIndex) const override;
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  bool hasChildren(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& anIndex, int aRole = Qt::DisplayRole) const override;
  QVariant headerData(int aSection, Qt::Orientation anOrientation, int aRole = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& anIndex) const override;
  bool setData(const QModelIndex& anIndex, const QVariant& aValue, int aRole = Qt::EditRole) override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& anIndexes) const override;
  // Drops of this model's own nodes only (the mime data names the tree); the move itself is the
  // controller's (the view hands it the target, the place and the ids).
  bool canDropMimeData(const QMimeData* aData, Qt::DropAction anAction, int aRow, int aColumn,
                       const QModelIndex& aParent) const override;
  bool dropMimeData(const QMimeData* aData, Qt::DropAction anAction, int aRow, int aColumn,
                    const QModelIndex& aParent) override;
  // The dragged ids of mime data made by this model; empty for any other.
  QStringList DraggedIds(const QMimeData* aData) const;

 protected:
  struct TFieldSpec {
    QString Table;    // "tbl_topics"
    QString Key;      // "idtopics"
    QString OrderBy;  // an integer field, or empty: ordered by caption
    QStringList Kept; // the fields a node keeps, after the key, the parent and the caption
  };
  TVlxTreeModel(data::TmodDataConnection& aConnection, TFieldSpec aSpec, QObject* aParent);
  // A node's kept value by its position in Kept.
  const dataset::TValue& Kept(const QModelIndex& anIndex, int aKept) const;
  bool IsRoot(const QModelIndex& anIndex) const;
  bool HasChildren(const QModelIndex& anIndex) const;
  QString Caption(const QModelIndex& anIndex) const;
  // Every node's data changed (pictures that depend on outside state).
  void AllDataChanged();
  virtual QVariant NodeData(const QModelIndex& anIndex, int aRole) const = 0;
  virtual bool Editable(const QModelIndex& anIndex) const = 0;

 private:
  struct TNode {
    QString Id;
    QString Caption;
    dataset::TValue Order;
    int Group = -1;     // the sibling group it is in
    int Children = -1;  // the group of its children, -1 while it has none
    int Row = 0;        // position in its group
    bool Alive = true;
  };
  // The children of one parent id, ordered, and the parent's node while it is there (rows may
  // come before their parent, or outlive it).
  struct TGroup {
    QString ParentId;
    std::vector<int> Rows;
    int Owner = -1;
  };
  struct TFieldIndexes {
    int Key = -1, Parent = -1, Caption = -1, Order = -1;
    std::vector<int> Kept;
  };
  void Rebuild();
  void OnRow(dataset::TRowChange aChange, const dataset::TValue* aRow);
  void OnControls(const QString& aTable, bool aDisabled);
  void FillNode(TNode& aNode, const dataset::TValue* aRow) const;
  void FillKept(int aNode, const dataset::TValue* aRow);
  bool Less(int a, int b) const;
  int InsertPos(const std::vector<int>& aGroup, int aNode) const;
  int PlaceInOwnGroup(const std::vector<int>& aGroup, int aNode, int aRow) const;
  void Renumber(std::vector<int>& aGroup, int aFrom);
  // The group of aParentId, made when there is none (linked to its parent's node).
  int GroupFor(const QString& aParentId);
  int AddGroup(const QString& aParentId);
  void DropGroupIfEmpty(int aGroup);
  // Whether the group's rows are shown, and the index of its parent.
  bool GroupShown(int aGroup, QModelIndex& aParentIndex) const;
  const TNode* NodeOf(const QModelIndex& anIndex) const;
  const std::vector<int>* GroupOf(const QModelIndex& aParent) const;

  data::TmodDataConnection& FConnection;
  TFieldSpec FSpec;
  TFieldIndexes FFields;
  dataset::TMemDataTable* FTable = nullptr;
  int FListener = 0;
  int FNotice = 0;
  bool FWaiting = false;
  std::vector<TNode> FNodes;
  std::vector<dataset::TValue> FKept;  // Kept.size() values per node slot
  std::vector<int> FFree;              // slots of deleted rows
  QHash<QStringView, int> FById;  // the views of the nodes' ids, taken out before a node goes
  std::vector<TGroup> FGroups;
  std::vector<int> FFreeGroups;
  QHash<QString, int> FGroupOf;  // group by parent id
  int FRootGroup = -1;           // the children of the roots' parent
  TEditHandler FEditHandler;
  TDropHandler FDropHandler;
};

// The table of contents: columns caption ("Title"), help id, help context.
class TVlxTopicTreeModel : public TVlxTreeModel {
 public:
  explicit TVlxTopicTreeModel(data::TmodDataConnection& aConnection, QObject* aParent = nullptr);
  // The position of a status id in the status list (ids compared ignoring case), -1 when none.
  void SetStatusIndexOf(std::function<int(const QString& aStatusId)> aLookup);
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant headerData(int aSection, Qt::Orientation anOrientation, int aRole = Qt::DisplayRole) const override;

 protected:
  QVariant NodeData(const QModelIndex& anIndex, int aRole) const override;
  bool Editable(const QModelIndex& anIndex) const override;

 private:
  std::function<int(const QString&)> FStatusIndexOf;
};

// The index: the root keyword captioned "Project keywords"; the keywords linked to the current
// topic show image 2.
class TVlxKeywordTreeModel : public TVlxTreeModel {
 public:
  explicit TVlxKeywordTreeModel(data::TmodDataConnection& aConnection, QObject* aParent = nullptr);
  void SetAssociatedKeywords(const QStringList& anIds);
  bool IsAssociated(const QString& aKeywordId) const { return FAssociated.contains(aKeywordId); }

 protected:
  QVariant NodeData(const QModelIndex& anIndex, int aRole) const override;
  bool Editable(const QModelIndex& anIndex) const override;

 private:
  QSet<QString> FAssociated;
};

// The library: the root folder captioned "Library items", the image of each item its kind, and
// overlays 11 (an external file) and 12 (a URL) for pictures, movies, documents and HTML code.
class TVlxLibraryTreeModel : public TVlxTreeModel {
 public:
  explicit TVlxLibraryTreeModel(data::TmodDataConnection& aConnection, QObject* aParent = nullptr);

 protected:
  QVariant NodeData(const QModelIndex& anIndex, int aRole) const override;
  bool Editable(const QModelIndex& anIndex) const override;
};

}  // namespace vlx::app
