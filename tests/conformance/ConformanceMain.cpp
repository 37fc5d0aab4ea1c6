// Runs the conformance tests over the plug-ins of the build (or those named
// with --plugin=PATH). A run with no plug-in, or whose filter selects no
// test, fails: an empty list must not pass as a clean one.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PluginFile.h"

int main(int argc, char** argv) {
  std::string error;
  if (!qnl::conformance::parsePluginArguments(argc, argv, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (qnl::conformance::pluginFiles().empty()) {
    std::fprintf(stderr, "no plug-in to check (give --plugin=PATH or --plugin-list=FILE)\n");
    return 2;
  }
  ::testing::InitGoogleTest(&argc, argv);
  const bool listing = GTEST_FLAG_GET(list_tests);
  const int result = RUN_ALL_TESTS();
  if (!listing && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "no conformance test matches the filter\n");
    return 2;
  }
  return result;
}
