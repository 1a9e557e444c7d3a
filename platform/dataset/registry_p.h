// Internal: a process-wide map from rules ids to factories, shared by the two rules registries.
#pragma once

#include <QHash>
#include <QString>
#include <mutex>

#include "platform/dataset/errors.h"

namespace vlx::dataset::detail {

// Maps ids to factories under one mutex, which registering and looking up both take, so they may
// run on different threads. FKind only words the error messages; the pointer is kept, not the
// text, so the text must outlive the registry, as a string literal does.
template <class TFactory>
class TRulesRegistry {
 public:
  explicit TRulesRegistry(const char* aKind) : FKind(aKind) {}

  void Register(const QString& aID, TFactory aFactory) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (aID.isEmpty() || FFactories.contains(aID))
      throw EDatabaseError(
          QStringLiteral("%1 rules id '%2' is empty or already registered").arg(QLatin1String(FKind), aID));
    FFactories.insert(aID, std::move(aFactory));
  }

  bool Contains(const QString& aID) const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FFactories.contains(aID);
  }

  TFactory Find(const QString& aID) const {
    std::lock_guard<std::mutex> lock(FMutex);
    auto it = FFactories.constFind(aID);
    if (it == FFactories.cend())
      throw EDatabaseError(QStringLiteral("No %1 rules are registered under '%2'").arg(QLatin1String(FKind), aID));
    // Returns a copy, so the caller runs the factory after the lock is released and the factory
    // may use the registry itself.
    return it.value();
  }

 private:
  const char* FKind;
  mutable std::mutex FMutex;
  QHash<QString, TFactory> FFactories;
};

}  // namespace vlx::dataset::detail
