// Where the model takes random numbers (list and template identifiers), the time and new row ids:
// the run's environment of platform/rtl/environment.h under the model's names.
#pragma once

#include "platform/rtl/environment.h"

namespace vlx::model {

using IZVEnvironment = vlx::rtl::IEnvironment;
using TZVSeededEnvironment = vlx::rtl::TSeededEnvironment;
using TZVEnvironmentScope = vlx::rtl::TEnvironmentScope;

inline IZVEnvironment& ZVEnvironment() { return vlx::rtl::Environment(); }
// Installs an environment (nullptr: the system one again).
inline void SetZVEnvironment(std::shared_ptr<IZVEnvironment> aEnvironment) {
  vlx::rtl::SetEnvironment(std::move(aEnvironment));
}

}  // namespace vlx::model
