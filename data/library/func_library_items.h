// The library items (TVlxLibraryItems, over the API clone of "tbl_libraryitems"): the tree of
// items in folders under one root folder, the fields of each item, and the item contents.
// The start-up loader makes one instance (before TVlxLibraryItemsEx and the cache) and frees it
// after them; scripts see it as VlxLibraryItems.
//
// Every operation runs in the frame of TVlxFuncBase: with no project open it returns its empty
// result and the clone's cursor, filter and sort are put back afterwards. An id that matches no
// row is not an error: readers return "" (kind and source -1), writers false. Field setters pass
// a refused post on after cancelling the edit.
//
// Contents are not a table: they are read from the project server one item at a time. A changed
// content is pending in a temporary file (session folder "lib", one file per item) until
// _ApplyUpdates sends it (each entry is dropped as soon as it was sent, so a failure does not
// make later saves fail on it) or _CancelUpdates throws it away; in server mode every change is
// sent at once. The text form of a content is a 32-bit little-endian byte count, then UTF-8; a
// count that is negative or larger than the bytes that follow reads as "".
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/func/func_base.h"

class QIODevice;

namespace vlx::services {
class IVlxCliServiceUserNotification;
}

namespace vlx::data {

// The fixed ids of the library's root folder and of the parent of the project's three roots.
inline constexpr const char16_t* LibraryRootId = u"0DD8935649914C1C90BDAF93AE2E51BF";
inline constexpr const char16_t* ProjectRootsParentId = u"B83B441ACA1447F09375D76FE462A435";

enum TVlxLibraryItemKind : int {
  likPicture = 1,
  likMovie = 2,
  likDocument = 3,
  likSystemVariable = 4,
  likVariable = 5,
  likHtmlCode = 6,
  likSnippet = 7,
  likFolder = 8,
  likImageMap = 9,
  likBarcode = 10
};
enum TVlxLibraryItemSource : int { lisIncluded = 1, lisExternalFile = 2, lisUrlLink = 3 };

enum TVlxLibraryItemAttachMode : int {
  vlamAdd = 0,
  vlamAddFirst = 1,
  vlamAddChild = 2,
  vlamAddChildFirst = 3,
  vlamInsert = 4
};

struct TVlxLibraryItemsInfo {
  QString Id, Caption, Extension;
  int Kind = -1, Source = -1;
};
using TVlxLibraryItemsInfoArray = std::vector<TVlxLibraryItemsInfo>;

// Keeps space, "-", digits, ASCII letters and "_"; drops every other character.
QString FilterLibraryCaption(const QString& aCaption);
// The text form of a content, and its reader (nullopt for a short or malformed buffer).
QByteArray LibraryContentFromText(const QString& aText);
std::optional<QString> LibraryContentToText(const QByteArray& aContent);

class TVlxLibraryItems : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxLibraryItems)
 public:
  explicit TVlxLibraryItems(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  // Drops the pending contents (their files are deleted).
  ~TVlxLibraryItems() override;

  // ---- the tree ----
  // The root folder's id when its row exists, else "".
  QString GetProjectItem();
  // A new item in the root folder, captioned by the cache ("NewItem", "NewItem1", ...); "" when
  // the root folder is missing. A failed post cancels the row and is raised.
  QString CreateItem();
  // Deletes the item after all its descendants (depth first); false for the root folder, for a
  // child that could not be deleted (those deleted before stay deleted) and for a refusal of the
  // item itself (a system variable). Its pending content is dropped and its stored content is
  // deleted by the next save; in server mode the save runs at once.
  bool DeleteItem(const QString& anItemId);
  // Changes only the parent folder: modes 2 and 3 into the folder that holds or is the
  // reference, modes 0, 1 and 4 into the folder of the reference. False for the root folder, an
  // unknown item or reference, a mode above 4, and a target inside the item's own subtree.
  bool MoveItem(const QString& anItemId, const QString& aReferencedItemId, int oAttachMode);
  // The items of the given kinds (all with none), sorted by caption.
  TVlxLibraryItemsInfoArray GetItemList(const QList<int>& aIncludingKinds);
  // Exact, case-sensitive caption.
  QString GetItemByCaption(const QString& aCaption);

  // ---- fields ----
  QString GetItemParent(const QString& anItemId);
  QString GetItemCaption(const QString& anItemId);
  QString GetItemExtension(const QString& anItemId);
  QString GetItemUrlFile(const QString& anItemId);
  QString GetItemUrlLink(const QString& anItemId);
  int GetItemKind(const QString& anItemId);
  int GetItemSource(const QString& anItemId);
  // urlfile, or its path joined to the project file's folder when only that names a file ("\"
  // read as "/").
  QString GetItemUrlFileAbsolute(const QString& anItemId);
  // Renames through the cache's unique caption (the item's own caption is not a clash); returns
  // the caption stored.
  QString SetItemCaption(const QString& anItemId, const QString& aCaption);
  bool SetItemExtension(const QString& anItemId, const QString& anExtension);
  bool SetItemKind(const QString& anItemId, int aKind);
  bool SetItemSource(const QString& anItemId, int aSource);
  bool SetItemUrlFile(const QString& anItemId, const QString& anUrlFile);
  bool SetItemUrlLink(const QString& anItemId, const QString& anUrlLink);

  // ---- contents ----
  // The pending content when there is one, else the stored one (empty when not logged in; a
  // failed fetch is shown to the user and gives empty bytes); nullopt without a project or for
  // an unknown item.
  std::optional<QByteArray> GetItemContent(const QString& anItemId);
  // A system variable's current value; for other kinds the content's text form decoded.
  QString GetItemContentAsText(const QString& anItemId);
  // The server's checksum of the stored content; pending changes are not seen.
  QString GetItemContentChecksum(const QString& anItemId);
  // The items whose stored content equals this item's (only Id set), leaving out aFilteredItems.
  TVlxLibraryItemsInfoArray GetItemsWithSameContent(const QString& anItemId, const QStringList& aFilteredItems);
  bool SetItemContent(const QString& anItemId, const QByteArray& aContent);
  // False when no file exists at aContentFile.
  bool SetItemContentFromFile(const QString& anItemId, const QString& aContentFile);
  bool SetItemContentFromText(const QString& anItemId, const QString& aContentText);
  // Sends the pending contents after the login check; a failure is logged and raised (the
  // entries sent before it are gone, the rest stay).
  void _ApplyUpdates();
  // Sends every pending content and keeps the entries and their files: the save drops them
  // (_CancelUpdates) once its transaction committed, and sends them again after a failed one.
  void _SendUpdates();
  // Deletes the temporary files (a file that cannot be deleted is only logged) and forgets all.
  void _CancelUpdates();

  // The pending entries (tests and diagnostics): the temporary file, "" for a stored content to
  // delete; HasPendingContent tells an entry apart from none.
  bool HasPendingContent(const QString& anItemId) const { return FContentsToSave.contains(anItemId); }
  bool HasPendingContents() const { return !FOrder.isEmpty(); }
  QString PendingContentFile(const QString& anItemId) const { return FContentsToSave.value(anItemId); }

 private:
  bool LocateItem(const QString& anItemId);
  QString ReadText(const QString& anOperation, const QString& anItemId, const QString& aField);
  int ReadInt(const QString& anOperation, const QString& anItemId, const QString& aField);
  bool WriteField(const QString& anOperation, const QString& anItemId, const QString& aField, const QString* aText,
                  int anInt);
  // The frame of the three content writers: aWrite fills the (emptied) temporary file.
  bool StoreContent(const QString& anOperation, const QString& anItemId, const std::function<void(QIODevice&)>& aWrite);
  void ApplyIfServerMode();
  void AddPending(const QString& anItemId, const QString& aPath);
  QString UniqueCaption(const QString& aBase, const QStringList& anExcluded);

  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcUserNotification;
  // Item id to temporary file ("" deletes the stored content), sent in the order first changed.
  QHash<QString, QString> FContentsToSave;
  QStringList FOrder;
};

}  // namespace vlx::data
