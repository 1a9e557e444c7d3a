// Kept for tests written before the shared test library: the run's container of
// tests/support/run/run_services.h (link vlx_test_run).
#pragma once

#include "tests/support/run/run_services.h"

namespace vlx::test {

inline void BuildDataClientContainerOnce() { BuildTestContainerOnce(); }

}  // namespace vlx::test
