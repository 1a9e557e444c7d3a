// The bodies of a server library's exports (dll_abi.h) over its dispatcher. The library declares
// the exports itself, in one of its source files:
//
//   VLX_REMOTING_DLL_EXPORTS(MyDispatcherOrNull())
//
// where the expression gives the library's TDispatcher* (nullptr while it has none: requests then
// get an exception response and event registration answers 0). The functions never raise.
#pragma once

#include "platform/remoting/dll_abi.h"

namespace vlx::remoting {

class TDispatcher;

void* DllProcessMessage(TDispatcher* aDispatcher, const void* aRequest) noexcept;
void DllFreeMessage(void* aBlock) noexcept;
int DllRegisterEventHandler(TDispatcher* aDispatcher, const unsigned char* aSessionId, TVlxDllEventCallback aCallback,
                            void* aContext) noexcept;
void DllUnRegisterEventHandler(TDispatcher* aDispatcher, const unsigned char* aSessionId) noexcept;

}  // namespace vlx::remoting

#define VLX_REMOTING_DLL_EXPORT extern "C" __attribute__((visibility("default")))

#define VLX_REMOTING_DLL_EXPORTS(DISPATCHER)                                                                           \
  VLX_REMOTING_DLL_EXPORT void* DLLProcessMessage(const void* aRequest) {                                              \
    return ::vlx::remoting::DllProcessMessage((DISPATCHER), aRequest);                                                 \
  }                                                                                                                    \
  VLX_REMOTING_DLL_EXPORT void DLLFreeMessage(void* aBlock) { ::vlx::remoting::DllFreeMessage(aBlock); }               \
  VLX_REMOTING_DLL_EXPORT int DLLRegisterEventHandler(const unsigned char* aSessionId, TVlxDllEventCallback aCallback, \
                                                      void* aContext) {                                                \
    return ::vlx::remoting::DllRegisterEventHandler((DISPATCHER), aSessionId, aCallback, aContext);                    \
  }                                                                                                                    \
  VLX_REMOTING_DLL_EXPORT void DLLUnRegisterEventHandler(const unsigned char* aSessionId) {                            \
    ::vlx::remoting::DllUnRegisterEventHandler((DISPATCHER), aSessionId);                                              \
  }
