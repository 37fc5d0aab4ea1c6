/*
 * Feeds a table of inputs through one CVCA and expects a * gain + b, hard-clipped to -1..1, with 0
 * wherever that is not a number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CVCA.h"

TEST(CVCA, GainOffsetAndHardClip) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double a, b;
    float gain;
    double expect;
  };
  // The row 0.25, 0.1, 2 must give 0.25 * 2 + 0.1 = 0.6; adding the offset before the gain would
  // give 0.7.
  const Case cases[] = {
      {0.5, 0.0, 4.0f, 1.0},
      {-0.5, 0.0, 4.0f, -1.0},
      {0.25, 0.1, 2.0f, 0.6},
      {0.3, 0.0, 1.0f, 0.3},
      {1.0, 0.0, 1.0f, 1.0},
      {-1.0, 0.0, 1.0f, -1.0},
      {0.2, 0.9, 1.0f, 1.0},  // the offset counts before the clip
      {inf, 0.0, 1.0f, 1.0},
      {-inf, 0.0, 1.0f, -1.0},
      {nan, 0.0, 1.0f, 0.0},
      {0.5, nan, 1.0f, 0.0},
      {0.5, 0.0, std::numeric_limits<float>::quiet_NaN(), 0.0},
      {inf, 0.0, 0.0f, 0.0},  // 0 * inf is not a number
  };
  CVCA vca;
  vca.Init();
  for (const Case& k : cases)
    EXPECT_NEAR(vca.VCA(k.a, k.b, k.gain), k.expect, 1e-12) << k.a << " " << k.b << " " << k.gain;
}
