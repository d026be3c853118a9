// fontconfig 2.14 loses a few hundred bytes while it parses the system configuration (FcInit), which
// the leak checker would report for any test that looks a face up by name. Ignore that one library.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
