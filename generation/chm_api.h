// The routines of chmlib the program calls (the CHM generator's check of a compiled file, the CHM
// importer). chmlib lives in the module "vlx6chm.so", loaded at the first call, so that runs that
// neither make nor read a compiled help file do not load it. Callers write ChmApi().chm_open(...)
// where they would call chm_open.
#pragma once

#include <chm_lib.h>

namespace vlx::generation {

struct TChmApi {
  decltype(&::chm_open) chm_open;
  decltype(&::chm_close) chm_close;
  decltype(&::chm_enumerate) chm_enumerate;
  decltype(&::chm_retrieve_object) chm_retrieve_object;
};

// The module's table, loading it at the first call; raises rtl::EModuleError when it cannot.
const TChmApi& ChmApi();

// The module's one export.
using TVlxChmApiEntry = const TChmApi* (*)();
inline constexpr const char* VlxChmModuleFile = "vlx6chm.so";
inline constexpr const char* VlxChmApiEntryName = "VlxChmApi";

}  // namespace vlx::generation
