// Runs the conformance tests over the plug-ins of the build (or those named
// with --plugin=PATH). A run with no plug-in, or whose filter selects no
// test, fails: an empty list must not pass as a clean one. A run whose
// checks were all skipped, none failing, ends with kAllSkipped, which CTest
// reports as Skipped rather than Passed.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PluginFile.h"

// The status CTest's SKIP_RETURN_CODE of every group names
// (tests/conformance/CMakeLists.txt).
constexpr int kAllSkipped = 77;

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
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  if (!listing && unit.test_to_run_count() == 0) {
    std::fprintf(stderr, "no conformance test matches the filter\n");
    return 2;
  }
  if (!listing && result == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0)
    return kAllSkipped;
  return result;
}
