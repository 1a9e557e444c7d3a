// Plain client tables with their client rules, an events hub in the process container that
// records what the rules fire, and a form that records posted window messages.
#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dataset/memtable.h"
#include "services/events.h"
#include "services/messages.h"

namespace vlx::data::test {

// One table of a project dataset ("topics") named "tbl_<name>" with the rules id
// "ClientRules.<aRulesName>", open; Clone shares its rows.
struct TRulesTable {
  TRulesTable(const char* aDataset, const char* aRulesName);
  dataset::TMemDataTable& operator*() { return *Table; }
  dataset::TMemDataTable* operator->() { return Table.get(); }
  // Appends a row through aTable (the table itself when null), sets the fields and posts.
  void Add(std::initializer_list<std::pair<const char*, dataset::TValue>> aFields,
           dataset::TMemDataTable* aTable = nullptr);
  // Locates a row by its first field; fails the test when it is missing.
  void Find(const QString& aKey);
  QString Text(const char* aField) const;
  // Makes the rows the table's loaded state, with no pending changes (no rules run).
  void Settle() { Table->LoadData(Table->SaveData()); }
  std::unique_ptr<dataset::TMemDataTable> Table;
  std::unique_ptr<dataset::TMemDataTable> Clone;
};

class TRecordingForm : public services::IVlxMessageReceiver {
 public:
  void HandleVlxMessage(services::TVlxMessage& aMessage) override { Messages << aMessage.Msg; }
  QList<quint32> Messages;
};

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The messages delivered since the last call.
  QList<quint32> TakeMessages();

  std::shared_ptr<services::IVlxCliServiceEvents> FEvents;
  std::vector<services::TVlxEventSubscription> FSubs;
  // "Name(args)" of every event fired since SetUp.
  QStringList FFired;
  TRecordingForm FForm;
};

// Registers the events hub in the process container once.
void BuildContainerOnce();

}  // namespace vlx::data::test
