// The C contract between a program and a server library loaded in its process.
//
// A message block is a 32-bit little-endian byte count N followed by N bytes of one message.
//   void* DLLProcessMessage(const void* aRequest)
//     aRequest stays the caller's; the library copies the message out of it. Answers a new block
//     holding the response, which the caller gives back with DLLFreeMessage; nullptr only when
//     the library could not allocate the block. Never lets an exception out.
//   void DLLFreeMessage(void* aBlock)
//     Frees a block that DLLProcessMessage answered (nullptr is ignored).
//   int DLLRegisterEventHandler(const unsigned char* aSessionId, TVlxDllEventCallback aCallback,
//                               void* aContext)
//     aSessionId is 16 bytes (RFC 4122 order). 0 when the library has no event repository;
//     otherwise, when aCallback is given, every event for that session is delivered by calling
//     aCallback(aContext, message, byte count) (the bytes are valid during the call only); 1.
//   void DLLUnRegisterEventHandler(const unsigned char* aSessionId)
//     Stops the events of that session.
#pragma once

#include <cstdint>

extern "C" {
typedef void (*TVlxDllEventCallback)(void* aContext, const void* aMessage, std::uint32_t aByteCount);
typedef void* (*TVlxDllProcessMessage)(const void* aRequest);
typedef void (*TVlxDllFreeMessage)(void* aBlock);
typedef int (*TVlxDllRegisterEventHandler)(const unsigned char* aSessionId, TVlxDllEventCallback aCallback,
                                           void* aContext);
typedef void (*TVlxDllUnRegisterEventHandler)(const unsigned char* aSessionId);
}

namespace vlx::remoting {

inline constexpr const char* DllProcessMessageName = "DLLProcessMessage";
inline constexpr const char* DllFreeMessageName = "DLLFreeMessage";
inline constexpr const char* DllRegisterEventHandlerName = "DLLRegisterEventHandler";
inline constexpr const char* DllUnRegisterEventHandlerName = "DLLUnRegisterEventHandler";

}  // namespace vlx::remoting
