// The rich-text service: unit conversions both ways and the depth-first item walks.
#include <gtest/gtest.h>

#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "services/zediveru.h"
#include "tests/document/model_items/subdocitem.h"

using namespace vlx::model;
using vlx::services::TVlxCliServiceZediVeru;
using vlx::services::TVlxDisplayUnit;

namespace {

// Style must stay declared before Data: members are built in this order and destroyed in reverse,
// so the style exists for as long as the data points to it.
struct TDoc {
  TZVStyle Style;
  TZVRootData Data{&Style};
};

// "before", a 2 x 2 table whose cells hold "r1c1" .. "r2c2" (a nested table in cell r1c2 when
// asked), "after".
void FillTable(TCustomZVData& aData, bool aNested) {
  aData.AddNLW(QStringLiteral("before"), 0, 0, {}, false);
  auto table = std::make_unique<test::TSubDocItem>(&aData, 4);
  const char* names[] = {"r1c1", "r1c2", "r2c1", "r2c2"};
  for (int i = 0; i < 4; ++i) table->Doc(i).AddNLW(QString::fromLatin1(names[i]), 0, 0, {}, false);
  if (aNested) {
    // The inner item is created for the document of cell r1c2 and added behind that cell's text,
    // so a forward walk meets "r1c2" first. This has to happen before the table is moved into
    // aData, which leaves the pointer empty.
    auto inner = std::make_unique<test::TSubDocItem>(&table->Doc(1), 1);
    inner->Doc(0).AddNLW(QStringLiteral("inner"), 0, 0, {}, false);
    table->Doc(1).AddItem(QString(), std::move(inner));
  }
  aData.AddItem(QStringLiteral("table"), std::move(table));
  aData.AddNLW(QStringLiteral("after"), 0, 0, {}, false);
}

// Runs one walk and returns the items in the order visited; aResult receives the service's own
// answer. The callback asks to stop by returning false at the item whose text equals aStopAt. An
// empty aStopAt also matches an item with empty text, so a walk meant to reach the end needs items
// that all have a text.
QStringList Walk(TCustomZVData& aData, bool aForward, const QString& aStopAt, bool& aResult) {
  TVlxCliServiceZediVeru service;
  QStringList seen;
  auto callback = [&](TCustomZVData&, TCustomZVItemInfo& aItem, int aCustom) {
    // The custom value must reach each callback unchanged.
    EXPECT_EQ(aCustom, 42);
    seen << (aItem.IsTextItem() ? aItem.ItemText : QStringLiteral("<table>"));
    return aItem.ItemText != aStopAt;
  };
  aResult = aForward ? service.IterateZVItems_Forward(&aData, callback, 42)
                     : service.IterateZVItems_Backward(&aData, callback, 42);
  return seen;
}

}  // namespace

TEST(RichTextService, WalksTablesBothWays) {
  TDoc doc;
  FillTable(doc.Data, false);
  bool result = false;
  EXPECT_EQ(Walk(doc.Data, true, {}, result),
            (QStringList{"before", "<table>", "r1c1", "r1c2", "r2c1", "r2c2", "after"}));
  EXPECT_TRUE(result);
  // Backward reverses siblings and cells, yet the table itself is still reported before its
  // content.
  EXPECT_EQ(Walk(doc.Data, false, {}, result),
            (QStringList{"after", "<table>", "r2c2", "r2c1", "r1c2", "r1c1", "before"}));
  EXPECT_TRUE(result);

  TDoc nested;
  FillTable(nested.Data, true);
  // A stop two levels down ends the whole walk: r2c1, r2c2 and "after" are not reported, and the
  // result is false.
  EXPECT_EQ(Walk(nested.Data, true, QStringLiteral("inner"), result),
            (QStringList{"before", "<table>", "r1c1", "r1c2", "<table>", "inner"}));
  EXPECT_FALSE(result);

  TDoc empty;
  // The result still holds false from the stopped walk, so this also shows that a walk over
  // nothing reports completion.
  EXPECT_TRUE(Walk(empty.Data, true, {}, result).isEmpty());
  EXPECT_TRUE(result);
  TVlxCliServiceZediVeru service;
  try {
    service.IterateZVItems_Forward(nullptr, {}, 0);
    FAIL();
  } catch (const vlx::rtl::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("INTERNAL ERROR: Invalid ZVData argument passed"));
  }
}

TEST(RichTextService, ConvertsUnitsBothWays) {
  TVlxCliServiceZediVeru service;
  EXPECT_EQ(service.ConvertVlxUnitToZvUnit(TVlxDisplayUnit::vduPixels), TZVUnits::zvuPixels);
  // Going there and back must return the same unit, so no two of these six values may share a
  // counterpart.
  for (int u = 0; u <= 5; ++u) {
    const auto unit = static_cast<TVlxDisplayUnit>(u);
    EXPECT_EQ(service.ConvertZvUnitToVlxUnit(service.ConvertVlxUnitToZvUnit(unit)), unit);
  }
  try {
    // 9 is outside the known units and must raise, not map to some default.
    service.ConvertZvUnitToVlxUnit(static_cast<TZVUnits>(9));
    FAIL();
  } catch (const vlx::rtl::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Internal Error: unknown TZVUnits"));
  }
  EXPECT_EQ(service.ServiceName(), QStringLiteral("ZediVeru"));
}

TEST(RichTextService, WalksTheModelsTablesSkippingMergedCells) {
  TDoc doc;
  auto table = std::make_unique<TZVTableItemInfo>(2, 2, &doc.Data);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      // Emptied first so that each cell holds exactly the one text the expected lists name.
      table->Cells(r, c)->Clear();
      table->Cells(r, c)->AddNLW(QStringLiteral("r%1c%2").arg(r + 1).arg(c + 1), 0, 0, {}, false);
    }
  doc.Data.AddItem(QStringLiteral("t"), std::move(table));
  bool result = false;
  EXPECT_EQ(Walk(doc.Data, true, {}, result), (QStringList{"<table>", "r1c1", "r1c2", "r2c1", "r2c2"}));
  EXPECT_EQ(Walk(doc.Data, false, {}, result), (QStringList{"<table>", "r2c2", "r2c1", "r1c2", "r1c1"}));
  // Joins r1c1 and r1c2. Both texts now come from one cell, so the lists stay as before; visiting
  // the covered cell as well could only add to them.
  static_cast<TZVTableItemInfo*>(doc.Data.GetItem(0))->MergeCells(0, 0, 2, 1, false);
  // The covered cell is not visited: its content moved into the merged cell.
  EXPECT_EQ(Walk(doc.Data, true, {}, result), (QStringList{"<table>", "r1c1", "r1c2", "r2c1", "r2c2"}));
  EXPECT_EQ(Walk(doc.Data, false, {}, result), (QStringList{"<table>", "r2c2", "r2c1", "r1c2", "r1c1"}));
}
