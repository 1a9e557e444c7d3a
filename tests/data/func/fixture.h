// Tables of the project schema with their API clones, a recording debug log and a refusing
// rules class, for the business-object tests.
#pragma once

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/dataset/memtable.h"

namespace vlx::data::test {

// The titles that the business objects logged exceptions under, since the last Clear.
QStringList& LoggedTitles();

// While true, posts and deletes on a table with rules id RefusingRulesId raise EDatabaseError.
extern bool RefuseChanges;
inline const QString RefusingRulesId = QStringLiteral("Test.Refusing");

// One client table and its clone; the clone is what a business object works on.
struct TTestTable {
  explicit TTestTable(const QString& aName);
  std::unique_ptr<dataset::TMemDataTable> Source;
  std::unique_ptr<dataset::TMemDataTable> Clone;
  // Appends and posts one row through the source table.
  void Add(std::initializer_list<std::pair<const char*, QString>> aFields);
  // Every row as "field=value" joined by ";" for the given fields, in natural order.
  QStringList Rows(const QStringList& aFields) const;
};

// Registers the recording log in the process container once (before the fixture's business
// objects resolve it) and clears the titles.
class TFuncTest : public ::testing::Test {
 protected:
  TFuncTest();
  void SetUp() override;
};

}  // namespace vlx::data::test
