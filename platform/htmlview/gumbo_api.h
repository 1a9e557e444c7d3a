// The routines of gumbo the viewer calls. gumbo lives in the module "vlx6gumbo.so", loaded at the
// first page parsed, so that runs that read no HTML do not load it. Callers write
// GumboApi().gumbo_parse_with_options(...) where they would call gumbo_parse_with_options, and
// *GumboApi().kGumboDefaultOptions for kGumboDefaultOptions.
#pragma once

#include <gumbo.h>

namespace vlx::htmlview {

struct TGumboApi {
  const GumboOptions* kGumboDefaultOptions;
  decltype(&::gumbo_parse_with_options) gumbo_parse_with_options;
  decltype(&::gumbo_get_attribute) gumbo_get_attribute;
  decltype(&::gumbo_normalized_tagname) gumbo_normalized_tagname;
  decltype(&::gumbo_tag_from_original_text) gumbo_tag_from_original_text;
};

// The module's table, loading it at the first call; raises rtl::EModuleError when it cannot.
const TGumboApi& GumboApi();

// The module's one export.
using TVlxGumboApiEntry = const TGumboApi* (*)();
inline constexpr const char* VlxGumboModuleFile = "vlx6gumbo.so";
inline constexpr const char* VlxGumboApiEntryName = "VlxGumboApi";

}  // namespace vlx::htmlview
