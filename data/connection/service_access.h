// The services of the program as the data client reaches them. TryService raises
// EDiContainerException naming the interface when the container is not built or has no
// registration for it; FindService answers null then, for the callers that work without the
// service (diagnostic logs, stand-ins they make themselves).
#pragma once

#include <memory>

#include "platform/di/container.h"

namespace vlx::data {

template <class I>
std::shared_ptr<I> TryService() {
  return di::ServiceLocator<I>();
}

template <class I>
std::shared_ptr<I> FindService() {
  return di::FindService<I>();
}

}  // namespace vlx::data
