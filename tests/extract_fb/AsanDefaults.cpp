// This executable loads the embedded Firebird engine, under which the leak
// checker's tracer fails at exit: leak checking is off by default here (the
// CTest environment that says so does not reach discovered tests).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
