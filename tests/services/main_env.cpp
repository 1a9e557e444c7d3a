#include "services_env.h"

// Registered before main runs the tests.
static ::testing::Environment* const VlxServicesEnvironment =
    ::testing::AddGlobalTestEnvironment(new vlx::services::testing::TServicesEnvironment);
