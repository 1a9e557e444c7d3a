// A test library with only one of the four exports of a server library.
#include "platform/remoting/dll_abi.h"

extern "C" __attribute__((visibility("default"))) void* DLLProcessMessage(const void*) { return nullptr; }
