/*
 * Keeps one row per linked topic and keyword, and works by narrowing the table clone with a filter
 * and acting on what remains visible. Each operation sets its own filter first, so the one left
 * active by an earlier call has no influence. Linking validates both ids before it looks for the
 * pair, while the two list queries share one routine with the field roles swapped.
 */
#include "data/topics/func_topics_keywords.h"

#include "data/func/func_edit_p.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"

namespace vlx::data {

using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {
const QString kTopicField = QStringLiteral("idtopic");
const QString kKeywordField = QStringLiteral("idkeyword");

TFilter PairFilter(const QString& aTopicId, const QString& aKeywordId) {
  return TFilter::Equal(kTopicField, TValue(aTopicId)) && TFilter::Equal(kKeywordField, TValue(aKeywordId));
}

// Setting the filter alone is not relied on: filtering is also switched on. It is not undone
// afterwards, so a new method here must set its own filter before reading.
void RestrictTo(TMemDataTable& aTable, const TFilter& aFilter) {
  aTable.SetFilter(aFilter);
  aTable.SetFiltered(true);
}
}  // namespace

bool TVlxTopicsKeywords::AreTopicAndKeywordAssociated(const QString& aTopicId, const QString& aKeywordId) {
  return Frame<bool>(Title(QStringLiteral("AreTopicAndKeywordAssociated"), {aTopicId, aKeywordId}), false, [&] {
    RestrictTo(*FDataTable, PairFilter(aTopicId, aKeywordId));
    return !FDataTable->IsEmpty();
  });
}

bool TVlxTopicsKeywords::AssociateTopicWithKeyword(const QString& aTopicId, const QString& aKeywordId) {
  return Frame<bool>(Title(QStringLiteral("AssociateTopicWithKeyword"), {aTopicId, aKeywordId}), false, [&] {
    // The roots are refused before any lookup, so they stay unlinked even where rows with their
    // ids exist.
    if (aTopicId == QString::fromUtf16(RootTopicId) || aKeywordId == QString::fromUtf16(RootKeywordId)) return false;
    if (!RowExists(Session().VlxTopics ? Session().VlxTopics->DataTable() : nullptr, QStringLiteral("idtopics"),
                   aTopicId))
      return false;
    if (!RowExists(Session().VlxKeywords ? Session().VlxKeywords->DataTable() : nullptr, QStringLiteral("idkeywords"),
                   aKeywordId))
      return false;
    TMemDataTable& table = *FDataTable;
    // The filtered view doubles as the duplicate test: a second call with the same pair finds the
    // row, appends nothing and still answers true.
    RestrictTo(table, PairFilter(aTopicId, aKeywordId));
    if (table.IsEmpty()) {
      table.Append();
      PostOrCancel(table, [&] {
        table.FieldByName(kTopicField).SetAsString(aTopicId);
        table.FieldByName(kKeywordField).SetAsString(aKeywordId);
      });
    }
    return true;
  });
}

bool TVlxTopicsKeywords::DissociateTopicFromKeyword(const QString& aTopicId, const QString& aKeywordId) {
  return Frame<bool>(Title(QStringLiteral("DissociateTopicFromKeyword"), {aTopicId, aKeywordId}), false, [&] {
    TMemDataTable& table = *FDataTable;
    RestrictTo(table, PairFilter(aTopicId, aKeywordId));
    // The filter set just before is what limits the deletion to this pair. A pair without rows
    // also ends in true.
    DeleteViewRows(table);
    return true;
  });
}

// Filters on aByField and collects aResultField from the matching rows; anOperation only names the
// caller in the frame's title. Ids are not deduplicated, so a pair stored twice appears twice.
QStringList TVlxTopicsKeywords::LinkedIds(const QString& anOperation, const QString& aByField, const QString& anId,
                                          const QString& aResultField) {
  return Frame<QStringList>(Title(anOperation, {anId}), QStringList(), [&] {
    TMemDataTable& table = *FDataTable;
    RestrictTo(table, TFilter::Equal(aByField, TValue(anId)));
    QStringList ids;
    ids.reserve(table.RecordCount());
    const int field = table.FieldIndex(aResultField);
    for (table.First(); !table.Eof(); table.Next()) ids << table.AsString(field);
    return ids;
  });
}

QStringList TVlxTopicsKeywords::GetKeywordsAssociatedWithTopic(const QString& aTopicId) {
  return LinkedIds(QStringLiteral("GetKeywordsAssociatedWithTopic"), kTopicField, aTopicId, kKeywordField);
}

QStringList TVlxTopicsKeywords::GetTopicsAssociatedWithKeyword(const QString& aKeywordId) {
  return LinkedIds(QStringLiteral("GetTopicsAssociatedWithKeyword"), kKeywordField, aKeywordId, kTopicField);
}

}  // namespace vlx::data
