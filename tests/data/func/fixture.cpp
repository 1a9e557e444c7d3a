#include "tests/data/func/fixture.h"

#include "platform/dataset/errors.h"
#include "platform/dataset/rules.h"
#include "platform/di/container.h"
#include "services/debug_logging_service.h"
#include "shared/schema/datasets.h"

namespace vlx::data::test {

using dataset::TMemDataTable;
using dataset::TValue;

QStringList& LoggedTitles() {
  static QStringList titles;
  return titles;
}

bool RefuseChanges = false;

namespace {

class TRecordingDebugLogging : public TVlxService, public shell::IVlxCliServiceDebugLogging {
  VLX_CLASS_NAME(TRecordingDebugLogging)
 public:
  void EnterThread(const QString&) override {}
  void EnterThread(shell::TSiLevel, const QString&) override {}
  void EnterThread(const QString&, const rtl::TVarRecList&) override {}
  void EnterThread(shell::TSiLevel, const QString&, const rtl::TVarRecList&) override {}
  void LeaveThread(const QString&) override {}
  void LeaveThread(shell::TSiLevel, const QString&) override {}
  void LeaveThread(const QString&, const rtl::TVarRecList&) override {}
  void LeaveThread(shell::TSiLevel, const QString&, const rtl::TVarRecList&) override {}
  void LogBoolean(const QString&, bool) override {}
  void LogBoolean(shell::TSiLevel, const QString&, bool) override {}
  void LogDebug(const QString&) override {}
  void LogDebug(const QString&, const rtl::TVarRecList&) override {}
  void LogError(const QString&) override {}
  void LogError(const QString&, const rtl::TVarRecList&) override {}
  void LogException(const QString& aTitle) override { LoggedTitles() << aTitle; }
  void LogException(const QString& aTitle, const rtl::TVarRecList&) override { LoggedTitles() << aTitle; }
  void LogException(const std::exception&, const QString& aTitle) override { LoggedTitles() << aTitle; }
  void LogException(const std::exception&, const QString& aTitle, const rtl::TVarRecList&) override {
    LoggedTitles() << aTitle;
  }
  void LogInteger(const QString&, int) override {}
  void LogInteger(shell::TSiLevel, const QString&, int) override {}
  void LogInteger(const QString&, int, bool) override {}
  void LogInteger(shell::TSiLevel, const QString&, int, bool) override {}
  void LogStringList(const QString&, const QStringList&) override {}
  void LogStringList(shell::TSiLevel, const QString&, const QStringList&) override {}
  void LogWarning(const QString&) override {}
  void LogWarning(const QString&, const rtl::TVarRecList&) override {}
  using IVlxCliServiceDebugLogging::TrackMethod;
  shell::TVlxMethodTracker TrackMethod(const QString&) override { return nullptr; }
  shell::TVlxMethodTracker TrackMethod(shell::TSiLevel, const QString&) override { return nullptr; }
  shell::TVlxMethodTracker TrackMethod(const QString&, const rtl::TVarRecList&) override { return nullptr; }
  shell::TVlxMethodTracker TrackMethod(shell::TSiLevel, const QString&, const rtl::TVarRecList&) override {
    return nullptr;
  }
};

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
  static bool done = false;
  if (done) return;
  done = true;
  di::TContainer& container = di::GlobalContainer();
  container.RegisterType<TRecordingDebugLogging, shell::IVlxCliServiceDebugLogging>(di::TLifetime::Singleton);
  container.Build();
  dataset::RegisterDataTableRulesClass<TRefusingRules>(RefusingRulesId);
}

}  // namespace

TTestTable::TTestTable(const QString& aName)
    : Source(std::make_unique<TMemDataTable>(schema::DatasetSchema(aName), QStringLiteral("tbl_") + aName)),
      Clone(std::make_unique<TMemDataTable>(QStringLiteral("tbl_") + aName + QStringLiteral("_clone"))) {
  Source->Open();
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
