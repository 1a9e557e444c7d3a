/*
 * Keeps one registry of table rules factories behind three free functions; creation looks the
 * factory up by id and runs it on the given table.
 */
#include "platform/dataset/rules.h"

#include "platform/dataset/registry_p.h"

namespace vlx::dataset {

namespace {
detail::TRulesRegistry<TDataTableRulesFactory>& TableRulesRegistry() {
  // Built on first use, so registering during static initialization works.
  static detail::TRulesRegistry<TDataTableRulesFactory> registry("table");
  return registry;
}
}  // namespace

void RegisterDataTableRules(const QString& aRulesID, TDataTableRulesFactory aFactory) {
  TableRulesRegistry().Register(aRulesID, std::move(aFactory));
}

bool IsDataTableRulesRegistered(const QString& aRulesID) { return TableRulesRegistry().Contains(aRulesID); }

std::unique_ptr<TDataTableRules> CreateDataTableRules(const QString& aRulesID, TMemDataTable& aTable) {
  return TableRulesRegistry().Find(aRulesID)(aTable);
}

}  // namespace vlx::dataset
