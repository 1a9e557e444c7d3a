/*
 * Reads and changes one property row per topic and name, always by filtering the table clone down
 * to the wanted row first. FindProperty leaves that row current, and the value read, edit or
 * delete that follows acts on it, so no other filter or cursor move may come between. Setting
 * checks the topic in another table, the one of the session's VlxTopics object, before it searches
 * here.
 */
#include "data/topics/func_topics_properties.h"

#include "data/func/func_edit_p.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "platform/rtl/assertion.h"

namespace vlx::data {

using dataset::foCaseInsensitive;
using dataset::TFilter;
using dataset::TMemDataTable;
using dataset::TValue;

namespace {
const QString kKeyField = QStringLiteral("key");
const QString kValueField = QStringLiteral("value");
const QString kPropertyTopicField = QStringLiteral("idtopic");
}  // namespace

// Only the name part carries the case-insensitive option, so "Color" and "color" are one property
// of a topic. The filter stays active after the call, also when nothing was found.
bool TVlxTopicsProperties::FindProperty(const QString& aTopicId, const QString& aName) {
  FDataTable->SetFilter(TFilter::Equal(kPropertyTopicField, TValue(aTopicId)) &&
                        TFilter::Equal(kKeyField, TValue(aName), foCaseInsensitive));
  FDataTable->SetFiltered(true);
  return !FDataTable->IsEmpty();
}

TVlxTopicsPropertyInfoArray TVlxTopicsProperties::GetTopicCustomPropertiesList(const QString& aTopicId) {
  return Frame<TVlxTopicsPropertyInfoArray>(Title(QStringLiteral("GetTopicCustomPropertiesList"), {aTopicId}), {}, [&] {
    TMemDataTable& table = *FDataTable;
    table.SetFilter(TFilter::Equal(kPropertyTopicField, TValue(aTopicId)));
    table.SetFiltered(true);
    TVlxTopicsPropertyInfoArray list;
    list.reserve(size_t(table.RecordCount()));
    // Field positions are resolved once, ahead of the loop, instead of by name for each row.
    const int key = table.FieldIndex(kKeyField), value = table.FieldIndex(kValueField),
              topic = table.FieldIndex(kPropertyTopicField);
    for (table.First(); !table.Eof(); table.Next())
      list.push_back({table.AsString(key), table.AsString(value), table.AsString(topic)});
    return list;
  });
}

bool TVlxTopicsProperties::GetTopicCustomPropertyExists(const QString& aTopicId, const QString& aCustomPropertyName) {
  return Frame<bool>(Title(QStringLiteral("GetTopicCustomPropertyExists"), {aTopicId, aCustomPropertyName}), false,
                     [&] { return FindProperty(aTopicId, aCustomPropertyName); });
}

QString TVlxTopicsProperties::GetTopicCustomPropertyValue(const QString& aTopicId, const QString& aCustomPropertyName) {
  return Frame<QString>(Title(QStringLiteral("GetTopicCustomPropertyValue"), {aTopicId, aCustomPropertyName}),
                        QString(), [&] {
                          // A missing property and one stored as empty text give the same answer;
                          // GetTopicCustomPropertyExists tells them apart.
                          if (!FindProperty(aTopicId, aCustomPropertyName)) return QString();
                          return FDataTable->AsString(FDataTable->FieldIndex(kValueField));
                        });
}

void TVlxTopicsProperties::SetTopicCustomPropertyValue(const QString& aTopicId, const QString& aCustomPropertyName,
                                                       const QString& aValue) {
  FrameVoid(Title(QStringLiteral("SetTopicCustomPropertyValue"), {aTopicId, aCustomPropertyName, aValue}), [&] {
    // Keeps properties from being created for a topic id without a row; the caller gets no sign
    // that nothing was written.
    if (!RowExists(Session().VlxTopics ? Session().VlxTopics->DataTable() : nullptr, QStringLiteral("idtopics"),
                   aTopicId))
      return;
    const bool found = FindProperty(aTopicId, aCustomPropertyName);
    // For a found row just the value field is passed for writing, which is why the name's stored
    // letter case survives; the three-field list fills a new row.
    EditOrAppend(*FDataTable, found, kValueField, aValue,
                 {{kKeyField, aCustomPropertyName}, {kValueField, aValue}, {kPropertyTopicField, aTopicId}});
  });
}

bool TVlxTopicsProperties::RenameTopicCustomProperty(const QString& aTopicId, const QString& aOldCustomPropertyName,
                                                     const QString& aNewCustomPropertyName) {
  const QString title =
      Title(QStringLiteral("RenameTopicCustomProperty"), {aTopicId, aOldCustomPropertyName, aNewCustomPropertyName});
  return Frame<bool>(title, false, [&] {
    // The new name must be tested first. The second search leaves the old property's row current
    // for Edit; in the opposite order the view would be filtered to the new name and hold no row
    // to edit.
    if (FindProperty(aTopicId, aNewCustomPropertyName)) return false;
    if (!FindProperty(aTopicId, aOldCustomPropertyName)) return false;
    TMemDataTable& table = *FDataTable;
    table.Edit();
    try {
      // A failed post is cancelled before the exception reaches the handlers below, so the row
      // does not stay in edit mode.
      PostOrCancel(table, [&] { table.FieldByName(kKeyField).SetAsString(aNewCustomPropertyName); });
    } catch (const rtl::EAssertionFailed&) {
      // A failed assertion is passed on to the caller instead of being turned into an ordinary
      // false.
      throw;
    } catch (...) {
      LogException(title);
      return false;
    }
    return true;
  });
}

void TVlxTopicsProperties::DeleteTopicCustomProperty(const QString& aTopicId, const QString& aCustomPropertyName) {
  FrameVoid(Title(QStringLiteral("DeleteTopicCustomProperty"), {aTopicId, aCustomPropertyName}), [&] {
    // Without the test, Delete would be called on an empty view. It removes the current row only.
    if (FindProperty(aTopicId, aCustomPropertyName)) FDataTable->Delete();
  });
}

}  // namespace vlx::data
