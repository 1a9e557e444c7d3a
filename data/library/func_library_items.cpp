/*
 * Reads and edits the library tree through the table clone, and keeps changed contents in
 * temporary files until the server has them. The field readers and setters place the cursor with
 * LocateItem and then work on the current row, inside a frame that restores the table's state. The
 * three content writers share StoreContent, which fills a file and records it with AddPending;
 * DeleteItem records an empty path instead. FContentsToSave and FOrder must hold the same ids,
 * since the senders walk one and look up paths in the other. A save uses either _ApplyUpdates, or
 * _SendUpdates and later _CancelUpdates.
 */
#include "data/library/func_library_items.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "data/connection/data_connection.h"
#include "data/connection/func_server.h"
#include "data/connection/service_access.h"
#include "data/func/func_edit_p.h"
#include "data/library/func_library_items_cache.h"
#include "data/projects/func_projects.h"
#include "data/rules/variables.h"
#include "data/session/data_session.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/ids.h"
#include "services/debug_logging_service.h"
#include "services/user_notification.h"
#include "shared/remoting/libvlx5_intf.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_ids.h"
#include "shared/utils/vlx_links.h"

namespace vlx::data {

using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {

const QString kIdField = QStringLiteral("idlibraryitems");
const QString kParentField = QStringLiteral("idparent");
const QString kCaptionField = QStringLiteral("caption");
const QString kExtensionField = QStringLiteral("extension");
const QString kUrlLinkField = QStringLiteral("urllink");
const QString kUrlFileField = QStringLiteral("urlfile");
const QString kKindField = QStringLiteral("kind");
const QString kSourceField = QStringLiteral("source");
// The caption length used when the table has no caption column or gives it no positive size.
constexpr int DefaultCaptionSize = 45;

QString RootId() { return QString::fromUtf16(LibraryRootId); }

}  // namespace

// Characters are dropped, not replaced, so different captions can become equal: "Größe 1.png"
// gives "Gre 1png".
QString FilterLibraryCaption(const QString& aCaption) {
  QString result;
  result.reserve(aCaption.size());
  for (QChar c : aCaption) {
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'-' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
        (u >= u'a' && u <= u'z'))
      result += c;
  }
  return result;
}

QByteArray LibraryContentFromText(const QString& aText) {
  const QByteArray utf8 = aText.toUtf8();
  // The count is in UTF-8 bytes, not characters: "é" is stored as 02 00 00 00 C3 A9. An empty text
  // still gives four zero bytes.
  QByteArray result(4, '\0');
  qToLittleEndian<qint32>(qint32(utf8.size()), result.data());
  return result + utf8;
}

std::optional<QString> LibraryContentToText(const QByteArray& aContent) {
  if (aContent.size() < 4) return std::nullopt;
  const qint32 count = qFromLittleEndian<qint32>(aContent.constData());
  // The count must fit in the bytes that follow: never read past the end.
  if (count < 0 || count > aContent.size() - 4) return std::nullopt;
  // Bytes after the counted ones are ignored: in a 10-byte buffer the count may be 0 to 6, and a
  // count of 4 leaves the last two unread.
  return QString::fromUtf8(aContent.constData() + 4, count);
}

// The notification service is optional: the pointer may stay null and is tested before use.
TVlxLibraryItems::TVlxLibraryItems(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : TVlxFuncBase(aSession, aDataTable),
      FSvcUserNotification(TryService<services::IVlxCliServiceUserNotification>()) {}

// Contents not sent by now are lost, so a save has to come before the object is freed. The catch
// is needed because an exception leaving a destructor ends the program.
TVlxLibraryItems::~TVlxLibraryItems() {
  try {
    _CancelUpdates();
  } catch (...) {
    // a destructor reports nothing further
  }
}

// Moves the shared cursor to the item's row. Callers rely on that position for the reads and edits
// that follow, so any other lookup in between means locating again.
bool TVlxLibraryItems::LocateItem(const QString& anItemId) { return FDataTable->Locate(kIdField, {TValue(anItemId)}); }

// With the cache, names in anExcluded do not count as clashes. Without it the clash test answers
// false for every name, and just the caption column's size is passed on as the limit.
QString TVlxLibraryItems::UniqueCaption(const QString& aBase, const QStringList& anExcluded) {
  if (Session().VlxLibraryItemsCache) return Session().VlxLibraryItemsCache->GenerateUniqueCaption(aBase, anExcluded);
  const int field = FDataTable->FieldIndex(kCaptionField);
  const int size = field >= 0 ? FDataTable->Schema().Field(field).Size : DefaultCaptionSize;
  return GenerateUniqueLibraryCaption(aBase, size > 0 ? size : DefaultCaptionSize,
                                      [](const QString&) { return false; });
}

// ---- the tree ----

QString TVlxLibraryItems::GetProjectItem() {
  return Frame<QString>(Title(QStringLiteral("GetProjectItem")), QString(),
                        [&] { return LocateItem(RootId()) ? RootId() : QString(); });
}

QString TVlxLibraryItems::CreateItem() {
  return Frame<QString>(Title(QStringLiteral("CreateItem")), QString(), [&] {
    const QString root = GetProjectItem();
    if (root.isEmpty()) return QString();
    // The lookups and the new id come before Append, so that none of them moves the cursor while
    // the row is being inserted.
    const QString id = rtl::CreateNewId();
    const QString caption = UniqueCaption(QStringLiteral("NewItem"), {});
    TMemDataTable& table = *FDataTable;
    table.Append();
    PostOrCancel(table, [&] {
      // Kind and source are not written here.
      table.FieldByName(kCaptionField).SetAsString(caption);
      table.FieldByName(kIdField).SetAsString(id);
      table.FieldByName(kParentField).SetAsString(root);
    });
    return id;
  });
}

// Works depth first by calling itself: for a folder A holding B and C, the rows go in the order B,
// C, A, and so do their pending entries if none existed before.
bool TVlxLibraryItems::DeleteItem(const QString& anItemId) {
  const bool deleted = Frame<bool>(Title(QStringLiteral("DeleteItem"), {anItemId}), false, [&] {
    if (anItemId == RootId()) return false;
    TMemDataTable& table = *FDataTable;
    // The child ids are collected before anything is deleted, because the nested calls move the
    // cursor and set filters of their own on the same table.
    QStringList children;
    table.SetFilter(TFilter::Equal(kParentField, TValue(anItemId)));
    table.SetFiltered(true);
    const int id = table.FieldIndex(kIdField);
    for (table.First(); !table.Eof(); table.Next()) children << table.AsString(id);
    // The filter has to go before the nested calls and before the item is located, as it shows
    // just the direct children.
    table.SetFiltered(false);
    table.SetFilter(TFilter());
    for (const QString& child : children)
      if (!DeleteItem(child)) return false;
    try {
      // The walk over the children moved the cursor, so the item's own row is found again before
      // Delete.
      if (!LocateItem(anItemId)) return false;
      table.Delete();
      // The path is read before AddPending replaces it with "", the mark that makes the next send
      // delete the stored content. An item without a pending file gets that mark too.
      const QString path = FContentsToSave.value(anItemId);
      AddPending(anItemId, QString());
      if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
        throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot delete the file \"%s\""), {path}));
      return true;
    } catch (const rtl::EAssertionFailed&) {
      // A failed assertion is raised, while other errors in this step become false.
      throw;
    } catch (...) {
      // A refused delete (a system variable) or a file that stays: not deleted.
      return false;
    }
  });
  // Runs even when the result is false, because descendants deleted before the failure have left
  // entries to send.
  ApplyIfServerMode();
  return deleted;
}

bool TVlxLibraryItems::MoveItem(const QString& anItemId, const QString& aReferencedItemId, int oAttachMode) {
  const QString title = ClassName() + QStringLiteral(".MoveItem(\"") + anItemId + QStringLiteral("\", \"") +
                        aReferencedItemId + QStringLiteral("\", ") + QString::number(oAttachMode) + u')';
  return Frame<bool>(title, false, [&] {
    // Modes outside 0 to 4 are refused before the table is touched, and so is moving the root.
    if (oAttachMode < vlamAdd || oAttachMode > vlamInsert || anItemId == RootId()) return false;
    TMemDataTable& table = *FDataTable;
    if (!RowExists(&table, kIdField, aReferencedItemId) || !RowExists(&table, kIdField, anItemId)) return false;
    const int kind = table.FieldIndex(kKindField), parent = table.FieldIndex(kParentField);
    // Every walk up the tree stops after as many steps as there are rows (a damaged tree may
    // hold a loop).
    const int maxSteps = table.RecordCount() + 1;
    // Both child modes do the same: only the parent id changes and no position among the siblings
    // is stored.
    if (oAttachMode == vlamAddChild || oAttachMode == vlamAddChildFirst) {
      QString target = aReferencedItemId;
      bool found = false;
      // Climbs from the reference to the nearest folder: for a picture in folder F the target
      // becomes F, for a folder it is that folder. A missing row also ends the climb as found, and
      // the LocateItem after the loop then turns it into false.
      for (int step = 0; step < maxSteps; ++step) {
        if (!LocateItem(target) || target == RootId() || table.AsInteger(kind) == likFolder) {
          found = true;
          break;
        }
        target = table.AsString(parent);
      }
      if (!found || !LocateItem(target)) return false;
      // Refused: a target inside the item's own subtree (the item itself included).
      QString ancestor = target;
      // Climbs again from the target towards the root. Moving folder A into its child B visits B,
      // then A, which is the item itself, so the move is refused; otherwise A and B would become
      // each other's ancestors.
      for (int step = 0; step < maxSteps && LocateItem(ancestor); ++step) {
        if (ancestor == anItemId) return false;
        if (ancestor == RootId()) break;
        ancestor = table.AsString(parent);
      }
      // The climb left the cursor on another row, so the item is located again before the edit.
      LocateItem(anItemId);
      table.Edit();
      PostOrCancel(table, [&] { table.FieldByName(kParentField).SetAsString(target); });
      return true;
    }
    // The root has no siblings, so nothing can be placed beside it.
    if (aReferencedItemId == RootId()) return false;
    const QString refParent = GetItemParent(aReferencedItemId);
    if (refParent.isEmpty()) return false;
    // Placing beside a reference becomes placing in its parent: with a reference in folder F, mode
    // 0 turns into mode 2 with F. The nested call takes the branch above, so it goes one level
    // deep and makes the subtree check there.
    return MoveItem(anItemId, refParent, vlamAddChild);
  });
}

TVlxLibraryItemsInfoArray TVlxLibraryItems::GetItemList(const QList<int>& aIncludingKinds) {
  return Frame<TVlxLibraryItemsInfoArray>(Title(QStringLiteral("GetItemList")), {}, [&] {
    TMemDataTable& table = *FDataTable;
    if (!aIncludingKinds.isEmpty()) {
      TFilter filter;
      // The kinds are joined with "or": 1 and 8 together list pictures and folders.
      for (int k : aIncludingKinds) filter = filter || TFilter::Equal(kKindField, TValue(k));
      table.SetFilter(filter);
      table.SetFiltered(true);
    }
    // Sort and filter are left as they are at the end, since the frame puts the earlier ones back.
    table.Sort({kCaptionField}, {dataset::sdAscending});
    TVlxLibraryItemsInfoArray list;
    list.reserve(size_t(table.RecordCount()));
    const int id = table.FieldIndex(kIdField), caption = table.FieldIndex(kCaptionField),
              extension = table.FieldIndex(kExtensionField), kind = table.FieldIndex(kKindField),
              source = table.FieldIndex(kSourceField);
    // A null field is reported as -1, so it cannot be taken for a stored 0.
    auto intOf = [&](int aField) { return table.IsNull(aField) ? -1 : int(table.AsInteger(aField)); };
    for (table.First(); !table.Eof(); table.Next())
      list.push_back(
          {table.AsString(id), table.AsString(caption), table.AsString(extension), intOf(kind), intOf(source)});
    return list;
  });
}

QString TVlxLibraryItems::GetItemByCaption(const QString& aCaption) {
  return Frame<QString>(Title(QStringLiteral("GetItemByCaption"), {aCaption}), QString(), [&] {
    if (!FDataTable->Locate(kCaptionField, {TValue(aCaption)})) return QString();
    return FDataTable->AsString(FDataTable->FieldIndex(kIdField));
  });
}

// ---- fields ----

QString TVlxLibraryItems::ReadText(const QString& anOperation, const QString& anItemId, const QString& aField) {
  return Frame<QString>(Title(anOperation, {anItemId}), QString(), [&] {
    if (!LocateItem(anItemId)) return QString();
    return FDataTable->AsString(FDataTable->FieldIndex(aField));
  });
}

int TVlxLibraryItems::ReadInt(const QString& anOperation, const QString& anItemId, const QString& aField) {
  return Frame<int>(Title(anOperation, {anItemId}), -1, [&] {
    if (!LocateItem(anItemId)) return -1;
    const int field = FDataTable->FieldIndex(aField);
    // A null field gives -1 just as an unknown item does, so callers cannot tell the two apart.
    return FDataTable->IsNull(field) ? -1 : int(FDataTable->AsInteger(field));
  });
}

QString TVlxLibraryItems::GetItemParent(const QString& anItemId) {
  return ReadText(QStringLiteral("GetItemParent"), anItemId, kParentField);
}
QString TVlxLibraryItems::GetItemCaption(const QString& anItemId) {
  return ReadText(QStringLiteral("GetItemCaption"), anItemId, kCaptionField);
}
QString TVlxLibraryItems::GetItemExtension(const QString& anItemId) {
  return ReadText(QStringLiteral("GetItemExtension"), anItemId, kExtensionField);
}
QString TVlxLibraryItems::GetItemUrlFile(const QString& anItemId) {
  return ReadText(QStringLiteral("GetItemUrlFile"), anItemId, kUrlFileField);
}
QString TVlxLibraryItems::GetItemUrlLink(const QString& anItemId) {
  return ReadText(QStringLiteral("GetItemUrlLink"), anItemId, kUrlLinkField);
}
int TVlxLibraryItems::GetItemKind(const QString& anItemId) {
  return ReadInt(QStringLiteral("GetItemKind"), anItemId, kKindField);
}
int TVlxLibraryItems::GetItemSource(const QString& anItemId) {
  return ReadInt(QStringLiteral("GetItemSource"), anItemId, kSourceField);
}

QString TVlxLibraryItems::GetItemUrlFileAbsolute(const QString& anItemId) {
  return Frame<QString>(Title(QStringLiteral("GetItemUrlFileAbsolute"), {anItemId}), QString(), [&] {
    if (!LocateItem(anItemId)) return QString();
    const QString stored = FDataTable->AsString(FDataTable->FieldIndex(kUrlFileField));
    // QFileInfo resolves a relative path against the current directory of the process. A path that
    // names a file there is returned unchanged, still relative, before the project folder is
    // tried.
    if (stored.isEmpty() || QFileInfo(stored).isFile()) return stored;
    QString local = stored;
    local.replace(u'\\', u'/');
    if (QFileInfo(local).isFile()) return local;
    const QString project = Session().VlxProjects ? Session().VlxProjects->GetProjectName() : QString();
    if (!project.isEmpty() && QDir::isRelativePath(local)) {
      // With the project file C:/docs/manual.x and the stored path "img\logo.png", this gives
      // "C:/docs/img/logo.png". Absolute paths and sessions without a project name skip this step.
      const QString joined = QDir::cleanPath(QFileInfo(project).absolutePath() + u'/' + local);
      if (QFileInfo(joined).isFile()) return joined;
    }
    // No candidate names a file, so the stored text is returned as it is; a non-empty result is no
    // proof that the file exists.
    return stored;
  });
}

QString TVlxLibraryItems::SetItemCaption(const QString& anItemId, const QString& aCaption) {
  return Frame<QString>(Title(QStringLiteral("SetItemCaption"), {anItemId, aCaption}), QString(), [&] {
    if (!RowExists(FDataTable, kIdField, anItemId)) return QString();
    // The item's own id is excluded, so storing its present caption again does not count as a
    // clash.
    const QString caption = UniqueCaption(aCaption, {anItemId});
    TMemDataTable& table = *FDataTable;
    if (!LocateItem(anItemId)) return QString();
    table.Edit();
    PostOrCancel(table, [&] { table.FieldByName(kCaptionField).SetAsString(caption); });
    // The caption is read back from the row because it can differ from aCaption when that name was
    // taken.
    if (!LocateItem(anItemId)) return QString();
    return table.AsString(table.FieldIndex(kCaptionField));
  });
}

// Shared body of the plain field setters. A non-null aText is written and anInt ignored; with a
// null aText the integer is written. The value also goes into the title, so a logged failure shows
// what was to be stored.
bool TVlxLibraryItems::WriteField(const QString& anOperation, const QString& anItemId, const QString& aField,
                                  const QString* aText, int anInt) {
  const QString value = aText ? *aText : QString::number(anInt);
  return Frame<bool>(Title(anOperation, {anItemId, value}), false, [&] {
    if (!LocateItem(anItemId)) return false;
    TMemDataTable& table = *FDataTable;
    table.Edit();
    PostOrCancel(table, [&] {
      if (aText) table.FieldByName(aField).SetAsString(*aText);
      else table.FieldByName(aField).SetAsInteger(anInt);
    });
    return true;
  });
}

bool TVlxLibraryItems::SetItemExtension(const QString& anItemId, const QString& anExtension) {
  return WriteField(QStringLiteral("SetItemExtension"), anItemId, kExtensionField, &anExtension, 0);
}
bool TVlxLibraryItems::SetItemKind(const QString& anItemId, int aKind) {
  return WriteField(QStringLiteral("SetItemKind"), anItemId, kKindField, nullptr, aKind);
}
bool TVlxLibraryItems::SetItemSource(const QString& anItemId, int aSource) {
  return WriteField(QStringLiteral("SetItemSource"), anItemId, kSourceField, nullptr, aSource);
}
bool TVlxLibraryItems::SetItemUrlFile(const QString& anItemId, const QString& anUrlFile) {
  return WriteField(QStringLiteral("SetItemUrlFile"), anItemId, kUrlFileField, &anUrlFile, 0);
}
bool TVlxLibraryItems::SetItemUrlLink(const QString& anItemId, const QString& anUrlLink) {
  return WriteField(QStringLiteral("SetItemUrlLink"), anItemId, kUrlLinkField, &anUrlLink, 0);
}

// ---- contents ----

std::optional<QByteArray> TVlxLibraryItems::GetItemContent(const QString& anItemId) {
  return Frame<std::optional<QByteArray>>(
      Title(QStringLiteral("GetItemContent"), {anItemId}), std::nullopt, [&]() -> std::optional<QByteArray> {
        if (!LocateItem(anItemId)) return std::nullopt;
        QByteArray result;
        // An entry decides the result even when its path is empty or its file is gone: the content
        // is then empty and the server is not asked, as its copy is out of date.
        if (FContentsToSave.contains(anItemId)) {
          const QString path = FContentsToSave.value(anItemId);
          if (!path.isEmpty() && QFile::exists(path)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
              throw rtl::EInOutError(
                  rtl::Format(QStringLiteral("Cannot open file \"%s\". %s"), {path, file.errorString()}));
            result = file.readAll();
          }
        } else if (EnforceLogin(Session())) {
          try {
            result = Session().modDataConnection->ServiceVlx5().GetLibraryItemContent(anItemId);
          } catch (const std::exception& e) {
            // To the caller a failed fetch looks like an empty content; the message is the one
            // sign of it, and it is left out when there is no notification service.
            result.clear();
            if (FSvcUserNotification)
              FSvcUserNotification->NotifyUser(
                  rtl::Format(
                      VlxTranslate("An error occurred while fetching the library item content from the project file. "
                                   "Make sure this is a valid Vellarix project: %s"),
                      {rtl::ExceptionMessage(e)}),
                  services::TMsgDlgType::mtError, services::mbOK, 0);
          }
        }
        return result;
      });
}

QString TVlxLibraryItems::GetItemContentAsText(const QString& anItemId) {
  return Frame<QString>(Title(QStringLiteral("GetItemContentAsText"), {anItemId}), QString(), [&] {
    if (!LocateItem(anItemId)) return QString();
    const int kind = FDataTable->FieldIndex(kKindField);
    // A system variable's value is worked out for the session, so neither the pending files nor
    // the server are read for it.
    if (!FDataTable->IsNull(kind) && FDataTable->AsInteger(kind) == likSystemVariable)
      return GetSystemVariableValue(Session(), anItemId);
    // GetItemContent raises when a pending file cannot be opened; here that becomes "", and only
    // failed assertions go on to the caller.
    try {
      const std::optional<QByteArray> content = GetItemContent(anItemId);
      if (!content || content->isEmpty()) return QString();
      return LibraryContentToText(*content).value_or(QString());
    } catch (const rtl::EAssertionFailed&) {
      throw;
    } catch (...) {
      return QString();
    }
  });
}

QString TVlxLibraryItems::GetItemContentChecksum(const QString& anItemId) {
  return Frame<QString>(Title(QStringLiteral("GetItemContentChecksum"), {anItemId}), QString(), [&] {
    // The id goes to the server without a lookup in the table, so what an unknown id gives is
    // decided there. The same holds for GetItemsWithSameContent.
    if (!EnforceLogin(Session())) return QString();
    return Session().modDataConnection->ServiceVlx5().GetLibraryItemContentChecksum(anItemId);
  });
}

TVlxLibraryItemsInfoArray TVlxLibraryItems::GetItemsWithSameContent(const QString& anItemId,
                                                                    const QStringList& aFilteredItems) {
  return Frame<TVlxLibraryItemsInfoArray>(Title(QStringLiteral("GetItemsWithSameContent"), {anItemId}), {}, [&] {
    TVlxLibraryItemsInfoArray list;
    if (!EnforceLogin(Session())) return list;
    for (const QString& id :
         Session().modDataConnection->ServiceVlx5().GetLibraryItemsWithSameContent(anItemId, aFilteredItems)) {
      TVlxLibraryItemsInfo info;
      // Kind and Source keep their default of -1 and the texts stay empty, so callers look these
      // up by id.
      info.Id = id;
      list.push_back(info);
    }
    return list;
  });
}

void TVlxLibraryItems::AddPending(const QString& anItemId, const QString& aPath) {
  // A changed item keeps its first place in the order and only its path is replaced. An id listed
  // twice in FOrder would be sent twice.
  if (!FContentsToSave.contains(anItemId)) FOrder << anItemId;
  FContentsToSave.insert(anItemId, aPath);
}

// Without a login _ApplyUpdates returns quietly, so the entries stay pending even in server mode.
void TVlxLibraryItems::ApplyIfServerMode() {
  if (Session().modDataConnection && Session().modDataConnection->IsServerMode()) _ApplyUpdates();
}

bool TVlxLibraryItems::StoreContent(const QString& anOperation, const QString& anItemId,
                                    const std::function<void(QIODevice&)>& aWrite) {
  const bool stored = Frame<bool>(Title(anOperation, {anItemId}), false, [&] {
    if (!LocateItem(anItemId)) return false;
    // The lookup gives "" when there is no entry, and then a new file is made. A later change to
    // the same item reuses its file, which keeps it at one file per item.
    QString path = FContentsToSave.value(anItemId);
    const bool isNew = path.isEmpty();
    if (isNew) path = GetSessionFolder(QStringLiteral("lib")) + rtl::CreateNewId();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot create file \"%s\". %s"), {path, file.errorString()}));
    try {
      aWrite(file);
      // Written bytes may still be buffered, so a full disk can show up only at the flush. It is
      // checked before the entry is recorded, while the error can still stop the change.
      if (!file.flush() || file.error() != QFileDevice::NoError)
        throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot write file \"%s\". %s"), {path, file.errorString()}));
    } catch (...) {
      file.close();
      // Only a file made by this call is removed; a reused one is still named by its entry.
      if (isNew) QFile::remove(path);
      throw;
    }
    file.close();
    AddPending(anItemId, path);
    return true;
  });
  // Sending starts after the frame has ended and only for a stored content. If it fails, the
  // exception reaches the caller, and an entry that was not sent stays pending for the next try.
  if (stored) ApplyIfServerMode();
  return stored;
}

bool TVlxLibraryItems::SetItemContent(const QString& anItemId, const QByteArray& aContent) {
  return StoreContent(QStringLiteral("SetItemContent"), anItemId, [&](QIODevice& aFile) {
    // Empty content still leaves an entry with an empty file. Its path is not empty, so the server
    // is sent zero bytes and is not told to delete the content.
    if (!aContent.isEmpty() && aFile.write(aContent) != aContent.size())
      throw rtl::EInOutError(QStringLiteral("Cannot write the content file"));
  });
}

bool TVlxLibraryItems::SetItemContentFromFile(const QString& anItemId, const QString& aContentFile) {
  // These checks stand outside the frame, so the table is tested here as well: without an active
  // table the result is false and the source is not opened.
  if (!FDataTable || !FDataTable->Active() || !QFileInfo(aContentFile).isFile()) return false;
  QFile source(aContentFile);
  if (!source.open(QIODevice::ReadOnly))
    throw rtl::EInOutError(
        rtl::Format(QStringLiteral("Cannot open file \"%s\". %s"), {aContentFile, source.errorString()}));
  return StoreContent(QStringLiteral("SetItemContentFromFile"), anItemId, [&](QIODevice& aFile) {
    // Copies in pieces so that a large file is not held in memory: 150000 bytes go as 65536, 65536
    // and 18928, and a read of 0 ends the loop.
    char buffer[65536];
    for (;;) {
      const qint64 n = source.read(buffer, sizeof buffer);
      if (n < 0)
        throw rtl::EInOutError(
            rtl::Format(QStringLiteral("Cannot read file \"%s\". %s"), {aContentFile, source.errorString()}));
      if (n == 0) break;
      if (aFile.write(buffer, n) != n) throw rtl::EInOutError(QStringLiteral("Cannot write the content file"));
    }
  });
}

bool TVlxLibraryItems::SetItemContentFromText(const QString& anItemId, const QString& aContentText) {
  // The file holds the count and then the text, so "abc" takes 7 bytes.
  const QByteArray content = LibraryContentFromText(aContentText);
  return StoreContent(QStringLiteral("SetItemContentFromText"), anItemId, [&](QIODevice& aFile) {
    if (aFile.write(content) != content.size()) throw rtl::EInOutError(QStringLiteral("Cannot write the content file"));
  });
}

void TVlxLibraryItems::_ApplyUpdates() {
  try {
    // Without a login nothing is sent and no error is raised; the entries wait for the next call.
    if (FOrder.isEmpty() || !EnforceLogin(Session())) return;
    while (!FOrder.isEmpty()) {
      // Both are copies, because the entry they come from is removed below while they are still in
      // use.
      const QString id = FOrder.first();
      const QString path = FContentsToSave.value(id);
      if (path.isEmpty()) {
        Session().modDataConnection->ServiceVlx5().DeleteLibraryItemContent(id);
      } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
          throw rtl::EInOutError(
              rtl::Format(QStringLiteral("Cannot open file \"%s\". %s"), {path, file.errorString()}));
        const QByteArray content = file.readAll();
        // Closed before the removal below, since Windows does not delete a file that is still
        // open.
        file.close();
        Session().modDataConnection->ServiceVlx5().SetLibraryItemContent(id, content);
      }
      // Sent: dropped at once, so a later failure does not send it again.
      FContentsToSave.remove(id);
      FOrder.removeFirst();
      // A file that is already gone is fine. One that stays raises an error, but its entry has
      // been dropped, so the content is not sent twice.
      if (!path.isEmpty() && !QFile::remove(path) && QFile::exists(path))
        throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot delete the file \"%s\""), {path}));
    }
  } catch (...) {
    LogException(Title(QStringLiteral("_ApplyUpdates")));
    throw;
  }
}

void TVlxLibraryItems::_SendUpdates() {
  try {
    if (FOrder.isEmpty() || !EnforceLogin(Session())) return;
    // Each call starts from the first entry: if A and B were sent and C failed, the next call
    // sends all three again. The const view keeps the loop from copying the list.
    for (const QString& id : std::as_const(FOrder)) {
      const QString path = FContentsToSave.value(id);
      if (path.isEmpty()) {
        Session().modDataConnection->ServiceVlx5().DeleteLibraryItemContent(id);
        continue;
      }
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        throw rtl::EInOutError(rtl::Format(QStringLiteral("Cannot open file \"%s\". %s"), {path, file.errorString()}));
      Session().modDataConnection->ServiceVlx5().SetLibraryItemContent(id, file.readAll());
    }
  } catch (...) {
    LogException(Title(QStringLiteral("_SendUpdates")));
    throw;
  }
}

void TVlxLibraryItems::_CancelUpdates() {
  try {
    for (const QString& id : FOrder) {
      const QString path = FContentsToSave.value(id);
      // The removal is part of the condition: the log call is reached only for a file that exists
      // and could not be deleted, and only when there is a debug log.
      if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path) && DebugLogging())
        DebugLogging()->LogException(
            rtl::EInOutError(rtl::Format(QStringLiteral("Cannot delete the file \"%s\""), {path})),
            Title(QStringLiteral("_CancelUpdates.Delete")));
    }
    // Cleared after every file was tried, so a file that stays on disk does not keep its entry
    // pending.
    FContentsToSave.clear();
    FOrder.clear();
  } catch (...) {
    LogException(Title(QStringLiteral("_CancelUpdates")));
    throw;
  }
}

}  // namespace vlx::data
