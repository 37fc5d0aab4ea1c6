// Leak checking: fontconfig, which cairo's text uses, keeps its caches until
// the process ends; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
