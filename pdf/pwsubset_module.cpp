// The module "vlx6subset.so": HarfBuzz's subsetter routines as one table (see pwsubset.h).
#include "pdf/pwsubset.h"

extern "C" __attribute__((visibility("default"))) const vlx::pdf::TpwSubsetApi* VlxSubsetApi() {
  static const vlx::pdf::TpwSubsetApi api{
      &::hb_subset_input_create_or_fail,
      &::hb_subset_input_destroy,
      &::hb_subset_input_glyph_set,
      &::hb_subset_input_set,
      &::hb_subset_input_set_flags,
      &::hb_subset_input_unicode_set,
      &::hb_subset_or_fail,
  };
  return &api;
}
