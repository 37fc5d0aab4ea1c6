#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CVCF.h"

namespace {
constexpr float kVsa = 1.0f / 65535.0f;
constexpr double kPi = 3.14159265358979323846;
const float kRates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};

bool statesFinite(const CVCF& v) {
  for (float s : {v.y1, v.y2, v.y3, v.y4, v.oldx, v.oldy1, v.oldy2, v.oldy3})
    if (!std::isfinite(s)) return false;
  return true;
}

// Amplitude gain (peak to peak) for a sine at the given frequency, after the filter has settled.
float sineGain(float sr, float hz, float cutoff, float resonance, float amplitude = 0.05f) {
  CVCF v(sr);
  float hi = -1e9f, lo = 1e9f;
  const int n = static_cast<int>(sr / 2);
  for (int i = 0; i < n; ++i) {
    const float out =
        v.VCF(amplitude * static_cast<float>(std::sin(2 * kPi * hz * i / sr)), cutoff, resonance);
    if (i > n / 2) {
      hi = std::max(hi, out);
      lo = std::min(lo, out);
    }
  }
  return (hi - lo) / (2.0f * amplitude);
}
}  // namespace

TEST(CVCF, OutOfRangeControlsAreClamped) {
  struct Case {
    float sr, cutoff, resonance, sameCutoff, sameResonance;
  };
  const Case cases[] = {
      {44100.0f, 0.0f, 0.5f, 1.0f, 0.5f},
      {44100.0f, -50.0f, 0.5f, 1.0f, 0.5f},
      {44100.0f, 30000.0f, 0.5f, 20000.0f, 0.5f},
      {44100.0f, 2000.0f, -1.0f, 2000.0f, 0.0f},
      {44100.0f, 2000.0f, 2.0f, 2000.0f, 0.99f},
      // Below 40 kHz half the sample rate is the limit.
      {22050.0f, 15000.0f, 0.5f, 11025.0f, 0.5f},
      {32000.0f, 20000.0f, 0.9f, 16000.0f, 0.9f},
  };
  for (const Case& k : cases) {
    CVCF a(k.sr), b(k.sr);
    for (int i = 0; i < 500; ++i) {
      const float x = (i % 50 < 25) ? 0.5f : -0.5f;
      ASSERT_EQ(a.VCF(x, k.cutoff, k.resonance), b.VCF(x, k.sameCutoff, k.sameResonance))
          << k.sr << " " << k.cutoff << " " << k.resonance;
    }
  }
}

TEST(CVCF, ConstantInputSettlesWithTheClipOnTheLastStage) {
  struct Case {
    float cutoff, y4;
  };
  const Case cases[] = {{1000.0f, 0.64f}, {5000.0f, 0.81f}};
  for (const Case& k : cases) {
    CVCF v(44100.0f);
    float out = 0.0f;
    for (int i = 0; i < 44100; ++i) out = v.VCF(1.0f, k.cutoff, 0.0f);
    EXPECT_NEAR(v.y1, 1.0f + kVsa, 1e-5);
    EXPECT_NEAR(v.y2, 1.0f + kVsa, 1e-5);
    EXPECT_NEAR(v.y3, 1.0f + kVsa, 1e-5);
    EXPECT_NEAR(out, k.y4, 0.01) << k.cutoff;
    EXPECT_EQ(out, v.y4);
  }
}

TEST(CVCF, CutoffAtHalfTheRateFollowsTheCoefficientFormulas) {
  // f = 1 gives k = 1, p = 1 and scale 1: from rest every stage passes its
  // input straight through, and the feedback is the resonance itself.
  CVCF v(22050.0f);
  const float in1 = 1.0f + kVsa;
  const float out1 = v.VCF(1.0f, 11025.0f, 0.99f);
  EXPECT_NEAR(v.y1, in1, 1e-6);
  EXPECT_NEAR(v.y3, in1, 1e-6);
  EXPECT_NEAR(out1, in1 - in1 * in1 * in1 / 6.0f, 1e-6);
  const float in2 = (1.0f - 0.99f * out1) + kVsa;
  const float out2 = v.VCF(1.0f, 11025.0f, 0.99f);
  EXPECT_NEAR(v.oldx, in2, 1e-5);
  EXPECT_NEAR(v.y3, in2, 1e-5);
  // The last stage remembers its clipped value, not its input.
  const float raw4 = in2 + in1 - out1;
  EXPECT_NEAR(out2, raw4 - raw4 * raw4 * raw4 / 6.0f, 1e-5);
}

TEST(CVCF, FeedbackScaleIsFormedInDoublePrecision) {
  // After an impulse the next input is -r * y4 + vsa, with
  // r = resonance * exp((1 - p) * 1.3862489461898804) and 1 - p taken in
  // double precision (in single precision r is one step off at many cutoffs).
  const float sr = 44100.0f;
  for (float cutoff = 2000.0f; cutoff <= 20000.0f; cutoff += 7.0f) {
    CVCF v(sr);
    v.VCF(1.0f, cutoff, 0.99f);
    const float y4 = v.y4;
    v.VCF(0.0f, cutoff, 0.99f);
    const float f = cutoff / (sr * 0.5f);
    const float k = 3.6f * f + (-1.6f * f) * f - 1.0f;
    const float p = (1.0f + k) * 0.5f;
    const float scale =
        static_cast<float>(std::exp((1.0 - static_cast<double>(p)) * 1.3862489461898804));
    ASSERT_EQ(v.oldx, (0.0f - 0.99f * scale * y4) + kVsa) << cutoff;
  }
}

TEST(CVCF, ResonanceRaisesTheCutoffAndLowersTheBass) {
  const float flat = sineGain(44100.0f, 1000.0f, 1000.0f, 0.0f);
  const float resonant = sineGain(44100.0f, 1000.0f, 1000.0f, 0.9f);
  EXPECT_GT(resonant, 3.0f * flat);
  const float bassFlat = sineGain(44100.0f, 50.0f, 1000.0f, 0.0f);
  const float bassResonant = sineGain(44100.0f, 50.0f, 1000.0f, 0.9f);
  EXPECT_LT(bassResonant, 0.8f * bassFlat);
  // Far above the cutoff four poles leave little.
  EXPECT_LT(sineGain(44100.0f, 8000.0f, 500.0f, 0.0f), 0.01f);
}

TEST(CVCF, LastStageIsSoftClipped) {
  // y - y^3/6 never exceeds 2*sqrt(2)/3 for inputs up to the turn of the cubic.
  for (float amplitude : {0.5f, 1.0f, 1.3f}) {
    CVCF v(44100.0f);
    float peak = 0.0f;
    for (int i = 0; i < 44100; ++i) {
      const float x = amplitude * static_cast<float>(std::sin(2 * kPi * 100.0 * i / 44100.0));
      peak = std::max(peak, std::fabs(v.VCF(x, 3000.0f, 0.0f)));
    }
    EXPECT_LE(peak, 2.0f * std::sqrt(2.0f) / 3.0f + 1e-5f) << amplitude;
    EXPECT_GT(peak, 0.8f * (amplitude - amplitude * amplitude * amplitude / 6.0f)) << amplitude;
  }
}

TEST(CVCF, RecoversFromADivergingLoop) {
  // A loud input at a high cutoff drives the clipped loop past the turn of
  // the cubic; the filter must come back to rest instead of staying broken.
  for (float sr : kRates) {
    for (float cutoff : {10000.0f, 15000.0f, 20000.0f}) {
      CVCF v(sr);
      for (int i = 0; i < 2000; ++i) {
        const float out = v.VCF((i & 8) ? 10.0f : -10.0f, cutoff, 0.99f);
        ASSERT_TRUE(std::isfinite(out)) << sr << " " << cutoff << " @" << i;
        ASSERT_TRUE(statesFinite(v));
      }
      // Back to a normal signal: a normal output.
      float peak = 0.0f;
      for (int i = 0; i < 4000; ++i) {
        const float out =
            v.VCF(0.3f * static_cast<float>(std::sin(2 * kPi * 200.0 * i / sr)), 1000.0f, 0.3f);
        ASSERT_TRUE(std::isfinite(out));
        if (i > 2000) peak = std::max(peak, std::fabs(out));
      }
      EXPECT_LT(peak, 1.0f) << sr << " " << cutoff;
      EXPECT_GT(peak, 0.05f) << sr << " " << cutoff;
    }
  }
  CVCF v(44100.0f);
  EXPECT_EQ(v.VCF(std::nanf(""), 1000.0f, 0.5f), 0.0f);
  EXPECT_TRUE(statesFinite(v));
}

TEST(CVCF, InitClearsSetSampleRateKeeps) {
  CVCF v(44100.0f);
  for (int i = 0; i < 100; ++i) v.VCF(0.7f, 2000.0f, 0.5f);
  const float y4 = v.y4, oldy3 = v.oldy3;
  v.SetSampleRate(96000.0f);
  EXPECT_EQ(v.sr, 96000.0f);
  EXPECT_EQ(v.halfSr, 48000.0f);
  EXPECT_EQ(v.y4, y4);
  EXPECT_EQ(v.oldy3, oldy3);
  v.Init(48000.0f);
  EXPECT_EQ(v.halfSr, 24000.0f);
  for (float s : {v.y1, v.y2, v.y3, v.y4, v.oldx, v.oldy1, v.oldy2, v.oldy3}) EXPECT_EQ(s, 0.0f);
}

TEST(CVCF, SilenceAndAllRatesStayClean) {
  for (float sr : kRates) {
    CVCF v(sr);
    for (int i = 0; i < 20000; ++i) {
      const float cutoff = 20.0f + 19980.0f * static_cast<float>(i % 4000) / 4000.0f;
      ASSERT_TRUE(std::isfinite(v.VCF((i & 64) ? 0.9f : -0.9f, cutoff, 0.95f))) << sr;
    }
    const int silence = (sr == 44100.0f) ? 44100 * 120 : static_cast<int>(sr) * 2;
    for (int i = 0; i < silence; ++i) {
      v.VCF(0.0f, 200.0f, 0.5f);
      for (float s : {v.y1, v.y2, v.y3, v.y4, v.oldx, v.oldy1, v.oldy2, v.oldy3})
        ASSERT_NE(std::fpclassify(s), FP_SUBNORMAL) << sr << " @" << i;
    }
    EXPECT_TRUE(statesFinite(v));
  }
}
