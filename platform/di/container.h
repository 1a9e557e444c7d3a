// Dependency-injection container and global service locator.
//
// Classes are registered for one interface each, as singleton or transient, in a fixed order.
// After constructing an instance the container fills its collaborators: a class that has
//   void Inject(vlx::di::TInjector& aInjector)
// lists its fields there (aInjector.Field(FSvcLogging); ...). A constructor must not use those
// fields. Singletons are created on their first request and released, newest first, when the
// container is cleared or destroyed. Resolving an interface that is not registered, or a cycle of
// singletons that need each other while being created, raises EDiContainerException.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/rtl/exception.h"

namespace vlx::di {

VLX_DECLARE_EXCEPTION(EDiContainerException, rtl::Exception)

// The C++ name of a type from its typeid name ("vlx::services::IVlxCliServiceEvents").
QString ReadableTypeName(const char* aName);

enum class TLifetime { Singleton, Transient };

class TContainer;

// Handed to Inject(): resolves each field's interface through the container.
class TInjector {
 public:
  explicit TInjector(TContainer& aContainer) : FContainer(aContainer) {}
  template <class I>
  void Field(std::shared_ptr<I>& aField);

 private:
  TContainer& FContainer;
};

template <class C>
concept HasInject = requires(C& c, TInjector& i) {
  c.Inject(i);
};

class TContainer {
 public:
  TContainer() = default;
  ~TContainer();
  TContainer(const TContainer&) = delete;
  TContainer& operator=(const TContainer&) = delete;

  // Registers class C for interface I. A second registration for I replaces nothing: it raises.
  template <class C, class I>
  void RegisterType(TLifetime aLifetime);

  // Marks the registrations complete; resolving before Build raises.
  void Build() { FBuilt = true; }
  bool IsBuilt() const { return FBuilt; }

  template <class I>
  std::shared_ptr<I> Resolve();

  template <class I>
  bool IsRegistered() const {
    return FRegistrations.count(std::type_index(typeid(I))) != 0;
  }

  // Registration order, for tests and diagnostics: the interface type names as registered.
  const std::vector<std::type_index>& RegistrationOrder() const { return FOrder; }

  // Releases every singleton (newest first) and forgets all registrations.
  void Clear();

 private:
  struct TRegistration {
    TLifetime Lifetime;
    std::function<std::shared_ptr<void>(TContainer&)> Factory;
    std::shared_ptr<void> Instance;
    bool Creating = false;
  };
  std::shared_ptr<void> ResolveAny(std::type_index aType, const char* aName);

  std::unordered_map<std::type_index, TRegistration> FRegistrations;
  std::vector<std::type_index> FOrder;
  std::vector<std::shared_ptr<void>> FCreatedSingletons;
  bool FBuilt = false;
};

template <class I>
void TInjector::Field(std::shared_ptr<I>& aField) {
  aField = FContainer.Resolve<I>();
}

template <class C, class I>
void TContainer::RegisterType(TLifetime aLifetime) {
  static_assert(std::is_base_of_v<I, C>, "the class must implement the interface");
  std::type_index key(typeid(I));
  if (FRegistrations.count(key))
    throw EDiContainerException(
        QStringLiteral("Interface already registered: %1").arg(ReadableTypeName(typeid(I).name())));
  TRegistration reg;
  reg.Lifetime = aLifetime;
  reg.Factory = [](TContainer& aContainer) -> std::shared_ptr<void> {
    std::shared_ptr<C> instance = std::make_shared<C>();
    if constexpr (HasInject<C>) {
      TInjector injector(aContainer);
      instance->Inject(injector);
    }
    return std::shared_ptr<I>(instance);
  };
  FRegistrations.emplace(key, std::move(reg));
  FOrder.push_back(key);
}

template <class I>
std::shared_ptr<I> TContainer::Resolve() {
  return std::static_pointer_cast<I>(ResolveAny(std::type_index(typeid(I)), typeid(I).name()));
}

// The process-wide container; the service locator resolves through it.
TContainer& GlobalContainer();

// The service registered for I. A container that is not built, or has no registration for I,
// raises EDiContainerException naming I: a wiring mistake fails where it happens.
template <class I>
std::shared_ptr<I> ServiceLocator() {
  return GlobalContainer().Resolve<I>();
}

// The service registered for I, or null when the container is not built or has no registration
// for I. Only for callers that work without the service (a diagnostic log, a stand-in they make
// themselves); the others ask ServiceLocator.
template <class I>
std::shared_ptr<I> FindService() {
  TContainer& container = GlobalContainer();
  if (!container.IsBuilt() || !container.IsRegistered<I>()) return nullptr;
  return container.Resolve<I>();
}

}  // namespace vlx::di
