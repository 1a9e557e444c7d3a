// The data operations of the project service over the datasets of the project file: the schema
// as XML, fetching rows as binary table data, and applying binary deltas through the server rules.
//
// GetData reads each named dataset from the table of the same name, restricted to the session's
// project (every dataset but "vlxmeta" is filtered on `idproject`); a request may limit the rows
// (MaxRecords, -1 for all) and the fields (DynamicSelectFieldNames; the key fields always come
// along). Values that the table holds in a form the field cannot take (text in a number column,
// a number out of the field's range, text that is no date-time) read as null.
//
// UpdateData applies every change of every delta in one transaction, each change under its own
// savepoint: a change that fails (its rule, its statement, a row to update that is not there, a
// field the dataset lacks) is undone alone and marked failed with the reason; the others are
// committed. Updates write only the fields whose new value differs from the old one and find
// the row by its primary key alone; deletions of rows that are already gone succeed. The delta
// that comes back holds every change with its status and message and the values as the client
// sent them. A failure of the transaction itself raises, and nothing of the batch is stored.
// All values reach SQL as bound parameters; table and field names come from the dataset schema.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "shared/remoting/libvlx5_types.h"

namespace vlx::server {

class TVlxDbConnection;

class TVlxSvrDataService {
 public:
  // Creates the business processors of the tables with server rules (RegisterServerBusinessRules
  // must have run).
  TVlxSvrDataService();
  ~TVlxSvrDataService();
  TVlxSvrDataService(const TVlxSvrDataService&) = delete;
  TVlxSvrDataService& operator=(const TVlxSvrDataService&) = delete;

  // The schema of the named datasets (all when empty) as XML; an unknown name raises
  // dataset::EDatabaseError.
  static QString SchemaXml(const QStringList& aDatasetNames);

  // aRequests holds one entry per name or fewer (the rest take the defaults); more raises, as do
  // an unknown dataset or field name and a request parameter (no dataset has parameters).
  QByteArray GetData(TVlxDbConnection& aConnection, const QStringList& aTableNames,
                     const libvlx5::TableRequestInfoArray& aRequests, const QString& aProjectId);
  // Raises dataset::EDataStreamError for a damaged delta message.
  QByteArray UpdateData(TVlxDbConnection& aConnection, const QByteArray& aDelta);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::server
