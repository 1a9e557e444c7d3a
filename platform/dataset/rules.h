// Table rules: objects that a table creates from a registered rules id and calls around its
// posts, deletions and refreshes; they also give typed access to the table's current row.
//
// A rules class is registered once per process under an id; TMemDataTable::SetBusinessRulesID
// then creates one instance bound to that table (a clone creates its own, bound to the clone).
// The instance lives as long as the table or until another id is set. Code holding a table asks
// for a typed interface with TypedRules<I>(table), which is null when the table's rules object
// does not implement I.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "platform/dataset/memtable.h"

namespace vlx::dataset {

// The table operations every typed table interface offers, forwarded to the bound table.
class IStronglyTypedDataTable {
 public:
  virtual ~IStronglyTypedDataTable() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Active() const = 0;
  virtual void SetActive(bool aActive) = 0;
  virtual void Append() = 0;
  virtual void Cancel() = 0;
  virtual void Delete() = 0;
  virtual void Edit() = 0;
  virtual void First() = 0;
  virtual void Insert() = 0;
  virtual void Last() = 0;
  virtual void Next() = 0;
  virtual void Post() = 0;
  virtual void Prior() = 0;
  virtual bool Locate(const QString& aKeyFields, const QList<TValue>& aKeyValues, TLocateOptions aOptions) = 0;
  virtual QList<TValue> Lookup(const QString& aKeyFields, const QList<TValue>& aKeyValues, const QString& aResultFields,
                               TLocateOptions aOptions) = 0;
  virtual TMemDataTable& DataTable() const = 0;
  virtual TDataSetState State() const = 0;
  virtual bool IsEmpty() const = 0;
  virtual int RecNo() const = 0;
  virtual void SetRecNo(int aRecNo) = 0;
  virtual bool FieldIsNull(const QString& aFieldName) const = 0;
  virtual bool FieldIsNull(int aFieldIndex) const = 0;
  virtual void ClearField(const QString& aFieldName) = 0;
  virtual void ClearField(int aFieldIndex) = 0;
  virtual bool Bof() const = 0;
  virtual bool Eof() const = 0;
  virtual int RecordCount() const = 0;
};

// Base of every table rules class. The hooks do nothing here; a hook that raises stops the
// post or delete (BeforePost, BeforeDelete) or reaches the caller after it (the After hooks).
class TDataTableRules : public virtual IStronglyTypedDataTable {
 public:
  explicit TDataTableRules(TMemDataTable& aDataTable) : FDataTable(aDataTable) {}
  ~TDataTableRules() override = default;
  TDataTableRules(const TDataTableRules&) = delete;
  TDataTableRules& operator=(const TDataTableRules&) = delete;

  virtual void BeforePost(TMemDataTable& aTable) {}
  virtual void AfterPost(TMemDataTable& aTable) {}
  virtual void BeforeDelete(TMemDataTable& aTable) {}
  virtual void AfterDelete(TMemDataTable& aTable) {}
  virtual void AfterRefresh(TMemDataTable& aTable) {}

  void Open() override { FDataTable.Open(); }
  void Close() override { FDataTable.Close(); }
  bool Active() const override { return FDataTable.Active(); }
  void SetActive(bool aActive) override { FDataTable.SetActive(aActive); }
  void Append() override { FDataTable.Append(); }
  void Cancel() override { FDataTable.Cancel(); }
  void Delete() override { FDataTable.Delete(); }
  void Edit() override { FDataTable.Edit(); }
  void First() override { FDataTable.First(); }
  void Insert() override { FDataTable.Insert(); }
  void Last() override { FDataTable.Last(); }
  void Next() override { FDataTable.Next(); }
  void Post() override { FDataTable.Post(); }
  void Prior() override { FDataTable.Prior(); }
  bool Locate(const QString& aKeyFields, const QList<TValue>& aKeyValues, TLocateOptions aOptions) override {
    return FDataTable.Locate(aKeyFields, aKeyValues, aOptions);
  }
  QList<TValue> Lookup(const QString& aKeyFields, const QList<TValue>& aKeyValues, const QString& aResultFields,
                       TLocateOptions aOptions) override {
    return FDataTable.Lookup(aKeyFields, aKeyValues, aResultFields, aOptions);
  }
  TMemDataTable& DataTable() const override { return FDataTable; }
  TDataSetState State() const override { return FDataTable.State(); }
  bool IsEmpty() const override { return FDataTable.IsEmpty(); }
  int RecNo() const override { return FDataTable.RecNo(); }
  void SetRecNo(int aRecNo) override { FDataTable.SetRecNo(aRecNo); }
  bool FieldIsNull(const QString& aFieldName) const override { return FDataTable.FieldByName(aFieldName).IsNull(); }
  bool FieldIsNull(int aFieldIndex) const override { return FDataTable.Fields(aFieldIndex).IsNull(); }
  void ClearField(const QString& aFieldName) override { FDataTable.FieldByName(aFieldName).Clear(); }
  void ClearField(int aFieldIndex) override { FDataTable.Fields(aFieldIndex).Clear(); }
  bool Bof() const override { return FDataTable.Bof(); }
  bool Eof() const override { return FDataTable.Eof(); }
  int RecordCount() const override { return FDataTable.RecordCount(); }

 private:
  TMemDataTable& FDataTable;
};

using TDataTableRulesFactory = std::function<std::unique_ptr<TDataTableRules>(TMemDataTable& aTable)>;

// The registry is process-wide and safe to use from several threads. Registering an id twice
// raises EDatabaseError; creating from an unknown id raises EDatabaseError.
void RegisterDataTableRules(const QString& aRulesID, TDataTableRulesFactory aFactory);
bool IsDataTableRulesRegistered(const QString& aRulesID);
std::unique_ptr<TDataTableRules> CreateDataTableRules(const QString& aRulesID, TMemDataTable& aTable);

template <class T>
void RegisterDataTableRulesClass(const QString& aRulesID) {
  RegisterDataTableRules(aRulesID, [](TMemDataTable& aTable) { return std::make_unique<T>(aTable); });
}

template <class I>
I* TypedRules(const TMemDataTable& aTable) {
  return dynamic_cast<I*>(aTable.Rules());
}

}  // namespace vlx::dataset
