// Entry points of the project server library vlx6lsvr: the message entry point, the release of
// its response blocks and the event-handler registration (contract in platform/remoting/dll_abi.h),
// served by the library's data module, which is made on the first call and freed at unload.
#include "platform/remoting/dll_server.h"
#include "server/svr_data_module.h"

namespace {

vlx::remoting::TDispatcher* ServerDispatcher() noexcept {
  try {
    return &vlx::server::ServerDataModule().Dispatcher();
  } catch (...) {
    return nullptr;  // requests then get an error response
  }
}

}  // namespace

VLX_REMOTING_DLL_EXPORTS(ServerDispatcher())
