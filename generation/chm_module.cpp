// The module "vlx6chm.so": chmlib's routines as one table (see chm_api.h).
#include "generation/chm_api.h"

extern "C" __attribute__((visibility("default"))) const vlx::generation::TChmApi* VlxChmApi() {
  static const vlx::generation::TChmApi api{&::chm_open, &::chm_close, &::chm_enumerate, &::chm_retrieve_object};
  return &api;
}
