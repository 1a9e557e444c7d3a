// Server-side processing of a delta, change by change, with rules that may rewrite a change's
// new values or skip it.
//
// A TBusinessProcessor serves one dataset. SetBusinessRulesID creates its rules object from the
// process-wide registry (the object lives as long as the processor). ProcessDelta walks the
// pending changes in order: the rules' BeforeProcessChange sees each one first and may clear
// aProcessChange to skip it (a skipped change counts as resolved); then the caller's executor
// stores it. A change whose rule or executor raises is marked failed with the error's message
// and processing goes on with the next; the delta then goes back to the client.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/dataset/delta.h"

namespace vlx::dataset {

class TBusinessProcessor;

class TBusinessProcessorRules {
 public:
  explicit TBusinessProcessorRules(TBusinessProcessor& aOwner) : FOwner(aOwner) {}
  virtual ~TBusinessProcessorRules() = default;
  TBusinessProcessorRules(const TBusinessProcessorRules&) = delete;
  TBusinessProcessorRules& operator=(const TBusinessProcessorRules&) = delete;

  TBusinessProcessor& BusinessProcessor() const { return FOwner; }
  virtual void BeforeProcessChange(TBusinessProcessor& aProcessor, TChangeType aChangeType, TDeltaChange& aChange,
                                   bool& aProcessChange) {}

 protected:
  // The current change's values by field name. Outside ProcessDelta, or for a field that the
  // delta does not carry, they raise EDatabaseError. A value the change does not hold (the new
  // values of a deletion, the old ones of an insertion) reads as absent: HasNewValue is false.
  bool HasNewValue() const;
  bool HasOldValue() const;
  const TValue& NewValue(const QString& aFieldName) const;
  const TValue& OldValue(const QString& aFieldName) const;
  // Replaces the new value (converted for the field); a deletion has none and ignores it.
  void SetNewValue(const QString& aFieldName, const TValue& aValue);

 private:
  TBusinessProcessor& FOwner;
};

using TBusinessProcessorRulesFactory =
    std::function<std::unique_ptr<TBusinessProcessorRules>(TBusinessProcessor& aProcessor)>;

// Process-wide; registering an id twice or creating from an unknown id raises EDatabaseError.
void RegisterBusinessProcessorRules(const QString& aRulesID, TBusinessProcessorRulesFactory aFactory);
bool IsBusinessProcessorRulesRegistered(const QString& aRulesID);

template <class T>
void RegisterBusinessProcessorRulesClass(const QString& aRulesID) {
  RegisterBusinessProcessorRules(aRulesID,
                                 [](TBusinessProcessor& aProcessor) { return std::make_unique<T>(aProcessor); });
}

class TBusinessProcessor {
 public:
  using TExecuteChange = std::function<void(const TDelta& aDelta, const TDeltaChange& aChange)>;

  explicit TBusinessProcessor(QString aReferencedDataset = {}) : FReferencedDataset(std::move(aReferencedDataset)) {}
  ~TBusinessProcessor();
  TBusinessProcessor(const TBusinessProcessor&) = delete;
  TBusinessProcessor& operator=(const TBusinessProcessor&) = delete;

  const QString& ReferencedDataset() const { return FReferencedDataset; }
  void SetBusinessRulesID(const QString& aRulesID);
  const QString& BusinessRulesID() const { return FRulesID; }
  TBusinessProcessorRules* Rules() const { return FRules.get(); }

  // Returns the number of changes that failed.
  int ProcessDelta(TDelta& aDelta, const TExecuteChange& aExecute);

  // Valid while ProcessDelta runs, else null.
  const TDelta* CurrentDelta() const { return FDelta; }
  TDeltaChange* CurrentChange() const { return FChange; }

 private:
  QString FReferencedDataset;
  QString FRulesID;
  std::unique_ptr<TBusinessProcessorRules> FRules;
  const TDelta* FDelta = nullptr;
  TDeltaChange* FChange = nullptr;
};

}  // namespace vlx::dataset
