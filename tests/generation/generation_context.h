// The generation context of generator tests: the run's session and its parts, with a project scope
// over that session made by hand, so a test installs only the business objects it needs (none for
// most). The run's container must be built.
#pragma once

#include "data/session/data_session.h"
#include "editing/editing_session.h"
#include "generation/generation_session.h"

namespace vlx::generation {

inline const TVlxGenerationContext& TestGenerationContext() {
  static data::TVlxProjectScope scope(data::RunDataSession());
  static const TVlxGenerationContext context{scope, editing::EditingPartOf(data::RunDataSession()),
                                             GenerationPartOf(data::RunDataSession())};
  return context;
}

}  // namespace vlx::generation
