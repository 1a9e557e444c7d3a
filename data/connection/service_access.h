// The services of the program as the data client reaches them: through the service locator, or
// null when the container is not built or has no registration for the interface (unit tests).
#pragma once

#include <memory>

#include "platform/di/container.h"

namespace vlx::data {

template <class I>
std::shared_ptr<I> TryService() {
  di::TContainer& container = di::GlobalContainer();
  if (!container.IsBuilt() || !container.IsRegistered<I>()) return nullptr;
  return container.Resolve<I>();
}

}  // namespace vlx::data
