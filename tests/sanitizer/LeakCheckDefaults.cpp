// Sanitizer defaults compiled into every test executable, so they hold also
// when an executable is run by hand or by test discovery: leak detection on,
// with the suppressions file of the Firebird libraries. An executable that
// loads the embedded engine is built with XDS_LSAN_NO_TLS: its leak check
// does not scan thread-local storage, whose records of the engine's unloaded
// modules can be stale (the tracer then crashes at exit). An executable built
// with XDS_NO_LEAK_CHECK turns leak detection off (docs/ARCHITECTURE.md says
// which and why). Options in ASAN_OPTIONS / LSAN_OPTIONS still override these.
#ifndef XDS_LSAN_SUPPRESSIONS
#error "XDS_LSAN_SUPPRESSIONS must name the suppressions file"
#endif

#ifdef XDS_LSAN_NO_TLS
#define XDS_LSAN_TLS ":use_tls=0"
#else
#define XDS_LSAN_TLS ""
#endif

extern "C" {

const char* __lsan_default_options() {
  return "suppressions='" XDS_LSAN_SUPPRESSIONS "':print_suppressions=0" XDS_LSAN_TLS;
}

#ifdef XDS_NO_LEAK_CHECK
const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
}
