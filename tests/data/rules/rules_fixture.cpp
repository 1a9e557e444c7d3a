/*
 * Sets up client tables that run with business rules and records what those rules cause.
 * TRulesTable opens a table over a dataset schema and attaches a second cursor to it. RulesTest
 * subscribes to the events hub and registers a form, so event texts gather in FFired and message
 * numbers in FForm.Messages. Posted messages have to be pumped before they are read, which
 * TakeMessages does on each call.
 */
#include "rules_fixture.h"

#include "data/rules/client_rules.h"
#include "platform/di/container.h"
#include "shared/schema/datasets.h"
#include "shared/schema/table_rules.h"
#include "tests/support/run/run_services.h"

namespace vlx::data::test {

using dataset::TMemDataTable;
using dataset::TValue;

TRulesTable::TRulesTable(const char* aDataset, const char* aRulesName) {
  // Both registrations come before the rules id is set, so the id names rules that are already
  // known when the table opens.
  schema::RegisterTypedTableRules();
  RegisterClientRules();
  const QString name = QLatin1String(aDataset);
  Table = std::make_unique<TMemDataTable>(schema::DatasetSchema(name), QStringLiteral("tbl_") + name);
  Table->SetBusinessRulesID(QStringLiteral("ClientRules.") + QLatin1String(aRulesName));
  Table->Open();
  Clone = std::make_unique<TMemDataTable>(QStringLiteral("tbl_") + name + QStringLiteral("_clone"));
  Clone->CloneCursor(*Table);
}

void TRulesTable::Add(std::initializer_list<std::pair<const char*, TValue>> aFields, TMemDataTable* aTable) {
  TMemDataTable& t = aTable ? *aTable : *Table;
  t.Append();
  for (const auto& [field, value] : aFields) t.SetValue(t.FieldIndex(QLatin1String(field)), value);
  t.Post();
}

void TRulesTable::Find(const QString& aKey) {
  ASSERT_TRUE(Table->Locate(Table->Schema().Field(0).Name, {TValue(aKey)})) << aKey.toStdString();
}

QString TRulesTable::Text(const char* aField) const {
  const TValue& v = Table->Value(Table->FieldIndex(QLatin1String(aField)));
  return v.IsNull() ? QStringLiteral("<null>") : Table->AsString(Table->FieldIndex(QLatin1String(aField)));
}

void BuildContainerOnce() { vlx::test::BuildTestContainerOnce(); }

void RulesTest::SetUp() {
  BuildContainerOnce();
  FEvents = di::ServiceLocator<services::IVlxCliServiceEvents>();
  // Builds a handler for one event name; ids A and B under "Deletion" are recorded as
  // "Deletion(A,B)".
  auto ids = [this](const char* aName) {
    return [this, aName](const QStringList& aIds) {
      FFired << QStringLiteral("%1(%2)").arg(QLatin1String(aName), aIds.join(u','));
    };
  };
  FSubs.push_back(FEvents->OnLibraryItemCacheDeletionNeeded().Subscribe(ids("Deletion")));
  FSubs.push_back(FEvents->OnLibraryItemCacheInvalidationNeeded().Subscribe(ids("Invalidation")));
  FSubs.push_back(FEvents->OnStatusListChanged().Subscribe([this] { FFired << QStringLiteral("StatusList()"); }));
  FSubs.push_back(FEvents->OnTopicCustomPropertiesChanged().Subscribe(
      [this](const QString& aId) { FFired << QStringLiteral("Properties(%1)").arg(aId); }));
  services::RegisterForm(&FForm);
  services::ProcessPostedMessages();
  // Messages left over from earlier work are pumped into the form and dropped, so the first
  // TakeMessages starts from nothing.
  FForm.Messages.clear();
}

void RulesTest::TearDown() {
  services::ProcessPostedMessages();
  services::RegisterForm(&FForm, true);
  // The handlers capture this, so the subscriptions go before the fixture does.
  FSubs.clear();
}

QList<quint32> RulesTest::TakeMessages() {
  services::ProcessPostedMessages();
  QList<quint32> m = FForm.Messages;
  FForm.Messages.clear();
  return m;
}

}  // namespace vlx::data::test
