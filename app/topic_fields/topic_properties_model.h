// The model of the topic properties panel: two categories ("System Properties", "Custom
// Properties") with their rows; column 0 is the caption, column 1 the value. The system rows are
// the aliases (shown as "%d alias(es)", edited in the list editor), the description, the help id
// and the help context; the custom rows are the topic's custom properties in their stored order.
// Edits (setData on column 1) go through the business objects and the row then shows what was
// stored. Reload fills the rows for a topic (empty: no topic, every value cleared). Without an open
// project the rows are empty and edits do nothing. Main thread only.
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

// How the panel edits a row's value.
enum class TVlxPropertyEditor { None, Text, Spin, Button };

// Row tags: categories, system rows, custom rows.
inline constexpr int CPropertyTagCategory = -99;
inline constexpr int CPropertyTagSystem = -49;
inline constexpr int CPropertyTagCustom = 0;

// The aliases row's text for a stored value: 0 for an empty one, else 1 plus the "|" count.
QString AliasesCaption(const QString& aStoredAliases);

class TVlxTopicPropertiesModel : public QAbstractItemModel {
 public:
  // Item data roles besides display (the caption or shown value) and edit (the stored value).
  enum Role { NameRole = Qt::UserRole + 1, TagRole, EditorRole };

  explicit TVlxTopicPropertiesModel(data::TVlxDataSession& aSession, QObject* aParent = nullptr);

  // Fills the system rows from the topic and replaces the custom rows with its properties.
  void Reload(const QString& aTopicId);
  const QString& Topic() const { return FTopicId; }

  // The current custom property for a focused index: the caption of a custom row, else empty.
  QString CustomPropertyAt(const QModelIndex& anIndex) const;
  // The aliases as a list, for the list editor; storing a list puts its stored text in the row.
  QStringList Aliases() const;
  void SetAliases(const QStringList& anAliases);
  // The index of a row by its name (column 0), invalid when there is none.
  QModelIndex IndexOfName(const QString& aName) const;

  QModelIndex index(int aRow, int aColumn, const QModelIndex& aParent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& anIndex) const override;
  int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
  int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& anIndex, int aRole = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& anIndex, const QVariant& aValue, int aRole = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& anIndex) const override;
  QVariant headerData(int aSection, Qt::Orientation anOrientation, int aRole = Qt::DisplayRole) const override;

 private:
  struct TRow {
    QString Caption, Name;
    int Tag = CPropertyTagCategory;
    TVlxPropertyEditor Editor = TVlxPropertyEditor::None;
    QString Value;
  };
  // The category of a child index (internal id 1 system, 2 custom; 0 for the categories).
  std::vector<TRow>* RowsOf(quintptr aCategory);
  const std::vector<TRow>* RowsOf(quintptr aCategory) const;
  const TRow* RowAt(const QModelIndex& anIndex) const;
  bool HasTopic() const;
  void ChangedRow(const QModelIndex& anIndex);

  data::TVlxDataSession& FSession;
  QString FTopicId;
  TRow FCategories[2];
  std::vector<TRow> FSystem;
  std::vector<TRow> FCustom;
};

}  // namespace vlx::app
