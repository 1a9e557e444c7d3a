// The module "vlx6gumbo.so": gumbo's routines and default options as one table (see gumbo_api.h).
#include "platform/htmlview/gumbo_api.h"

extern "C" __attribute__((visibility("default"))) const vlx::htmlview::TGumboApi* VlxGumboApi() {
  static const vlx::htmlview::TGumboApi api{
      &::kGumboDefaultOptions,     &::gumbo_parse_with_options,     &::gumbo_get_attribute,
      &::gumbo_normalized_tagname, &::gumbo_tag_from_original_text,
  };
  return &api;
}
