/*
 * Builds in-memory tables from the project schema, lets tests make writes fail on demand and reads
 * rows back as text. Constructing the fixture registers the test container and the refusing rules
 * once per process; SetUp then resets the title list and the refusal switch, which all tests
 * share. Rows are added and read through the source table, while business objects work on its
 * clone.
 */
#include "tests/data/func/fixture.h"

#include "platform/dataset/errors.h"
#include "platform/dataset/rules.h"
#include "shared/schema/datasets.h"
#include "tests/support/run/run_services.h"

namespace vlx::data::test {

using dataset::TMemDataTable;
using dataset::TValue;

QStringList& LoggedTitles() { return vlx::test::TRecordingDebugLogging::ExceptionTitles; }

bool RefuseChanges = false;

namespace {

class TRefusingRules : public dataset::TDataTableRules {
 public:
  using TDataTableRules::TDataTableRules;
  void BeforePost(TMemDataTable&) override {
    if (RefuseChanges) throw dataset::EDatabaseError(QStringLiteral("refused post"));
  }
  void BeforeDelete(TMemDataTable&) override {
    if (RefuseChanges) throw dataset::EDatabaseError(QStringLiteral("refused delete"));
  }
};

void RegisterOnce() {
  // Each test constructs a new fixture, so this flag keeps the registration from running again.
  static bool done = false;
  if (done) return;
  done = true;
  vlx::test::BuildTestContainerOnce();
  dataset::RegisterDataTableRulesClass<TRefusingRules>(RefusingRulesId);
}

}  // namespace

TTestTable::TTestTable(const QString& aName)
    : Source(std::make_unique<TMemDataTable>(schema::DatasetSchema(aName), QStringLiteral("tbl_") + aName)),
      Clone(std::make_unique<TMemDataTable>(QStringLiteral("tbl_") + aName + QStringLiteral("_clone"))) {
  Source->Open();
  // Follows Open, so the clone attaches to a table that is already open.
  Clone->CloneCursor(*Source);
}

void TTestTable::Add(std::initializer_list<std::pair<const char*, QString>> aFields) {
  Source->Append();
  for (const auto& [name, value] : aFields) Source->FieldByName(QString::fromUtf8(name)).SetAsString(value);
  Source->Post();
}

QStringList TTestTable::Rows(const QStringList& aFields) const {
  QStringList rows;
  const dataset::TTableData data = Source->SaveData();
  for (qsizetype r = 0; r < data.RowCount(); ++r) {
    QStringList cells;
    for (const QString& f : aFields) {
      const TValue& v = data.Cell(r, Source->FieldIndex(f));
      // Null is spelled out to tell it from empty text, which gives just "value=".
      cells << f + u'=' + (v.IsNull() ? QStringLiteral("<null>") : v.Text());
    }
    rows << cells.join(u';');
  }
  return rows;
}

TFuncTest::TFuncTest() { RegisterOnce(); }

void TFuncTest::SetUp() {
  LoggedTitles().clear();
  RefuseChanges = false;
}

}  // namespace vlx::data::test
