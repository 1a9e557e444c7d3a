// The base of every business object, and the two key/value meta bases.
//
// A business object belongs to one data session and works on one API clone (both given at
// creation; the clone may be null). Every operation
// runs in the same frame: SaveState (false: the clone is missing or closed, so the operation
// returns its empty result), the body, RestoreState in all cases, and on a failure a debug-log
// entry under "<class>.<operation>(\"arg\", ...)" before the failure is raised again.
// While LockState is held, SaveState saves nothing and RestoreState does nothing.
//
// Meta values are texts in `value`: Booleans "-1"/"0" (read: a non-zero number or "True" is
// true, zero or "False" false, anything else the default), integers in decimal (read with "$",
// "x" or "0x" hex), lists joined by "|" with quoting (see the .cpp). A stored value longer than
// two characters loses one trailing CR LF when read as a string. Keys match ignoring case.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dataset/filter.h"
#include "platform/dataset/memtable.h"
#include "platform/rtl/classname.h"
#include "platform/rtl/format.h"

namespace vlx::services {
class IVlxCliServiceDebugLogging;
}

namespace vlx::data {

class TVlxDataSession;

struct TVlxFuncTableState {
  dataset::TMemDataTable* DataTable = nullptr;  // null: nothing was saved
  int RecNo = 0;
  dataset::TFilter Filter;
  bool Filtered = false;
  std::vector<dataset::TSortDirection> SortDirections;
  QStringList SortFieldNames;
};

class TVlxFuncBase;

// The title a failure is logged under, made into text only when it is logged: a ready text, or
// "<class>.<operation>" with its arguments, kept until then as the owner, the pieces and the
// arguments. The owner outlives the title (titles live inside the owner's own calls).
class TVlxFuncTitle {
 public:
  TVlxFuncTitle(const QString& aText) : FText(aText) {}
  // "<class>.<aFormat filled with anArgs>"; aFormat is a literal.
  static TVlxFuncTitle Formatted(const TVlxFuncBase& anOwner, const char* aFormat, rtl::TVarRecList anArgs);
  // "<class>.<anOperation>" followed by the text arguments as ("a", "b").
  static TVlxFuncTitle Quoted(const TVlxFuncBase& anOwner, const QString& anOperation, QStringList anArgs);
  QString Text() const;
  operator QString() const { return Text(); }

 private:
  TVlxFuncTitle() = default;
  const TVlxFuncBase* FOwner = nullptr;
  const char* FFormat = nullptr;
  rtl::TVarRecList FFormatArgs;
  QString FText;  // the ready text, or the operation of a quoted title
  QStringList FQuotedArgs;
};

class TVlxFuncBase {
  VLX_ROOT_CLASS_NAME(TVlxFuncBase)
 public:
  TVlxFuncBase(TVlxDataSession& aSession, dataset::TMemDataTable* aDataTable);
  virtual ~TVlxFuncBase();
  TVlxFuncBase(const TVlxFuncBase&) = delete;
  TVlxFuncBase& operator=(const TVlxFuncBase&) = delete;

  dataset::TMemDataTable* DataTable() const { return FDataTable; }
  // The data session the object belongs to: the other business objects, the hooks.
  TVlxDataSession& Session() const { return FSession; }
  void LockState();
  void UnlockState();
  int LockStateCount() const { return FLockStateCount; }

 protected:
  bool SaveState(TVlxFuncTableState& aState, dataset::TMemDataTable* aDataTable = nullptr);
  void RestoreState(const TVlxFuncTableState& aState);
  // The title "<class>.<operation>" followed by the text arguments as ("a", "b").
  TVlxFuncTitle Title(const QString& anOperation, const QStringList& anArgs = {}) const;
  // Logs the exception being handled under aTitle (call inside a catch block, then rethrow).
  void LogException(const TVlxFuncTitle& aTitle) const;
  services::IVlxCliServiceDebugLogging* DebugLogging() const { return FSvcDebugLogging.get(); }

  // The frame: aBody runs between SaveState and RestoreState; aEmpty is returned when the state
  // cannot be saved. Failures are logged under aTitle and raised again.
  template <class R>
  R Frame(const TVlxFuncTitle& aTitle, R aEmpty, const std::function<R()>& aBody,
          dataset::TMemDataTable* aTable = nullptr) {
    TVlxFuncTableState state;
    try {
      if (!SaveState(state, aTable)) return aEmpty;
      R result = aBody();
      RestoreState(state);
      return result;
    } catch (...) {
      RestoreAfterFailure(state);
      LogException(aTitle);
      throw;
    }
  }
  void FrameVoid(const TVlxFuncTitle& aTitle, const std::function<void()>& aBody,
                 dataset::TMemDataTable* aTable = nullptr);

  dataset::TMemDataTable* FDataTable;

 private:
  void RestoreAfterFailure(const TVlxFuncTableState& aState) noexcept;
  TVlxDataSession& FSession;
  int FLockStateCount = 0;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
};

// Keys without an owner (vlxmeta).
class TVlxFuncBaseMeta : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxFuncBaseMeta)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  QString GetItemMetaStringValue(const QString& aKey, const QString& aDefaultValue);
  bool GetItemMetaBoolValue(const QString& aKey, bool aDefaultValue);
  int GetItemMetaIntValue(const QString& aKey, int aDefaultValue);
  // A new list; aDefaultValue may be null.
  QStringList GetItemMetaListValue(const QString& aKey, const QStringList* aDefaultValue);
  void SetItemMetaStringValue(const QString& aKey, const QString& aStringValue);
  void SetItemMetaBoolValue(const QString& aKey, bool aBoolValue);
  void SetItemMetaIntValue(const QString& aKey, int anIntValue);
  void SetItemMetaListValue(const QString& aKey, const QStringList* aListValue);

 private:
  QString GetItemMetaRawValue(const QString& aKey);
  void SetItemMetaRawValue(const QString& aKey, const QString& aValue);
};

// Keys per owning item (projectsmeta, buildsmeta, topicsmeta, libraryitemsmeta).
class TVlxFuncBaseMetaWithId : public TVlxFuncBase {
  VLX_CLASS_NAME(TVlxFuncBaseMetaWithId)
 public:
  using TVlxFuncBase::TVlxFuncBase;

  virtual QString GetItemIdFieldName() const = 0;

  QString GetItemMetaStringValue(const QString& anItemId, const QString& aKey, const QString& aDefaultValue);
  bool GetItemMetaBoolValue(const QString& anItemId, const QString& aKey, bool aDefaultValue);
  int GetItemMetaIntValue(const QString& anItemId, const QString& aKey, int aDefaultValue);
  QStringList GetItemMetaListValue(const QString& anItemId, const QString& aKey, const QStringList* aDefaultValue);
  // The item has the key, whatever its value (an empty list is stored as an empty value).
  bool HasItemMetaKey(const QString& anItemId, const QString& aKey);
  void SetItemMetaStringValue(const QString& anItemId, const QString& aKey, const QString& aStringValue);
  void SetItemMetaBoolValue(const QString& anItemId, const QString& aKey, bool aBoolValue);
  void SetItemMetaIntValue(const QString& anItemId, const QString& aKey, int anIntValue);
  void SetItemMetaListValue(const QString& anItemId, const QString& aKey, const QStringList* aListValue);
  void DeleteAllKeysForItemId(const QString& anItemId);

 private:
  QString GetItemMetaRawValue(const QString& anItemId, const QString& aKey);
  void SetItemMetaRawValue(const QString& anItemId, const QString& aKey, const QString& aValue);
};

// The file-wide meta object over vlxmeta.
class TVlxMeta : public TVlxFuncBaseMeta {
  VLX_CLASS_NAME(TVlxMeta)
 public:
  using TVlxFuncBaseMeta::TVlxFuncBaseMeta;
};

class TVlxLibraryItemsMeta : public TVlxFuncBaseMetaWithId {
  VLX_CLASS_NAME(TVlxLibraryItemsMeta)
 public:
  using TVlxFuncBaseMetaWithId::TVlxFuncBaseMetaWithId;
  QString GetItemIdFieldName() const override { return QStringLiteral("idlibraryitem"); }
};

// The list forms of the meta values (exposed for tests): the "|" join with quoting, and the two
// readers (strict: an unquoted item runs to the next "|"; wide: spaces and control characters
// also separate).
QString JoinMetaList(const QStringList& aItems);
QStringList SplitMetaListStrict(const QString& aText);
QStringList SplitMetaListWide(const QString& aText);

}  // namespace vlx::data
