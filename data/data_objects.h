// The business objects of the project data client, made over the API clones of the data
// connection module (modDataConnection, which must exist) and held in their global references.
// CreateDataObjects makes them in the start-up loader's order; aBetween runs where the loader
// makes the objects of higher layers (templates, editor) between the builds and the topics.
// FreeDataObjects frees them in the loader's teardown order, calling aBetween at the same place.
// A failure in CreateDataObjects propagates; the objects made so far stay until FreeDataObjects.
#pragma once

#include <functional>

namespace vlx::data {

void CreateDataObjects(const std::function<void()>& aBetween = {});
void FreeDataObjects(const std::function<void()>& aBetween = {});

}  // namespace vlx::data
