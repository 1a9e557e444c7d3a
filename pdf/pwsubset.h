// The routines of HarfBuzz's subsetter the font subsets call. libharfbuzz-subset lives in the
// module "vlx6subset.so", loaded at the first font subset, so that runs that write no PDF do not
// load it. Callers write pwSubset().hb_subset_or_fail(...) where they would call hb_subset_or_fail.
#pragma once

#include <hb-subset.h>

namespace vlx::pdf {

struct TpwSubsetApi {
  decltype(&::hb_subset_input_create_or_fail) hb_subset_input_create_or_fail;
  decltype(&::hb_subset_input_destroy) hb_subset_input_destroy;
  decltype(&::hb_subset_input_glyph_set) hb_subset_input_glyph_set;
  decltype(&::hb_subset_input_set) hb_subset_input_set;
  decltype(&::hb_subset_input_set_flags) hb_subset_input_set_flags;
  decltype(&::hb_subset_input_unicode_set) hb_subset_input_unicode_set;
  decltype(&::hb_subset_or_fail) hb_subset_or_fail;
};

// The module's table, loading it at the first call; raises rtl::EModuleError when it cannot.
const TpwSubsetApi& pwSubset();

// The module's one export.
using TpwSubsetApiEntry = const TpwSubsetApi* (*)();
inline constexpr const char* pwSubsetModuleFile = "vlx6subset.so";
inline constexpr const char* pwSubsetApiEntryName = "VlxSubsetApi";

}  // namespace vlx::pdf
