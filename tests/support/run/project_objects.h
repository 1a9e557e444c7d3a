// The business objects of an opened project without a data connection: every object over the API
// clone of an in-memory table of the project schema (the tables start empty), installed in a
// session as the start-up loader installs them, with the session's project scope held. The
// destructor frees them (the session's references are null again). The session must hold no
// objects before. Builds the test container first. Main thread only.
#pragma once

#include <QString>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

#include "data/session/data_session.h"
#include "platform/dataset/memtable.h"

namespace vlx::test {

class TTestProjectObjects {
 public:
  // The run's data session unless another is given.
  TTestProjectObjects();
  explicit TTestProjectObjects(data::TVlxDataSession& aSession);
  ~TTestProjectObjects();
  TTestProjectObjects(const TTestProjectObjects&) = delete;
  TTestProjectObjects& operator=(const TTestProjectObjects&) = delete;

  data::TVlxDataSession& Session() const { return FSession; }
  data::TVlxProjectScope& Scope() const { return FSession.ProjectScope(); }
  // The client table of a dataset ("topics"), which its objects' clone follows.
  dataset::TMemDataTable& Table(const QString& aDataset) const;
  // Appends and posts one row of field texts to a dataset's table.
  void Add(const QString& aDataset, std::initializer_list<std::pair<const char*, QString>> aFields);

 private:
  struct TTable {
    std::unique_ptr<dataset::TMemDataTable> Source;
    std::unique_ptr<dataset::TMemDataTable> Clone;
  };
  dataset::TMemDataTable* Clone(const char* aDataset);

  data::TVlxDataSession& FSession;
  std::map<QString, TTable> FTables;
};

}  // namespace vlx::test
