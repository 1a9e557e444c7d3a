#include "app/actions/action_images.h"

#include <iterator>

namespace vlx::app {

int ActionImageIndex(const QString& anActionName) {
  struct TEntry {
    const char* Name;
    int Index;
  };
  static constexpr TEntry entries[] = {
      {"actnNewProject", aiNewProject},       {"actnOpen", aiOpenProject},
      {"actnSave", aiSave},                   {"actnSaveAs", aiSaveAs},
      {"actnClose", aiClose},                 {"actnVacuumProject", aiVacuumProject},
      {"actnExit", aiExit},                   {"actnServerConnect", aiServerConnect},
      {"actnServerDisconnect", aiServerDisconnect}, {"actnImport", aiImport},
  };
  for (const TEntry& entry : entries)
    if (anActionName == QLatin1String(entry.Name)) return entry.Index;
  return -1;
}

}  // namespace vlx::app
