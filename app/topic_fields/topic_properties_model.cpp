/*
 * Presents one topic's properties as a two-level Qt item tree: two fixed categories, the first
 * with four fixed system rows, the second with a varying list of custom rows. Reload copies the
 * values from the session's stores into the rows, and data answers from those copies. An edit in
 * setData goes to a store first, is read back, and then updates the row, which is looked up again
 * by name because the write may have caused a reload. An index carries its category in its
 * internal id, so no index points into the row vectors.
 */
#include "app/topic_fields/topic_properties_model.h"

#include "app/topic_fields/topic_property_rows.h"
#include "data/func/func_base.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_meta.h"
#include "data/topics/func_topics_properties.h"
#include "platform/rtl/ids.h"

#include <algorithm>

namespace vlx::app {

namespace {

const QString CAliasesKey = QStringLiteral("Aliases");
const QString CNameAliases = QLatin1String(TopicAliasesRow);
const QString CNameDescription = QLatin1String(TopicDescriptionRow);
const QString CNameHelpId = QLatin1String(TopicHelpIdRow);
const QString CNameHelpContext = QLatin1String(TopicHelpContextRow);

// Internal ids of the indexes. A category has 0; a property row has its category's row plus one,
// so rows under category 1 carry 2 and parent() gets back 2 - 1 = 1. Changing these values breaks
// that arithmetic in index, parent, rowCount and IndexOfName.
constexpr quintptr CCategoryLevel = 0;
constexpr quintptr CSystemRows = 1;
constexpr quintptr CCustomRows = 2;

}  // namespace

QString AliasesCaption(const QString& aStoredAliases) {
  // The stored text joins the aliases with bars: "a|b|c" has two bars and counts as 3. Empty text
  // needs its own case, or it would count as 1.
  const int count = aStoredAliases.isEmpty() ? 0 : 1 + int(aStoredAliases.count(QLatin1Char('|')));
  return QStringLiteral("%1 alias(es)").arg(count);
}

TVlxTopicPropertiesModel::TVlxTopicPropertiesModel(data::TVlxDataSession& aSession, QObject* aParent)
    : QAbstractItemModel(aParent), FSession(aSession) {
  FCategories[0] = {QStringLiteral("System Properties"), QLatin1String(TopicGroupSystemRow), CPropertyTagCategory, TVlxPropertyEditor::None, QString()};
  FCategories[1] = {QStringLiteral("Custom Properties"), QLatin1String(TopicGroupCustomRow), CPropertyTagCategory, TVlxPropertyEditor::None, QString()};
  // The order matters: Reload and SetAliases address these rows by position, 0 to 3, while setData
  // tells them apart by name.
  FSystem = {
      {QStringLiteral("Aliases"), CNameAliases, CPropertyTagSystem, TVlxPropertyEditor::Button, QString()},
      {QStringLiteral("Description"), CNameDescription, CPropertyTagSystem, TVlxPropertyEditor::Text, QString()},
      {QStringLiteral("Help id"), CNameHelpId, CPropertyTagSystem, TVlxPropertyEditor::Text, QString()},
      {QStringLiteral("Help context"), CNameHelpContext, CPropertyTagSystem, TVlxPropertyEditor::Spin,
       QStringLiteral("0")},
  };
}

// All three stores are required together, so callers that pass this test use any of them without a
// null check.
bool TVlxTopicPropertiesModel::HasTopic() const {
  return !FTopicId.isEmpty() && FSession.VlxProjects && FSession.VlxProjects->GetProjectIsOpen() &&
         FSession.VlxTopics && FSession.VlxTopicsMeta && FSession.VlxTopicsProperties;
}

// The system rows stay in place and only change their values, while the custom rows are removed
// and inserted again, since their number differs between topics. Calling it with the same id
// rereads the stores.
void TVlxTopicPropertiesModel::Reload(const QString& aTopicId) {
  FTopicId = aTopicId;
  const bool hasTopic = HasTopic();
  // A panel with no topic shows no values of the topic it showed before.
  if (hasTopic) {
    data::TVlxTopics& topics = *FSession.VlxTopics;
    FSystem[0].Value = FSession.VlxTopicsMeta->GetItemMetaStringValue(FTopicId, CAliasesKey, QString());
    FSystem[1].Value = topics.GetTopicDescription(FTopicId);
    FSystem[2].Value = topics.GetTopicHelpId(FTopicId);
    // A negative help context, as for an unknown topic, shows as 0.
    FSystem[3].Value = QString::number(std::max(0, topics.GetTopicHelpContext(FTopicId)));
  } else {
    for (TRow& row : FSystem) row.Value.clear();
    FSystem[3].Value = QStringLiteral("0");
  }
  // A single signal covers both columns of all the system rows, from row 0 to row 3.
  Q_EMIT dataChanged(index(0, 0, index(0, 0)), index(int(FSystem.size()) - 1, 1, index(0, 0)));

  const QModelIndex custom = index(1, 0);
  // The begin and end calls must enclose the change so that views and persistent indexes follow
  // it. An empty list is skipped because its range would be 0 to -1, which Qt does not accept.
  if (!FCustom.empty()) {
    beginRemoveRows(custom, 0, int(FCustom.size()) - 1);
    FCustom.clear();
    endRemoveRows();
  }
  // Comes after the removal, so a panel without a topic ends with an empty custom category.
  if (!hasTopic) return;
  const data::TVlxTopicsPropertyInfoArray properties = FSession.VlxTopicsProperties->GetTopicCustomPropertiesList(FTopicId);
  if (properties.empty()) return;
  beginInsertRows(custom, 0, int(properties.size()) - 1);
  // The key becomes the caption, which setData later passes to the store. The name is a new id at
  // each reload, so a custom row's name from before a reload no longer finds it.
  for (const data::TVlxTopicsPropertyInfo& p : properties)
    FCustom.push_back({p.key, QStringLiteral("cst") + rtl::CreateNewId(), CPropertyTagCustom, TVlxPropertyEditor::Text, p.value});
  endInsertRows();
}

// Gives the key of a custom property, from either column, and an empty string for categories,
// system rows and invalid indexes.
QString TVlxTopicPropertiesModel::CustomPropertyAt(const QModelIndex& anIndex) const {
  const TRow* row = RowAt(anIndex);
  return row && row->Editor != TVlxPropertyEditor::None && row->Tag != CPropertyTagCategory && row->Tag != CPropertyTagSystem
             ? row->Caption
             : QString();
}

QStringList TVlxTopicPropertiesModel::Aliases() const {
  if (!HasTopic()) return {};
  return FSession.VlxTopicsMeta->GetItemMetaListValue(FTopicId, CAliasesKey, nullptr);
}

void TVlxTopicPropertiesModel::SetAliases(const QStringList& anAliases) {
  if (!HasTopic()) return;
  FSession.VlxTopicsMeta->SetItemMetaListValue(FTopicId, CAliasesKey, &anAliases);
  // The row keeps the joined text, not the list, because AliasesCaption counts its bars; so the
  // text is read back after the list is stored.
  FSystem[0].Value = FSession.VlxTopicsMeta->GetItemMetaStringValue(FTopicId, CAliasesKey, QString());
  ChangedRow(index(0, 1, index(0, 0)));
}

// Tries each category before its rows and answers with a column 0 index, invalid when the name is
// unknown. Category c holds its rows under id c + 1.
QModelIndex TVlxTopicPropertiesModel::IndexOfName(const QString& aName) const {
  for (int c = 0; c < 2; ++c) {
    if (FCategories[c].Name == aName) return index(c, 0);
    const std::vector<TRow>& rows = *RowsOf(quintptr(c + 1));
    for (int r = 0; r < int(rows.size()); ++r)
      if (rows[r].Name == aName) return index(r, 0, index(c, 0));
  }
  return {};
}

// Null for the category level or an unknown id; callers that pass 1 or 2 may dereference the
// result directly.
std::vector<TVlxTopicPropertiesModel::TRow>* TVlxTopicPropertiesModel::RowsOf(quintptr aCategory) {
  return aCategory == CSystemRows ? &FSystem : aCategory == CCustomRows ? &FCustom : nullptr;
}

const std::vector<TVlxTopicPropertiesModel::TRow>* TVlxTopicPropertiesModel::RowsOf(quintptr aCategory) const {
  return aCategory == CSystemRows ? &FSystem : aCategory == CCustomRows ? &FCustom : nullptr;
}

// Turns an index into its row, or null for one that is invalid, from another model or past the
// end. The bounds test matters for an index kept across a reload: row 3 gives null once only two
// custom rows remain.
const TVlxTopicPropertiesModel::TRow* TVlxTopicPropertiesModel::RowAt(const QModelIndex& anIndex) const {
  if (!anIndex.isValid() || anIndex.model() != this) return nullptr;
  if (anIndex.internalId() == CCategoryLevel) return anIndex.row() < 2 ? &FCategories[anIndex.row()] : nullptr;
  const std::vector<TRow>* rows = RowsOf(anIndex.internalId());
  return rows && anIndex.row() < int(rows->size()) ? &(*rows)[anIndex.row()] : nullptr;
}

QModelIndex TVlxTopicPropertiesModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
  if (aRow < 0 || aColumn < 0 || aColumn > 1) return {};
  if (!aParent.isValid()) return aRow < 2 ? createIndex(aRow, aColumn, CCategoryLevel) : QModelIndex();
  // Only categories have children, so asking below a property row gives an invalid index.
  if (aParent.internalId() != CCategoryLevel || aParent.row() > 1) return {};
  const quintptr category = quintptr(aParent.row() + 1);
  return aRow < int(RowsOf(category)->size()) ? createIndex(aRow, aColumn, category) : QModelIndex();
}

QModelIndex TVlxTopicPropertiesModel::parent(const QModelIndex& anIndex) const {
  if (!anIndex.isValid() || anIndex.internalId() == CCategoryLevel) return {};
  // The parent is always given in column 0, the column under which rowCount reports children.
  return createIndex(int(anIndex.internalId()) - 1, 0, CCategoryLevel);
}

int TVlxTopicPropertiesModel::rowCount(const QModelIndex& aParent) const {
  if (!aParent.isValid()) return 2;
  // By Qt convention only the first column has children; a property row has none in either column.
  if (aParent.column() != 0 || aParent.internalId() != CCategoryLevel || aParent.row() > 1) return 0;
  return int(RowsOf(quintptr(aParent.row() + 1))->size());
}

int TVlxTopicPropertiesModel::columnCount(const QModelIndex&) const { return 2; }

QVariant TVlxTopicPropertiesModel::data(const QModelIndex& anIndex, int aRole) const {
  const TRow* row = RowAt(anIndex);
  if (!row) return {};
  switch (aRole) {
    case Qt::DisplayRole:
      if (anIndex.column() == 0) return row->Caption;
      // Display and edit differ for the aliases: "a|b" shows as "2 alias(es)", while the edit role
      // returns "a|b" itself.
      if (row->Name == CNameAliases) return AliasesCaption(row->Value);
      if (row->Editor == TVlxPropertyEditor::Spin) return row->Value.toInt();
      return row->Value;
    case Qt::EditRole:
      if (anIndex.column() == 0) return row->Caption;
      // Returned as an int and not as text, so that an editor chosen by value type gets a number.
      if (row->Editor == TVlxPropertyEditor::Spin) return row->Value.toInt();
      return row->Value;
    case NameRole:
      return row->Name;
    case TagRole:
      return row->Tag;
    case EditorRole:
      return int(row->Editor);
    default:
      return {};
  }
}

// Writes one value to the store its row belongs to, then shows what the store kept, which need not
// equal the text entered. Only the value column of a property row is accepted, and only with a
// topic.
bool TVlxTopicPropertiesModel::setData(const QModelIndex& anIndex, const QVariant& aValue, int aRole) {
  if (aRole != Qt::EditRole || anIndex.column() != 1 || !HasTopic()) return false;
  const TRow* found = RowAt(anIndex);
  if (!found || found->Editor == TVlxPropertyEditor::None || anIndex.internalId() == CCategoryLevel) return false;
  // A copy: the change events of a store may reload the rows (the window does on a property change).
  const TRow row = *found;
  // Copied for the same reason as the row: a reload during the write can replace FTopicId, and the
  // read back must still address the topic that was written.
  const QString topic = FTopicId;
  const QString text = aValue.toString();
  data::TVlxTopics& topics = *FSession.VlxTopics;
  QString stored;
  // Custom rows are addressed in the store by their caption, the property's key; system rows are
  // told apart by name below.
  if (row.Tag != CPropertyTagSystem) {
    FSession.VlxTopicsProperties->SetTopicCustomPropertyValue(topic, row.Caption, text);
    stored = FSession.VlxTopicsProperties->GetTopicCustomPropertyValue(topic, row.Caption);
  } else if (row.Name == CNameDescription) {
    topics.SetTopicDescription(topic, text);
    stored = topics.GetTopicDescription(topic);
  } else if (row.Name == CNameHelpId) {
    topics.SetTopicHelpId(topic, text);
    stored = topics.GetTopicHelpId(topic);
  } else if (row.Name == CNameHelpContext) {
    bool ok = false;
    // Text that is not an integer, or does not fit an int, is stored as 0.
    const int value = text.trimmed().toInt(&ok);
    topics.SetTopicHelpContext(topic, ok ? value : 0);
    stored = QString::number(std::max(0, topics.GetTopicHelpContext(topic)));
  } else if (row.Name == CNameAliases) {
    FSession.VlxTopicsMeta->SetItemMetaStringValue(topic, CAliasesKey, text);
    stored = FSession.VlxTopicsMeta->GetItemMetaStringValue(topic, CAliasesKey, QString());
  } else {
    return false;
  }
  // The row as it is now, by its name; gone when the topic changed meanwhile.
  const QModelIndex now = FTopicId == topic ? IndexOfName(row.Name) : QModelIndex();
  // If a reload replaced the custom rows during the write, the old name finds nothing and the new
  // rows keep the values that the reload read.
  std::vector<TRow>* rows = now.isValid() ? RowsOf(now.internalId()) : nullptr;
  if (rows) {
    (*rows)[now.row()].Value = stored;
    ChangedRow(now.siblingAtColumn(1));
  }
  // True even when the row was not found again, because the value has been handed to the store.
  return true;
}

// Widens the signal to both columns, whichever column the index is in.
void TVlxTopicPropertiesModel::ChangedRow(const QModelIndex& anIndex) {
  Q_EMIT dataChanged(anIndex.siblingAtColumn(0), anIndex.siblingAtColumn(1));
}

Qt::ItemFlags TVlxTopicPropertiesModel::flags(const QModelIndex& anIndex) const {
  const TRow* row = RowAt(anIndex);
  if (!row) return Qt::NoItemFlags;
  // Categories, with no editor, and the whole name column stay selectable but not editable.
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The aliases box is read-only: its button opens the list editor.
  if (anIndex.column() == 1 && (row->Editor == TVlxPropertyEditor::Text || row->Editor == TVlxPropertyEditor::Spin))
    f |= Qt::ItemIsEditable;
  return f;
}

QVariant TVlxTopicPropertiesModel::headerData(int aSection, Qt::Orientation anOrientation, int aRole) const {
  if (anOrientation != Qt::Horizontal || aRole != Qt::DisplayRole) return {};
  return aSection == 0 ? QStringLiteral("Property") : aSection == 1 ? QStringLiteral("Value") : QVariant();
}

}  // namespace vlx::app
