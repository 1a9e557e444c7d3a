// A small table layout and helpers shared by the dataset tests.
#pragma once

#include <QStringList>
#include <memory>

#include "platform/dataset/memtable.h"

namespace vlx::dataset::test {

enum : int { fId, fParent, fOrder, fCaption, fKind, fStamp, fData };

inline TTableSchemaPtr ItemsSchema() {
  static const TTableSchemaPtr schema = std::make_shared<const TTableSchema>(
      QStringLiteral("items"),
      std::vector<TFieldDef>{{QStringLiteral("id"), datWideString, 32, true, true, {}, {}},
                             {QStringLiteral("parent"), datWideString, 32, false, false, {}, {}},
                             {QStringLiteral("order"), datInteger, 0, false, false, {}, {}},
                             {QStringLiteral("caption"), datWideString, 20, false, false, {}, {}},
                             {QStringLiteral("kind"), datShortInt, 0, false, false, QStringLiteral("-1"), {}},
                             {QStringLiteral("stamp"), datDateTime, 0, false, false, {}, {}},
                             {QStringLiteral("data"), datBlob, 0, false, false, {}, {}}});
  return schema;
}

// Appends and posts one row.
inline void AddItem(TMemDataTable& t, const QString& id, const TValue& parent, const TValue& order,
                    const TValue& caption = TValue()) {
  t.Append();
  t.SetValue(fId, id);
  t.SetValue(fParent, parent);
  t.SetValue(fOrder, order);
  t.SetValue(fCaption, caption);
  t.Post();
}

// The ids of the table's view from the first row, leaving the cursor on the last.
inline QStringList Walk(TMemDataTable& t) {
  QStringList ids;
  for (t.First(); !t.Eof(); t.Next()) ids << t.AsString(fId);
  return ids;
}

// A table of rows A..E: parents P/Q, orders 3, null, 1, 2, 0 and captions.
inline std::unique_ptr<TMemDataTable> FiveItems(const QString& aName = QStringLiteral("tbl_items")) {
  auto t = std::make_unique<TMemDataTable>(ItemsSchema(), aName);
  t->Open();
  AddItem(*t, QStringLiteral("A"), QStringLiteral("P"), 3, QStringLiteral("banana"));
  AddItem(*t, QStringLiteral("B"), QStringLiteral("P"), TValue(), QStringLiteral("Apple"));
  AddItem(*t, QStringLiteral("C"), QStringLiteral("Q"), 1, QStringLiteral("cherry"));
  AddItem(*t, QStringLiteral("D"), QStringLiteral("P"), 2, TValue());
  AddItem(*t, QStringLiteral("E"), QStringLiteral("Q"), 0, QStringLiteral("apple"));
  return t;
}

}  // namespace vlx::dataset::test
