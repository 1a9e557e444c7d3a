// Internal assertions: a failed one is a bug of ours, never bad input (bad input raises a typed
// exception or goes to a warnings list). It raises EAssertionFailed naming the file and line, in
// every build type, so a server request or a script run reports it instead of going on wrongly.
#pragma once

#include "platform/rtl/exception.h"

namespace vlx::rtl {

VLX_DECLARE_EXCEPTION(EAssertionFailed, Exception)

// Raises EAssertionFailed "Assertion failed: <condition> (<file>, line <n>)"; the file is given
// from the source root.
[[noreturn]] void AssertionFailed(const char* aCondition, const char* aFile, int aLine);

}  // namespace vlx::rtl

#define VLX_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::vlx::rtl::AssertionFailed(#condition, __FILE__, __LINE__))
