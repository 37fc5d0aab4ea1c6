// A shared library without any plug-in entry point.
extern "C" __attribute__((visibility("default"))) int qnl_not_a_plugin() {
  return 42;
}
