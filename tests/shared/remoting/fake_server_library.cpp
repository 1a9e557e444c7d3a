// A test project server library: the fake services behind the exported message entry points.
#include "platform/remoting/dll_server.h"
#include "tests/shared/remoting/fake_services.h"

namespace {

vlx::remoting::TDispatcher* GDispatcher = nullptr;

__attribute__((constructor)) void Attach() {
  GDispatcher = new vlx::remoting::TDispatcher;
  vlx::libvlx5::test::RegisterFakeServices(*GDispatcher);
}

__attribute__((destructor)) void Detach() {
  delete GDispatcher;
  GDispatcher = nullptr;
}

}  // namespace

VLX_REMOTING_DLL_EXPORTS(GDispatcher)
