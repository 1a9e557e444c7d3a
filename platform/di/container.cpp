/*
 * Creates services on request and controls how long singletons live. ResolveAny finds the
 * registration by type and runs its factory, which may call back into ResolveAny for injected
 * fields. Finished singletons are cached and also listed in completion order, which Clear walks
 * backwards.
 */
#include "platform/di/container.h"

#include <cxxabi.h>

#include <cstdlib>

namespace vlx::di {

QString ReadableTypeName(const char* aName) {
  int status = 0;
  char* text = abi::__cxa_demangle(aName, nullptr, nullptr, &status);
  const QString name = QString::fromLatin1(status == 0 && text ? text : aName);
  // __cxa_demangle allocates with malloc, so the result is freed here; free accepts null.
  std::free(text);
  return name;
}

TContainer::~TContainer() { Clear(); }

void TContainer::Clear() {
  // Dropping these references first leaves the list's as the container's last, so the next loop
  // sets the release order.
  for (auto& [type, reg] : FRegistrations) reg.Instance.reset();
  while (!FCreatedSingletons.empty()) FCreatedSingletons.pop_back();  // newest first
  FRegistrations.clear();
  FOrder.clear();
  FBuilt = false;
}

std::shared_ptr<void> TContainer::ResolveAny(std::type_index aType, const char* aName) {
  if (!FBuilt)
    throw EDiContainerException(
        QStringLiteral("The container is not built yet: no service for interface %1").arg(ReadableTypeName(aName)));
  auto it = FRegistrations.find(aType);
  if (it == FRegistrations.end())
    throw EDiContainerException(QStringLiteral("No registration for interface %1").arg(ReadableTypeName(aName)));
  TRegistration& reg = it->second;
  if (reg.Lifetime == TLifetime::Transient) return reg.Factory(*this);
  if (reg.Instance) return reg.Instance;
  if (reg.Creating)
    throw EDiContainerException(QStringLiteral("Circular dependency while creating %1").arg(ReadableTypeName(aName)));
  reg.Creating = true;
  std::shared_ptr<void> instance;
  try {
    instance = reg.Factory(*this);
  } catch (...) {
    // Without this, a retry after a failed creation would be reported as a circular dependency.
    reg.Creating = false;
    throw;
  }
  reg.Creating = false;
  // The map may have been rehashed by nested registrations; look the entry up again.
  FRegistrations.at(aType).Instance = instance;
  FCreatedSingletons.push_back(instance);
  return instance;
}

TContainer& GlobalContainer() {
  static TContainer container;
  return container;
}

}  // namespace vlx::di
