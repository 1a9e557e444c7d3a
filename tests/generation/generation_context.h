// The generation context of generator tests: the run's session and its parts over the project the
// test holds: the business objects over in-memory tables (TTestProjectObjects below) or a data
// session of its own. Raises data::EVlxNoProjectError while the test holds none. The run's
// container must be built.
#pragma once

#include "data/session/data_session.h"
#include "editing/editing_session.h"
#include "generation/generation_session.h"
#include "tests/support/run/project_objects.h"

namespace vlx::generation {

using test::TTestProjectObjects;

inline TVlxGenerationContext TestGenerationContext() { return GenerationContextOf(data::RunDataSession()); }

}  // namespace vlx::generation
