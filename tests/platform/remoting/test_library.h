// The body of a test server library: a dispatcher made when the library is loaded, filled by
// REGISTER(TDispatcher&), freed when it is unloaded, and served through the message exports.
#pragma once

#include "platform/remoting/dispatcher.h"
#include "platform/remoting/dll_server.h"

#define VLX_TEST_SERVER_LIBRARY(REGISTER)            \
  namespace {                                        \
  vlx::remoting::TDispatcher* GDispatcher = nullptr; \
  __attribute__((constructor)) void Attach() {       \
    GDispatcher = new vlx::remoting::TDispatcher;    \
    REGISTER(*GDispatcher);                          \
  }                                                  \
  __attribute__((destructor)) void Detach() {        \
    delete GDispatcher;                              \
    GDispatcher = nullptr;                           \
  }                                                  \
  }                                                  \
  VLX_REMOTING_DLL_EXPORTS(GDispatcher)
