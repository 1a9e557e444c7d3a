/*
 * Exercises the in-memory table through its public calls: cursor moves, the browse, edit and
 * insert states, loading and saving of rows, and layout checks. Many tests start from the five
 * fixture rows A to E, which were appended and posted, so the table begins open, in browse state
 * and with changes pending. A test then moves the cursor, opens a row with Edit, Insert or Append,
 * sets values, ends with Post or Cancel, and reads the outcome back through the cursor. Refused
 * calls are checked for the error they raise and, in several places, for leaving the table as it
 * was.
 */
#include "platform/dataset/memtable.h"

#include <gtest/gtest.h>

#include "platform/dataset/errors.h"
#include "tests/platform/dataset/fixture.h"

using namespace vlx::dataset;
using namespace vlx::dataset::test;

TEST(MemTableCursor, WalksForwardAndBackWithBofAndEof) {
  auto t = FiveItems();
  EXPECT_EQ(t->RecordCount(), 5);
  t->First();
  EXPECT_TRUE(t->Bof());
  EXPECT_FALSE(t->Eof());
  EXPECT_EQ(t->RecNo(), 1);
  EXPECT_EQ(Walk(*t), (QStringList{"A", "B", "C", "D", "E"}));
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->AsString(fId), "E");  // Next at the last row stays on it
  t->Last();
  EXPECT_TRUE(t->Eof());
  EXPECT_FALSE(t->Bof());
  QStringList back;
  // Reaching A does not set Bof; only a further Prior on the first row does. That is why A is
  // still collected before the loop stops.
  for (; !t->Bof(); t->Prior()) back << t->AsString(fId);
  EXPECT_EQ(back, (QStringList{"E", "D", "C", "B", "A"}));
  EXPECT_EQ(t->RecNo(), 1);
}

TEST(MemTableCursor, RecNoClampsAndEmptyTableReportsBothEnds) {
  auto t = FiveItems();
  // Record numbers count from 1, so 3 is C. Out of range numbers go to the nearest end instead of
  // raising: 99 gives 5 and -4 gives 1.
  t->SetRecNo(3);
  EXPECT_EQ(t->AsString(fId), "C");
  t->SetRecNo(99);
  EXPECT_EQ(t->RecNo(), 5);
  t->SetRecNo(-4);
  EXPECT_EQ(t->RecNo(), 1);

  // A new table is inactive: state, Eof and RecordCount can be read, but moving the cursor needs
  // Open first.
  TMemDataTable empty(ItemsSchema());
  EXPECT_EQ(empty.State(), dsInactive);
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.RecordCount(), 0);
  EXPECT_THROW(empty.First(), EDatabaseError);  // closed
  empty.Open();
  empty.First();
  EXPECT_TRUE(empty.Bof());
  EXPECT_TRUE(empty.Eof());
  // With rows the numbers start at 1, so 0 means there is no current row. Reading a field then
  // gives null, while Edit and Delete raise.
  EXPECT_EQ(empty.RecNo(), 0);
  EXPECT_TRUE(empty.IsNull(fId));
  EXPECT_THROW(empty.Edit(), EDatabaseError);
  EXPECT_THROW(empty.Delete(), EDatabaseError);
}

TEST(MemTableEdit, StatesAndTheirRefusals) {
  auto t = FiveItems();
  EXPECT_EQ(t->State(), dsBrowse);
  t->First();
  // A try block instead of EXPECT_THROW, because the text is compared too. It starts with the
  // table name the fixture passed in.
  try {
    t->SetValue(fCaption, QStringLiteral("x"));
    FAIL() << "set outside edit";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "tbl_items: Dataset not in edit or insert mode");
  }
  t->Edit();
  EXPECT_EQ(t->State(), dsEdit);
  t->SetValue(fCaption, QStringLiteral("changed"));
  EXPECT_EQ(t->AsString(fCaption), "changed");
  // During an edit Value reads the new value and OldValue the one before Edit, so both are
  // available until Post or Cancel.
  EXPECT_EQ(t->OldValue(fCaption), TValue("banana"));
  t->Cancel();
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->AsString(fCaption), "banana");

  t->Edit();
  EXPECT_THROW(t->SetValue(fCaption, QString(21, QChar(u'x'))), EDatabaseError);  // 20 fit
  EXPECT_THROW(t->SetValue(fKind, 200), EDatabaseError);                          // small integer
  // SetValue does not convert between kinds, so even a text of digits is refused for an integer
  // field. Conversion is left to the SetAs methods of a field.
  EXPECT_THROW(t->SetValue(fOrder, QStringLiteral("12")), EDatabaseError);        // wrong kind
  EXPECT_EQ(t->AsString(fCaption), "banana");                                     // nothing half-set
  // Clearing a required field is accepted while editing; the check for a value comes only at Post.
  t->SetNull(fId);
  try {
    t->Post();
    FAIL() << "required field";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "tbl_items: Field 'id' must have a value");
  }
  EXPECT_EQ(t->State(), dsEdit);  // a refused post keeps the edit
  t->Cancel();
  EXPECT_EQ(t->AsString(fId), "A");
}

TEST(MemTableEdit, InsertAppendDefaultsAndPositions) {
  auto t = FiveItems();
  t->SetRecNo(2);
  // Insert puts the new row in front of the current one: with the cursor on B at 2, N becomes row
  // 2 and B moves to 3.
  t->Insert();
  EXPECT_EQ(t->State(), dsInsert);
  EXPECT_EQ(t->Value(fKind), TValue(-1));  // the field's default
  // A row being inserted has no earlier values, so the old value is null even where a default has
  // filled the new one.
  EXPECT_TRUE(t->OldValue(fKind).IsNull());
  t->SetValue(fId, QStringLiteral("N"));
  t->Post();
  EXPECT_EQ(t->AsString(fId), "N");
  EXPECT_EQ(t->RecNo(), 2);
  EXPECT_EQ(Walk(*t), (QStringList{"A", "N", "B", "C", "D", "E"}));

  t->First();
  t->Append();
  // The id must be set before moving on, since the implied post would refuse a row without it.
  t->SetValue(fId, QStringLiteral("Z"));
  t->Next();  // moving posts the row first
  EXPECT_EQ(t->State(), dsBrowse);
  // Five fixture rows plus N and Z. Append was called from the first row, yet Z is found at the
  // end.
  EXPECT_EQ(t->RecordCount(), 7);
  t->Last();
  EXPECT_EQ(t->AsString(fId), "Z");

  t->Append();
  t->Delete();  // deleting a row being inserted cancels it
  EXPECT_EQ(t->RecordCount(), 7);
}

TEST(MemTableEdit, DeleteMakesTheNextRowCurrentAndEmptiesInALoop) {
  auto t = FiveItems();
  t->SetRecNo(2);
  // Removing B leaves A, C, D, E with the cursor still at position 2, now C.
  t->Delete();
  EXPECT_EQ(t->AsString(fId), "C");
  EXPECT_FALSE(t->Eof());
  t->Last();
  t->Delete();  // the last row: the new last row, with Eof set
  EXPECT_EQ(t->AsString(fId), "D");
  EXPECT_TRUE(t->Eof());

  // The usual loops end: delete all but one, then all.
  t->First();
  // Starts with A, C, D. Deleting A makes C current, Next moves to D, and deleting D falls back to
  // C with Eof set, which ends the loop without visiting C again.
  while (!t->Eof()) {
    if (t->AsString(fId) == "C") t->Next();
    else t->Delete();
  }
  EXPECT_EQ(Walk(*t), QStringList{"C"});
  t->First();
  while (!t->Eof()) t->Delete();
  EXPECT_EQ(t->RecordCount(), 0);
}

TEST(MemTableEdit, FieldAccessByNameAndConversions) {
  auto t = FiveItems();
  t->First();
  EXPECT_EQ(t->FieldByName("CAPTION").AsString(), "banana");
  EXPECT_EQ(t->FieldByName("order").AsInteger(), 3);
  EXPECT_THROW(t->FieldByName("nope"), EDatabaseError);
  t->Edit();
  // A leading $ marks a hexadecimal number, so "$10" is stored as 16 and reads back as decimal
  // text.
  t->FieldByName("order").SetAsString(QStringLiteral("$10"));
  t->FieldByName("stamp").SetAsDateTime(45000.5);
  t->FieldByName("data").SetAsBytes(QByteArray("\x01\x02", 2));
  t->Post();
  EXPECT_EQ(t->AsInteger(fOrder), 16);
  EXPECT_EQ(t->AsString(fOrder), "16");
  EXPECT_DOUBLE_EQ(t->AsDateTime(fStamp), 45000.5);
  EXPECT_EQ(t->AsBytes(fData), QByteArray("\x01\x02", 2));
  EXPECT_THROW(t->AsInteger(fCaption), vlx::rtl::EConvertError);  // "banana"
  EXPECT_EQ(t->AsString(fParent), "P");
  EXPECT_EQ(t->AsInteger(fKind), -1);
}

// A row's values at once are the ones Value gives field by field: the stored row while browsing
// (also through a filter), the edit buffer while editing; none on an empty view.
TEST(MemTableEdit, RowValuesAreTheCurrentRowsValues) {
  auto t = FiveItems();
  // ASSERT_NE returns from this lambda only, not from the test, and keeps the loop below from
  // indexing a null pointer.
  auto same = [&] {
    const TValue* row = t->RowValues();
    ASSERT_NE(row, nullptr);
    for (int f = 0; f < t->FieldCount(); ++f) EXPECT_EQ(row[f], t->Value(f)) << f;
  };
  for (t->First(); !t->Eof(); t->Next()) same();
  t->SetFilter(TFilter::Equal(QStringLiteral("parent"), TValue(QStringLiteral("Q"))));
  t->SetFiltered(true);
  t->First();
  // The filter on Q leaves C and E, so C is the first row.
  EXPECT_EQ(t->RowValues()[fId], TValue(QStringLiteral("C")));
  t->Edit();
  t->SetValue(fCaption, TValue(QStringLiteral("changed")));
  same();
  EXPECT_EQ(t->RowValues()[fCaption], TValue(QStringLiteral("changed")));
  t->Cancel();
  // Filtering is still switched on, so the new condition applies at once. No parent is "none",
  // which leaves the view empty.
  t->SetFilter(TFilter::Equal(QStringLiteral("parent"), TValue(QStringLiteral("none"))));
  EXPECT_EQ(t->RowValues(), nullptr);
}

TEST(MemTableLife, CloseDropsRowsAndChangesAndLoadDataReplacesThem) {
  auto t = FiveItems();
  EXPECT_TRUE(t->HasChanges());
  t->Close();
  EXPECT_FALSE(t->Active());
  EXPECT_FALSE(t->HasChanges());
  t->Open();
  EXPECT_EQ(t->RecordCount(), 0);

  // Data in another field order and without some fields: matched by name, the rest null.
  auto partial = std::make_shared<const TTableSchema>(
      QStringLiteral("items"), std::vector<TFieldDef>{{QStringLiteral("caption"), datWideMemo, 0, false, false, {}, {}},
                                                      {QStringLiteral("id"), datWideString, 32, true, true, {}, {}}});
  TTableData data(partial);
  // Cells follow the order of the data's own layout, caption before id. The caption has 28
  // characters, more than SetValue would take for this field.
  data.AddRow({QStringLiteral("a caption longer than twenty"), QStringLiteral("X")});
  data.AddRow({TValue(), QStringLiteral("Y")});
  t->LoadData(data);
  // Loaded rows count as stored data, not as changes, unlike rows that were appended and posted.
  EXPECT_FALSE(t->HasChanges());
  EXPECT_EQ(Walk(*t), (QStringList{"X", "Y"}));
  t->First();
  EXPECT_EQ(t->AsString(fCaption), "a caption longer than twenty");  // stored texts arrive whole
  EXPECT_TRUE(t->IsNull(fOrder));

  auto foreign = std::make_shared<const TTableSchema>(
      QStringLiteral("other"),
      std::vector<TFieldDef>{{QStringLiteral("unknown"), datInteger, 0, false, false, {}, {}}});
  EXPECT_THROW(t->LoadData(TTableData(foreign)), EDatabaseError);
  // Here the field name is known but text does not fit an integer field. The memo caption above
  // was accepted for a string field, so types need not be identical.
  auto wrongType = std::make_shared<const TTableSchema>(
      QStringLiteral("items"),
      std::vector<TFieldDef>{{QStringLiteral("order"), datWideString, 5, false, false, {}, {}}});
  EXPECT_THROW(t->LoadData(TTableData(wrongType)), EDatabaseError);
  EXPECT_EQ(t->RecordCount(), 2);  // a refused load changes nothing

  const TTableData saved = t->SaveData();
  // Saved data has the table's own layout, so fixture field numbers apply again. Its rows count
  // from 0, so cell row 1 is Y.
  EXPECT_EQ(saved.RowCount(), 2);
  EXPECT_EQ(saved.Cell(1, fId), TValue("Y"));

  // Data of the table's own layout, taken over as it is.
  TTableData own = t->SaveData();
  // Closing first empties the table, so the rows walked below can only come from the loaded data.
  t->Close();
  t->Open();
  t->LoadData(std::move(own));
  EXPECT_EQ(Walk(*t), (QStringList{"X", "Y"}));
  t->Last();
  EXPECT_EQ(t->AsString(fId), "Y");
  EXPECT_TRUE(t->IsNull(fCaption));
}

TEST(MemTableLife, RefreshKeepsTheRowAndRefusesPendingChanges) {
  auto t = FiveItems();
  TTableData data = t->SaveData();
  EXPECT_THROW(t->RefreshData(data), EDatabaseError);  // the five appends are pending
  // LoadData, unlike RefreshData, is allowed with changes pending and discards them, which lets
  // the refresh below succeed.
  t->LoadData(data);
  t->SetRecNo(4);
  t->RefreshData(data);
  EXPECT_EQ(t->AsString(fId), "D");
}

TEST(MemTableSchema, RefusesBadLayouts) {
  auto make = [](std::vector<TFieldDef> f) { return TTableSchema(QStringLiteral("t"), std::move(f)); };
  // Field names that differ only in case count as duplicates, in line with the lookup of "B"
  // below.
  EXPECT_THROW(make({{"a", datInteger, 0, false, false, {}, {}}, {"A", datInteger, 0, false, false, {}, {}}}),
               EDatabaseError);
  EXPECT_THROW(make({{"", datInteger, 0, false, false, {}, {}}}), EDatabaseError);
  EXPECT_THROW(make({{"a", datInteger, 0, false, false, "x", {}}}), EDatabaseError);
  // A default is checked against the field's type when the layout is built: "x" is no number and
  // 300 is too large for a small integer.
  EXPECT_THROW(make({{"a", datShortInt, 0, false, false, "300", {}}}), EDatabaseError);
  const TTableSchema ok =
      make({{"a", datInteger, 0, false, false, "1033", {}}, {"b", datWideString, 5, true, true, {}, {}}});
  EXPECT_EQ(ok.DefaultValue(0), TValue(1033));
  // The key is given as field positions, not names; b is at position 1.
  EXPECT_EQ(ok.PrimaryKey(), std::vector<int>{1});
  EXPECT_EQ(ok.FieldIndex("B"), 1);
}

TEST(MemTableEdit, BooleanFields) {
  auto schema = std::make_shared<const TTableSchema>(
      QStringLiteral("flags"),
      std::vector<TFieldDef>{{QStringLiteral("id"), datInteger, 0, true, true, {}, {}},
                             {QStringLiteral("on"), datBoolean, 0, false, false, QStringLiteral("True"), {}}});
  TMemDataTable t(schema);
  t.Open();
  t.Append();
  t.SetValue(0, 1);
  EXPECT_TRUE(t.AsBoolean(1));  // the default
  EXPECT_EQ(t.AsString(1), "True");
  t.FieldByName("on").SetAsBoolean(false);
  // A boolean is kept as the integer 0 or 1, so 2 is refused. The stored form shows in Value and
  // in the filter below.
  EXPECT_THROW(t.SetValue(1, 2), EDatabaseError);
  t.Post();
  EXPECT_EQ(t.Value(1), TValue(0));
  EXPECT_EQ(t.AsString(1), "False");
  t.SetFilter(TFilter::Equal("on", 0));
  t.SetFiltered(true);
  EXPECT_EQ(t.RecordCount(), 1);
}
