// Defaults of the sanitizer runtime for the programs of a sanitizer build (ASAN_OPTIONS still
// wins). The runtime's guess at where a dynamically allocated thread-local block starts misreads
// some heap layouts, and the leak check at exit then crashes reading the block of a loaded server
// library. The blocks stay reachable through the thread's own data, so leaks are still found.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
