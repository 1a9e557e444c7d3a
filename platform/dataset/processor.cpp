/*
 * Runs the pending changes of a delta through an optional rules object and then the caller's
 * executor, recording the outcome in each change. ProcessDelta publishes the delta and the current
 * change in FDelta and FChange; the rules' accessors reach them through Current, so they work only
 * during that walk. A value set by a rule lands in the delta itself, so the executor sees it.
 */
#include "platform/dataset/processor.h"

#include "platform/dataset/errors.h"
#include "platform/dataset/registry_p.h"

namespace vlx::dataset {

namespace {

detail::TRulesRegistry<TBusinessProcessorRulesFactory>& ProcessorRegistry() {
  // Built on the first call, so registrations made during static initialization of other source
  // files find it ready.
  static detail::TRulesRegistry<TBusinessProcessorRulesFactory> registry("business-processor");
  return registry;
}

const TValue& NullValue() {
  // Static, because the accessors return a reference that must outlive the call.
  static const TValue null;
  return null;
}

}  // namespace

void RegisterBusinessProcessorRules(const QString& aRulesID, TBusinessProcessorRulesFactory aFactory) {
  ProcessorRegistry().Register(aRulesID, std::move(aFactory));
}

bool IsBusinessProcessorRulesRegistered(const QString& aRulesID) { return ProcessorRegistry().Contains(aRulesID); }

TBusinessProcessor::~TBusinessProcessor() = default;

void TBusinessProcessor::SetBusinessRulesID(const QString& aRulesID) {
  if (aRulesID.isEmpty()) {
    FRules.reset();
    FRulesID.clear();
    return;
  }
  // The new object is made before the old one is released, so an unknown id raises with the
  // previous rules and id still in place.
  FRules = ProcessorRegistry().Find(aRulesID)(*this);
  FRulesID = aRulesID;
}

int TBusinessProcessor::ProcessDelta(TDelta& aDelta, const TExecuteChange& aExecute) {
  int failed = 0;
  FDelta = &aDelta;
  for (TDeltaChange& change : aDelta.Changes()) {
    // Changes already resolved or failed are passed over and not counted. With three pending
    // changes of which the second raises, the result is 1 and the other two end resolved.
    if (change.Status != csPending) continue;
    FChange = &change;
    try {
      bool process = true;
      if (FRules) FRules->BeforeProcessChange(*this, change.ChangeType, change, process);
      if (process && aExecute) aExecute(aDelta, change);
      change.Status = csResolved;
      change.Message.clear();
    } catch (const std::exception& e) {
      change.Status = csFailed;
      change.Message = rtl::ExceptionMessage(e);
      ++failed;
    }
  }
  FChange = nullptr;
  FDelta = nullptr;
  return failed;
}

// ---- rules' access to the current change ----

namespace {

struct TCurrent {
  const TDelta& Delta;
  TDeltaChange& Change;
};

TCurrent Current(const TBusinessProcessor& aProcessor) {
  if (!aProcessor.CurrentDelta() || !aProcessor.CurrentChange())
    throw EDatabaseError(QStringLiteral("No change is being processed"));
  return TCurrent{*aProcessor.CurrentDelta(), *aProcessor.CurrentChange()};
}

int FieldOf(const TDelta& aDelta, const QString& aFieldName) {
  const int i = aDelta.Schema().FieldIndex(aFieldName);
  if (i < 0)
    throw EDatabaseError(
        QStringLiteral("Field '%1' not found in the delta of '%2'").arg(aFieldName, aDelta.TableName()));
  return i;
}

}  // namespace

bool TBusinessProcessorRules::HasNewValue() const { return !Current(FOwner).Change.NewValues.empty(); }
bool TBusinessProcessorRules::HasOldValue() const { return !Current(FOwner).Change.OldValues.empty(); }

const TValue& TBusinessProcessorRules::NewValue(const QString& aFieldName) const {
  TCurrent c = Current(FOwner);
  // The name is checked before the empty test, so an unknown field raises even for a deletion.
  const int i = FieldOf(c.Delta, aFieldName);
  return c.Change.NewValues.empty() ? NullValue() : c.Change.NewValues[size_t(i)];
}

const TValue& TBusinessProcessorRules::OldValue(const QString& aFieldName) const {
  TCurrent c = Current(FOwner);
  const int i = FieldOf(c.Delta, aFieldName);
  return c.Change.OldValues.empty() ? NullValue() : c.Change.OldValues[size_t(i)];
}

void TBusinessProcessorRules::SetNewValue(const QString& aFieldName, const TValue& aValue) {
  TCurrent c = Current(FOwner);
  const int i = FieldOf(c.Delta, aFieldName);
  if (c.Change.NewValues.empty()) return;
  c.Change.NewValues[size_t(i)] = CoerceForField(c.Delta.Schema().Field(i), aValue);
}

}  // namespace vlx::dataset
