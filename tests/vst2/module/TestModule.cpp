// A module built like a plug-in, from the test plug-in class.

#include "TestHost.h"
#include "VstEntry.h"

extern "C" int qnl_test_module_internal() {
  return 1;
}

QNL_VST2_ENTRY(vst2test::TestPlugin)
