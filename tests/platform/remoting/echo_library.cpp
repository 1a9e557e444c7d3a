// A test server library: the echo services behind the exported message entry points.
#include "platform/remoting/dll_server.h"
#include "tests/platform/remoting/echo_service.h"

namespace {

vlx::remoting::TDispatcher* GDispatcher = nullptr;

__attribute__((constructor)) void Attach() {
  GDispatcher = new vlx::remoting::TDispatcher;
  vlx::remoting::test::RegisterEchoServices(*GDispatcher);
}

__attribute__((destructor)) void Detach() {
  delete GDispatcher;
  GDispatcher = nullptr;
}

}  // namespace

VLX_REMOTING_DLL_EXPORTS(GDispatcher)
