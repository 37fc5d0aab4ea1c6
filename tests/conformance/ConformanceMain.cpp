// Runs the conformance tests over the plug-ins of the build (or those named
// with --plugin=PATH).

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
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
