// VLX_ASAN is defined in a build with the address sanitizer: g++ says so with __SANITIZE_ADDRESS__,
// clang with __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VLX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VLX_ASAN 1
#endif
#endif
