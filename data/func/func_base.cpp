/*
 * Lets business objects work on a table clone they share with others and hand it back as they
 * found it. A framed operation saves the cursor, filter and sort, runs its body, and restores
 * them; on failure it also drops a pending edit, logs a title and raises the exception again. On
 * top of this the two meta classes keep settings as key and value rows: the typed getters and
 * setters convert to and from text and go through one raw read and one raw write, the second class
 * adding an item id to the lookup.
 */
#include "data/func/func_base.h"

#include "data/func/func_edit_p.h"

#include "platform/di/container.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/boolstr.h"
#include "platform/rtl/log_categories.h"
#include "platform/rtl/strings.h"
#include "services/debug_logging_service.h"

namespace vlx::data {

using dataset::loCaseInsensitive;
using dataset::TDataSetState;
using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {

const QString kKeyField = QStringLiteral("key");
const QString kValueField = QStringLiteral("value");

// The debug log when the process container has one; none in a run without services.
std::shared_ptr<services::IVlxCliServiceDebugLogging> ResolveDebugLogging() {
  // A failed assertion is passed on, while other errors only mean that there is no log. The object
  // can then still be constructed, and LogException does nothing.
  try {
    return di::FindService<services::IVlxCliServiceDebugLogging>();
  } catch (const rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

// Lets RestoreState skip a sort when neither the fields nor the directions have changed.
bool SameSort(const TMemDataTable& aTable, const TVlxFuncTableState& aState) {
  return aTable.SortDirections() == aState.SortDirections && aTable.SortFieldNames() == aState.SortFieldNames;
}

bool IsListSpace(QChar c) { return c.unicode() >= 1 && c.unicode() <= 0x20; }

// A double-quoted item starting at aText[i]; i ends after the closing quote (or at the end when
// the quote is not closed). Doubled quotes become one.
QString ExtractQuoted(const QString& aText, qsizetype& i) {
  QString item;
  const qsizetype n = aText.size();
  ++i;
  while (i < n) {
    if (aText[i] == u'"') {
      // A doubled quote stands for one quote inside the item, so the scan jumps over both: "a""b"
      // gives a"b. A single quote ends the item.
      if (i + 1 < n && aText[i + 1] == u'"') {
        item += u'"';
        i += 2;
        continue;
      }
      ++i;
      return item;
    }
    item += aText[i];
    ++i;
  }
  return item;
}

// In strict mode only the bar separates items and spaces belong to them: a b|c gives "a b" and
// "c". In the other mode blanks and control characters separate too, so the same text gives "a",
// "b" and "c".
QStringList SplitMetaList(const QString& aText, bool aStrict) {
  QStringList items;
  const qsizetype n = aText.size();
  qsizetype i = 0;
  auto skipSpaces = [&] {
    if (!aStrict)
      while (i < n && IsListSpace(aText[i])) ++i;
  };
  skipSpaces();
  while (i < n) {
    if (aText[i] == u'"') {
      items << ExtractQuoted(aText, i);
    } else {
      const qsizetype start = i;
      while (i < n && aText[i] != u'|' && (aStrict || aText[i].unicode() > 0x20)) ++i;
      // A stretch of no length still counts as an item, so a||b gives "a", an empty item and "b".
      items << aText.mid(start, i - start);
    }
    skipSpaces();
    if (i < n && aText[i] == u'|') {
      // A bar at the very end has an empty item after it, which the loop would not reach: a| gives
      // "a" and an empty item.
      if (i + 1 == n) items << QString();
      ++i;
      skipSpaces();
    }
  }
  return items;
}

// Integers as the run-time reads them: also "x"/"X" as a hexadecimal prefix.
int MetaStrToIntDef(const QString& aText, int aDefault) {
  QString text = aText;
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  // The prefix is looked for after leading blanks and a sign, and replaced by the dollar sign:
  // "x1F" becomes "$1F", which is 31, and "-x10" becomes "-$10".
  if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) text[i] = u'$';
  return rtl::StrToIntDef(text, aDefault);
}

// Removes one line break at most: "abc\r\n" gives "abc". A text that is only a line break is
// returned unchanged, because the size must exceed 2. Empty text gives the default, so a missing
// key and an empty stored value look the same to the caller.
QString DropTrailingCrLf(const QString& aRaw, const QString& aDefault) {
  if (aRaw.isEmpty()) return aDefault;
  if (aRaw.size() > 2 && aRaw.endsWith(QStringLiteral("\r\n"))) return aRaw.left(aRaw.size() - 2);
  return aRaw;
}

}  // namespace

// The table must already be in edit or insert state. When the assignment or the post fails, the
// half-filled row is cancelled before the exception goes on, so it cannot be posted by a later
// move of the cursor.
void PostOrCancel(TMemDataTable& aTable, const std::function<void()>& anAssign) {
  try {
    anAssign();
    aTable.Post();
  } catch (...) {
    aTable.Cancel();
    throw;
  }
}

// With aFound true the cursor must stand on the row, as a successful Locate leaves it, and only
// anEditField is written. Otherwise a new row gets the listed fields, so the caller has to include
// the key fields as well as the value.
void EditOrAppend(TMemDataTable& aTable, bool aFound, const QString& anEditField, const QString& anEditValue,
                  const QList<QPair<QString, QString>>& anAppendFields) {
  if (aFound) {
    aTable.Edit();
    PostOrCancel(aTable, [&] { aTable.FieldByName(anEditField).SetAsString(anEditValue); });
  } else {
    aTable.Append();
    PostOrCancel(aTable, [&] {
      for (const auto& [field, value] : anAppendFields) aTable.FieldByName(field).SetAsString(value);
    });
  }
}

// The view decides what goes: set and switch on the filter first, since without one the whole
// table is emptied.
void DeleteViewRows(TMemDataTable& aTable) {
  // Each delete either removes a row of the view or raises, so the loop ends.
  while (!aTable.IsEmpty()) {
    aTable.First();
    aTable.Delete();
  }
}

// A null or closed table counts as not having the row, so callers need not test for that first.
bool RowExists(TMemDataTable* aTable, const QString& aField, const QString& anId) {
  if (!aTable || !aTable->Active()) return false;
  return !aTable->Lookup(aField, {TValue(anId)}, aField).isEmpty();
}

// ---- lists ----

QString JoinMetaList(const QStringList& aItems) {
  // A list of one empty item would join to empty text, which the list getters take for no value.
  // Written as two quotes it reads back as one empty item.
  if (aItems.size() == 1 && aItems.front().isEmpty()) return QStringLiteral("\"\"");
  QString result;
  for (qsizetype k = 0; k < aItems.size(); ++k) {
    const QString& item = aItems[k];
    if (k > 0) result += u'|';
    // Items holding a blank, a quote or a bar are quoted so that both splitters keep them whole:
    // the items a|b and c are written as "a|b"|c. Quotes inside are doubled, matching
    // ExtractQuoted.
    bool quote = false;
    for (QChar c : item)
      if (IsListSpace(c) || c == u'"' || c == u'|') {
        quote = true;
        break;
      }
    if (quote) {
      QString doubled = item;
      doubled.replace(u'"', QStringLiteral("\"\""));
      result += u'"' + doubled + u'"';
    } else {
      result += item;
    }
  }
  return result;
}

// Used for the lists of TVlxFuncBaseMeta; TVlxFuncBaseMetaWithId reads its lists with the wide
// form below.
QStringList SplitMetaListStrict(const QString& aText) { return SplitMetaList(aText, true); }
QStringList SplitMetaListWide(const QString& aText) { return SplitMetaList(aText, false); }

// ---- TVlxFuncBase ----

TVlxFuncBase::TVlxFuncBase(TVlxDataSession& aSession, TMemDataTable* aDataTable)
    : FDataTable(aDataTable), FSession(aSession), FSvcDebugLogging(ResolveDebugLogging()) {}

TVlxFuncBase::~TVlxFuncBase() = default;

// While the count is above zero, SaveState records nothing and RestoreState changes nothing, so a
// run of calls goes without the saving and restoring. The calls may then leave the cursor and
// filter moved, and whoever locks must put them back. Locks nest.
void TVlxFuncBase::LockState() { ++FLockStateCount; }

void TVlxFuncBase::UnlockState() {
  --FLockStateCount;
  // A surplus unlock is forgotten; a negative count would make the next LockState ineffective.
  if (FLockStateCount < 0) FLockStateCount = 0;
}

// The answer says whether the body may run, not whether a state was saved: a locked object answers
// true and leaves aState as it was passed in.
bool TVlxFuncBase::SaveState(TVlxFuncTableState& aState, TMemDataTable* aDataTable) {
  TMemDataTable* table = aDataTable ? aDataTable : FDataTable;
  // Checked before the lock: a body must never run on a missing or closed table.
  if (!table || !table->Active()) return false;
  if (FLockStateCount > 0) return true;
  aState.DataTable = table;
  aState.RecNo = table->RecNo();
  aState.Filter = table->Filter();
  // The filter and its switch are kept apart, since a table can hold a filter that is switched
  // off.
  aState.Filtered = table->Filtered();
  aState.SortDirections = table->SortDirections();
  aState.SortFieldNames = table->SortFieldNames();
  return true;
}

// Does nothing when no state was saved, which shows as a null DataTable, or while the state is
// locked.
void TVlxFuncBase::RestoreState(const TVlxFuncTableState& aState) {
  TMemDataTable* table = aState.DataTable;
  if (!table || FLockStateCount != 0) return;
  // Setting a filter rebuilds the view; an unchanged one is left alone.
  if (!(table->Filter() == aState.Filter)) table->SetFilter(aState.Filter);
  if (table->Filtered() != aState.Filtered) table->SetFiltered(aState.Filtered);
  if (!SameSort(*table, aState)) table->Sort(aState.SortFieldNames, aState.SortDirections);
  // The position comes last because it was read under the old filter and sort and means the same
  // row only once both are back. It is a row number, not a key: when the body added or removed
  // rows, it can land on another row.
  table->SetRecNo(aState.RecNo);
}

// Runs inside a catch block, so an exception of its own must not replace the one being handled; it
// becomes a warning.
void TVlxFuncBase::RestoreAfterFailure(const TVlxFuncTableState& aState) noexcept {
  try {
    TMemDataTable* table = aState.DataTable;
    if (!table || FLockStateCount != 0 || !table->Active()) return;
    // A row left in edit would be posted by the restore's moves; the failure drops it.
    const TDataSetState state = table->State();
    if (state == dataset::dsEdit || state == dataset::dsInsert) table->Cancel();
    RestoreState(aState);
  } catch (...) {
    rtl::WarnCurrentException(rtl::lcData(), "TVlxFuncBase.RestoreAfterFailure");
  }
}

// Only the parts are stored, and Text puts them together when a failure is logged, so a successful
// call pays for no formatting. The owner and the format are kept as plain pointers: both must
// outlive the title.
TVlxFuncTitle TVlxFuncTitle::Formatted(const TVlxFuncBase& anOwner, const char* aFormat, rtl::TVarRecList anArgs) {
  TVlxFuncTitle title;
  title.FOwner = &anOwner;
  title.FFormat = aFormat;
  title.FFormatArgs = std::move(anArgs);
  return title;
}

TVlxFuncTitle TVlxFuncTitle::Quoted(const TVlxFuncBase& anOwner, const QString& anOperation, QStringList anArgs) {
  TVlxFuncTitle title;
  title.FOwner = &anOwner;
  title.FText = anOperation;
  title.FQuotedArgs = std::move(anArgs);
  return title;
}

// A format takes precedence over the quoted arguments. Quoted titles read like a call: the class
// name, a dot, the operation and, when there are arguments, a list such as ("id", "key"). Quotes
// inside an argument are not doubled.
QString TVlxFuncTitle::Text() const {
  if (!FOwner) return FText;
  if (FFormat) return FOwner->ClassName() + u'.' + rtl::Format(QString::fromUtf8(FFormat), FFormatArgs);
  QString title = FOwner->ClassName() + u'.' + FText;
  if (!FQuotedArgs.isEmpty()) {
    QStringList quoted;
    quoted.reserve(FQuotedArgs.size());
    for (const QString& arg : FQuotedArgs) quoted << u'"' + arg + u'"';
    title += u'(' + quoted.join(QStringLiteral(", ")) + u')';
  }
  return title;
}

TVlxFuncTitle TVlxFuncBase::Title(const QString& anOperation, const QStringList& anArgs) const {
  return TVlxFuncTitle::Quoted(*this, anOperation, anArgs);
}

// Meant for catch blocks that rethrow afterwards. A log that fails itself only causes a warning,
// so the caller's throw still raises the original exception. Without a log the title's text is
// never built.
void TVlxFuncBase::LogException(const TVlxFuncTitle& aTitle) const {
  if (!FSvcDebugLogging) return;
  try {
    FSvcDebugLogging->LogException(aTitle.Text());
  } catch (...) {
    rtl::WarnCurrentException(rtl::lcData(), "TVlxFuncBase.LogException");
  }
}

// The exception is raised again after logging, so each routine it passes through adds its own
// line. A failing SetItemMetaBoolValue, for example, logs SetItemMetaRawValue first and then
// itself.
void TVlxFuncBase::FrameVoid(const TVlxFuncTitle& aTitle, const std::function<void()>& aBody, TMemDataTable* aTable) {
  TVlxFuncTableState state;
  try {
    // On a missing or closed table the body is skipped without an error, so a setter then silently
    // stores nothing.
    if (!SaveState(state, aTable)) return;
    aBody();
    RestoreState(state);
  } catch (...) {
    RestoreAfterFailure(state);
    LogException(aTitle);
    throw;
  }
}

// ---- TVlxFuncBaseMeta ----

namespace {
// A password's value never reaches a log line: a key ending in "Pwd" (the PDF passwords) shows stars.
QString LoggedMetaValue(const QString& aKey, const QString& aValue) {
  // An empty value is shown as it is, so the log still tells a cleared password from a set one.
  return aKey.endsWith(QStringLiteral("Pwd"), Qt::CaseInsensitive) && !aValue.isEmpty() ? QStringLiteral("********")
                                                                                        : aValue;
}
}  // namespace

// Keys match regardless of case. An absent key gives empty text, the same as a row whose value is
// empty.
QString TVlxFuncBaseMeta::GetItemMetaRawValue(const QString& aKey) {
  return Frame<QString>(Title(QStringLiteral("GetItemMetaRawValue"), {aKey}), QString(), [&] {
    if (!FDataTable->Locate(kKeyField, {TValue(aKey)}, loCaseInsensitive)) return QString();
    return FDataTable->AsString(FDataTable->FieldIndex(kValueField));
  });
}

// When the key exists, only its value is written, so the row keeps the spelling it was created
// with: setting "title" on a row stored as "Title" leaves "Title". An empty key is ignored.
void TVlxFuncBaseMeta::SetItemMetaRawValue(const QString& aKey, const QString& aValue) {
  if (aKey.isEmpty()) return;
  FrameVoid(Title(QStringLiteral("SetItemMetaRawValue"), {aKey, LoggedMetaValue(aKey, aValue)}), [&] {
    const bool found = FDataTable->Locate(kKeyField, {TValue(aKey)}, loCaseInsensitive);
    EditOrAppend(*FDataTable, found, kValueField, aValue, {{kKeyField, aKey}, {kValueField, aValue}});
  });
}

QString TVlxFuncBaseMeta::GetItemMetaStringValue(const QString& aKey, const QString& aDefaultValue) {
  try {
    return DropTrailingCrLf(GetItemMetaRawValue(aKey), aDefaultValue);
  } catch (...) {
    LogException(Title(QStringLiteral("GetItemMetaStringValue"), {aKey, aDefaultValue}));
    throw;
  }
}

bool TVlxFuncBaseMeta::GetItemMetaBoolValue(const QString& aKey, bool aDefaultValue) {
  try {
    const QString text = GetItemMetaStringValue(aKey, QString());
    // The default serves twice: for an absent or empty value, and for text that cannot be read as
    // a boolean.
    return text.isEmpty() ? aDefaultValue : rtl::StrToBoolDef(text, aDefaultValue);
  } catch (...) {
    LogException(Title(QStringLiteral("GetItemMetaBoolValue"), {aKey}));
    throw;
  }
}

int TVlxFuncBaseMeta::GetItemMetaIntValue(const QString& aKey, int aDefaultValue) {
  try {
    const QString text = GetItemMetaStringValue(aKey, QString());
    return text.isEmpty() ? aDefaultValue : MetaStrToIntDef(text, aDefaultValue);
  } catch (...) {
    LogException(Title(QStringLiteral("GetItemMetaIntValue"), {aKey}));
    throw;
  }
}

QStringList TVlxFuncBaseMeta::GetItemMetaListValue(const QString& aKey, const QStringList* aDefaultValue) {
  try {
    QStringList result;
    if (aDefaultValue) result = *aDefaultValue;
    const QString raw = GetItemMetaRawValue(aKey);
    // Stored text replaces the default as a whole; the two lists are not merged. A null default
    // counts as an empty list.
    if (!raw.isEmpty()) result = SplitMetaListStrict(raw);
    return result;
  } catch (...) {
    LogException(Title(QStringLiteral("GetItemMetaListValue"), {aKey}));
    throw;
  }
}

void TVlxFuncBaseMeta::SetItemMetaStringValue(const QString& aKey, const QString& aStringValue) {
  try {
    SetItemMetaRawValue(aKey, aStringValue);
  } catch (...) {
    LogException(Title(QStringLiteral("SetItemMetaStringValue"), {aKey, LoggedMetaValue(aKey, aStringValue)}));
    throw;
  }
}

void TVlxFuncBaseMeta::SetItemMetaBoolValue(const QString& aKey, bool aBoolValue) {
  try {
    // False is written as "0" rather than as empty text, because the getter would answer empty
    // text with the caller's default.
    SetItemMetaRawValue(aKey, aBoolValue ? QStringLiteral("-1") : QStringLiteral("0"));
  } catch (...) {
    LogException(Title(QStringLiteral("SetItemMetaBoolValue"), {aKey}));
    throw;
  }
}

void TVlxFuncBaseMeta::SetItemMetaIntValue(const QString& aKey, int anIntValue) {
  try {
    SetItemMetaRawValue(aKey, QString::number(anIntValue));
  } catch (...) {
    LogException(Title(QStringLiteral("SetItemMetaIntValue"), {aKey}));
    throw;
  }
}

void TVlxFuncBaseMeta::SetItemMetaListValue(const QString& aKey, const QStringList* aListValue) {
  // Null means leave the stored value alone. An empty list is written as empty text, and reading
  // it back gives the reader's default.
  if (!aListValue) return;
  try {
    SetItemMetaRawValue(aKey, JoinMetaList(*aListValue));
  } catch (...) {
    LogException(Title(QStringLiteral("SetItemMetaListValue"), {aKey}));
    throw;
  }
}

// ---- TVlxFuncBaseMetaWithId ----

QString TVlxFuncBaseMetaWithId::GetItemMetaRawValue(const QString& anItemId, const QString& aKey) {
  // The id field's name comes from GetItemIdFieldName. An empty name means there is no column to
  // look in, so the table is not touched.
  const QString idField = GetItemIdFieldName();
  if (idField.isEmpty()) return QString();
  return Frame<QString>(Title(QStringLiteral("GetItemMetaRawValue"), {anItemId, aKey}), QString(), [&] {
    // The values must follow the order of the field names joined by the semicolon: id first, then
    // key. The case-insensitive option is given for the lookup as a whole, so it covers the id
    // too.
    if (!FDataTable->Locate(idField + u';' + kKeyField, {TValue(anItemId), TValue(aKey)}, loCaseInsensitive))
      return QString();
    return FDataTable->AsString(FDataTable->FieldIndex(kValueField));
  });
}

// Tells a row with an empty value from no row at all, which GetItemMetaRawValue cannot.
bool TVlxFuncBaseMetaWithId::HasItemMetaKey(const QString& anItemId, const QString& aKey) {
  const QString idField = GetItemIdFieldName();
  if (idField.isEmpty()) return false;
  return Frame<bool>(Title(QStringLiteral("HasItemMetaKey"), {anItemId, aKey}), false, [&] {
    return FDataTable->Locate(idField + u';' + kKeyField, {TValue(anItemId), TValue(aKey)}, loCaseInsensitive);
  });
}

void TVlxFuncBaseMetaWithId::SetItemMetaRawValue(const QString& anItemId, const QString& aKey, const QString& aValue) {
  const QString idField = GetItemIdFieldName();
  // Without an id, a key or an id field the row could not be found again, so such a call is
  // ignored.
  if (anItemId.isEmpty() || aKey.isEmpty() || idField.isEmpty()) return;
  FrameVoid(Title(QStringLiteral("SetItemMetaRawValue"), {anItemId, aKey, LoggedMetaValue(aKey, aValue)}), [&] {
    const bool found =
        FDataTable->Locate(idField + u';' + kKeyField, {TValue(anItemId), TValue(aKey)}, loCaseInsensitive);
    // An existing row only gets the new value; a new one needs the id and the key as well, or
    // later lookups would miss it.
    EditOrAppend(*FDataTable, found, kValueField, aValue,
                 {{idField, anItemId}, {kKeyField, aKey}, {kValueField, aValue}});
  });
}

QString TVlxFuncBaseMetaWithId::GetItemMetaStringValue(const QString& anItemId, const QString& aKey,
                                                       const QString& aDefaultValue) {
  try {
    return DropTrailingCrLf(GetItemMetaRawValue(anItemId, aKey), aDefaultValue);
  } catch (...) {
    LogException(Title(QStringLiteral("GetItemMetaStringValue"), {anItemId, aKey, aDefaultValue}));
    throw;
  }
}

bool TVlxFuncBaseMetaWithId::GetItemMetaBoolValue(const QString& anItemId, const QString& aKey, bool aDefaultValue) {
  try {
    const QString text = GetItemMetaStringValue(anItemId, aKey, QString());
    return text.isEmpty() ? aDefaultValue : rtl::StrToBoolDef(text, aDefaultValue);
  } catch (...) {
    LogException(Title(QStringLiteral("GetItemMetaBoolValue"), {anItemId, aKey}));
    throw;
  }
}

int TVlxFuncBaseMetaWithId::GetItemMetaIntValue(const QString& anItemId, const QString& aKey, int aDefaultValue) {
  try {
    const QString text = GetItemMetaStringValue(anItemId, aKey, QString());
    // Text that is not a number gives the default, just as an absent or empty value does.
    return text.isEmpty() ? aDefaultValue : MetaStrToIntDef(text, aDefaultValue);
  } catch (...) {
    LogException(Title(QStringLiteral("GetItemMetaIntValue"), {anItemId, aKey}));
    throw;
  }
}

QStringList TVlxFuncBaseMetaWithId::GetItemMetaListValue(const QString& anItemId, const QString& aKey,
                                                         const QStringList* aDefaultValue) {
  try {
    QStringList result;
    if (aDefaultValue) result = *aDefaultValue;
    const QString raw = GetItemMetaRawValue(anItemId, aKey);
    // Blanks separate items here: red green|blue gives three items, where the strict split of
    // TVlxFuncBaseMeta gives two. Items written by SetItemMetaListValue keep their blanks because
    // they are quoted.
    if (!raw.isEmpty()) result = SplitMetaListWide(raw);
    return result;
  } catch (...) {
    LogException(Title(QStringLiteral("GetItemMetaListValue"), {anItemId, aKey}));
    throw;
  }
}

void TVlxFuncBaseMetaWithId::SetItemMetaStringValue(const QString& anItemId, const QString& aKey,
                                                    const QString& aStringValue) {
  try {
    SetItemMetaRawValue(anItemId, aKey, aStringValue);
  } catch (...) {
    LogException(
        Title(QStringLiteral("SetItemMetaStringValue"), {anItemId, aKey, LoggedMetaValue(aKey, aStringValue)}));
    throw;
  }
}

void TVlxFuncBaseMetaWithId::SetItemMetaBoolValue(const QString& anItemId, const QString& aKey, bool aBoolValue) {
  try {
    SetItemMetaRawValue(anItemId, aKey, aBoolValue ? QStringLiteral("-1") : QStringLiteral("0"));
  } catch (...) {
    LogException(Title(QStringLiteral("SetItemMetaBoolValue"), {anItemId, aKey}));
    throw;
  }
}

void TVlxFuncBaseMetaWithId::SetItemMetaIntValue(const QString& anItemId, const QString& aKey, int anIntValue) {
  try {
    SetItemMetaRawValue(anItemId, aKey, QString::number(anIntValue));
  } catch (...) {
    LogException(Title(QStringLiteral("SetItemMetaIntValue"), {anItemId, aKey}));
    throw;
  }
}

void TVlxFuncBaseMetaWithId::SetItemMetaListValue(const QString& anItemId, const QString& aKey,
                                                  const QStringList* aListValue) {
  // As in the class without ids, null leaves the row untouched, while an empty list overwrites the
  // value with empty text.
  if (!aListValue) return;
  try {
    SetItemMetaRawValue(anItemId, aKey, JoinMetaList(*aListValue));
  } catch (...) {
    LogException(Title(QStringLiteral("SetItemMetaListValue"), {anItemId, aKey}));
    throw;
  }
}

void TVlxFuncBaseMetaWithId::DeleteAllKeysForItemId(const QString& anItemId) {
  // The trimmed id is what the filter compares; the log title shows the id as it was given. An id
  // of blanks only is ignored, so it never reaches the delete.
  const QString id = rtl::Trim(anItemId);
  const QString idField = GetItemIdFieldName();
  if (id.isEmpty() || idField.isEmpty()) return;
  FrameVoid(Title(QStringLiteral("DeleteAllKeysForItemId"), {anItemId}), [&] {
    TMemDataTable& table = *FDataTable;
    // The filter must be set and switched on before DeleteViewRows, which empties whatever the
    // view shows. FrameVoid brings the earlier filter back afterwards, except under LockState,
    // where this one stays on until the caller resets it.
    table.SetFilter(TFilter::Equal(idField, TValue(id)));
    table.SetFiltered(true);
    DeleteViewRows(table);
  });
}

}  // namespace vlx::data
