#pragma once

// A test environment that frees cairo's and fontconfig's caches when the
// tests end, so that the leak checker sees only what the code under test
// left behind. A test executable that draws text registers it once:
//
//   const auto* const fontCacheRelease =
//       ::testing::AddGlobalTestEnvironment(new qnl::test::FontCacheRelease);

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace qnl::test {

class FontCacheRelease : public ::testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

}  // namespace qnl::test
