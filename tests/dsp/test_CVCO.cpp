#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "BuildVariant.h"
#include "CVCO.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Runs the body inside a fresh directory so that the oscillator's log lands
// there; the previous working directory is restored afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/vco_test_XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (d) path = d;
    if (!getcwd(old, sizeof old)) old[0] = '\0';
    if (!path.empty() && chdir(path.c_str()) != 0) path.clear();
  }
  ~ScratchDir() {
    if (old[0] && chdir(old) != 0) std::perror("chdir");
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string path;

 private:
  char old[4096];
};

bool exists(const char* name) {
  struct stat st;
  return stat(name, &st) == 0;
}

// Energy outside the harmonics of a signal whose period divides its length:
// the total by Parseval minus the DFT bins at the harmonics below Nyquist.
double aliasToHarmonicRatio(const std::vector<float>& x, int fundamentalBin) {
  const int n = static_cast<int>(x.size());
  double mean = 0.0;
  for (float v : x) mean += v;
  mean /= n;
  double total = 0.0;
  for (float v : x) total += (v - mean) * (v - mean);
  double harmonic = 0.0;
  for (int bin = fundamentalBin; bin < n / 2; bin += fundamentalBin) {
    double re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i) {
      const double a = 2.0 * kPi * static_cast<double>(bin) * i / n;
      re += (x[i] - mean) * std::cos(a);
      im -= (x[i] - mean) * std::sin(a);
    }
    harmonic += 2.0 * (re * re + im * im) / n;
  }
  return (total - harmonic) / harmonic;
}

// The log member exists in the KestrinAU build only.
[[maybe_unused]] bool logIsOpen(const CVCO::NoLog&) {
  return false;
}
[[maybe_unused]] bool logIsOpen(const std::unique_ptr<DebugLog>& log) {
  return log && log->isOpen();
}

std::string readFile(const char* name) {
  std::ifstream f(name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
}  // namespace

class CVCOTest : public ::testing::Test {
 protected:
  CVCOTest() : scratch(), vco(44100.0f) { vco.resetPulseWaveform(); }
  ScratchDir scratch;
  CVCO vco;
  float saw = 0.0f, pulse = 0.0f;
  void step(double inc, float env = 0.0f, bool pwm = false) {
    vco.VCO_Saw_Pulse(inc, env, pwm, &saw, &pulse);
  }
};

TEST_F(CVCOTest, TablesPassThroughTheRampPoints) {
  for (int m = 0; m < 128; ++m)
    EXPECT_NEAR(vco.sawTable[0][8 * m], 2.0f * m / 127.0f - 1.0f, 2e-6) << m;
  const float four[4] = {-1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f};
  for (int m = 0; m < 4; ++m) EXPECT_NEAR(vco.sawTable[5][256 * m], four[m], 2e-6);
  for (int i : {0, 100, 256, 512, 900})
    EXPECT_NEAR(vco.sineTable[i], std::sin(2 * kPi * i / 1024), 1e-7);
}

TEST_F(CVCOTest, TableChoiceFollowsTheIncrement) {
  struct Case {
    double inc;
    int table;
  };  // table 6: the sine at 0.7
  const Case cases[] = {{0.5, 0},   {3.99, 0}, {4.0, 1},  {7.99, 1},  {8.0, 2},  {12.0, 3},
                        {19.99, 3}, {20.0, 4}, {32.0, 5}, {51.99, 5}, {52.0, 6}, {300.0, 6}};
  CResampling rs(3);
  for (const Case& k : cases) {
    vco.phase = 100.3;
    step(k.inc);
    const double pos = 100.3 + k.inc;
    const float expect = k.table < 6
                             ? rs.sampleComputeLinear(pos, 1024, vco.sawTable[k.table].get(), true)
                             : rs.sampleComputeLinear(pos, 1024, vco.sineTable, true) * 0.7f;
    EXPECT_EQ(saw, expect) << k.inc;
  }
}

TEST_F(CVCOTest, HighNotesAreBandLimited) {
  // Fundamentals on exact DFT bins of 4096 samples at 44100 Hz: bin 20 is
  // 215.3 Hz (64-point table), bin 100 1076.7 Hz (8 points), bin 160
  // 1722.7 Hz (4 points), bin 240 2584 Hz (the sine).
  for (int bin : {20, 100, 160, 240}) {
    const double inc = 1024.0 * bin / 4096.0;
    std::vector<float> bl(4096), naive(4096);
    vco.phase = 0.0;
    double p = 0.0;
    for (int i = 0; i < 4096; ++i) {
      step(inc);
      bl[i] = saw;
      p += inc;
      if (p >= 1024.0) p -= 1024.0;
      naive[i] = static_cast<float>(p / 512.0 - 1.0);
    }
    const double blRatio = aliasToHarmonicRatio(bl, bin);
    const double naiveRatio = aliasToHarmonicRatio(naive, bin);
    EXPECT_GT(naiveRatio, 0.005) << bin;             // the naive saw aliases audibly
    EXPECT_LT(blRatio, naiveRatio / 1000.0) << bin;  // at least 30 dB less
    EXPECT_LT(blRatio, 1e-5) << bin;
  }
}

TEST_F(CVCOTest, PulseMaskSegments) {
  vco.setPulseWaveform(64, 0, 32);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(vco.pulseMask[i] != 0, i <= 527) << i;
  vco.setPulseWaveform(64, 40, 40);  // ORs a second run in
  for (int i = 0; i < 1024; ++i)
    ASSERT_EQ(vco.pulseMask[i] != 0, i <= 527 || (i >= 640 && i < 656)) << i;
  vco.resetPulseWaveform();
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(vco.pulseMask[i], 0);
}

TEST_F(CVCOTest, PulseFollowsMaskAndWidthModulation) {
  struct Case {
    bool fullMask;
    bool pwm;
    float env;
    int highPositions;
  };
  const Case cases[] = {
      {false, false, 0.0f, 0},    // empty mask: constant -1
      {true, false, 0.0f, 1024},  // full mask: constant +1
      {false, true, 0.0f, 512},   // env 0: the first half is high
      {false, true, 1.0f, 854},   // env 1: positions below 853.3
      {false, true, -1.5f, 0},    // w = 0: nothing is below it
  };
  for (const Case& k : cases) {
    vco.resetPulseWaveform();
    if (k.fullMask) vco.setPulseWaveform(1, 0, 0);
    vco.phase = 0.0;
    vco.lastIndex = 0;
    int high = 0;
    for (int i = 0; i < 1024; ++i) {
      step(1.0, k.env, k.pwm);
      ASSERT_TRUE(pulse == 1.0f || pulse == -1.0f);
      high += pulse > 0.0f;
    }
    EXPECT_EQ(high, k.highPositions) << k.fullMask << k.pwm << k.env;
  }
}

TEST_F(CVCOTest, PulseIsBoxFilteredOverTheCrossedPositions) {
  vco.setPulseWaveform(2, 0, 0);  // positions 0..511 high
  vco.phase = 505.0;
  vco.lastIndex = 505;
  step(10.0);  // crosses 506..515: six high, four low
  EXPECT_FLOAT_EQ(pulse, 0.2f);
  EXPECT_EQ(vco.lastIndex, 515);
  // Less than one position: the pulse repeats exactly, the saw still moves.
  const float before = saw;
  step(0.4);
  EXPECT_FLOAT_EQ(pulse, 0.2f);
  EXPECT_NE(saw, before);
}

TEST_F(CVCOTest, FirstCallAndTheWrapOfTheIntegerPosition) {
  vco.setPulseWaveform(1024, 1, 1);  // only position 1 high
  step(1.0);
  EXPECT_EQ(vco.phase, 1.0);
  EXPECT_EQ(pulse, 1.0f);
  vco.phase = 1022.5;
  vco.lastIndex = 1022;
  vco.setPulseWaveform(1024, 1023, 1023);
  step(1.0);
  EXPECT_EQ(pulse, 1.0f);  // position 1023
  step(1.0);               // 1023.5 + 1 wraps to 0.5
  EXPECT_EQ(vco.phase, 0.5);
  EXPECT_EQ(vco.lastIndex, 0);
  EXPECT_EQ(pulse, -1.0f);  // one step, across the wrap
}

TEST_F(CVCOTest, PhaseStaysInRangeForAnyIncrement) {
  // Valid increments behave exactly as one subtraction would.
  double ref = 0.0;
  vco.phase = 0.0;
  for (int i = 0; i < 5000; ++i) {
    const double inc = 1023.9 * ((i % 7) / 6.0);
    step(inc);
    ref += inc;
    if (ref >= 1024.0) ref -= 1024.0;
    ASSERT_EQ(vco.phase, ref);
  }
  // Octave transpose on a high voice, a low host rate: far above one cycle.
  for (double inc : {1024.0, 1500.25, 4096.0, 9999.5, 1.0e9}) {
    for (int i = 0; i < 50; ++i) {
      step(inc);
      ASSERT_GE(vco.phase, 0.0) << inc;
      ASSERT_LT(vco.phase, 1024.0) << inc;
      ASSERT_TRUE(std::isfinite(saw) && std::fabs(saw) <= 1.0f);
      ASSERT_TRUE(std::isfinite(pulse) && std::fabs(pulse) <= 1.0f);
    }
  }
  vco.phase = 10.0;
  step(1500.25);
  EXPECT_DOUBLE_EQ(vco.phase, std::fmod(1510.25, 1024.0));
  // Negative and non-numeric increments land in range as well.
  for (double inc : {-3.5, -5000.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    step(inc);
    ASSERT_GE(vco.phase, 0.0) << inc;
    ASSERT_LT(vco.phase, 1024.0) << inc;
    ASSERT_TRUE(std::isfinite(saw) && std::isfinite(pulse)) << inc;
  }
}

TEST_F(CVCOTest, FiniteAndBoundedAtAllRates) {
  vco.setPulseWaveform(64, 3, 7);
  vco.setPulseWaveform(64, 0, 32);
  for (float sr : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    for (double hz : {30.0, 440.0, 4000.0, 15000.0}) {
      const double inc = 1024.0 * hz / sr;
      for (int i = 0; i < 3000; ++i) {
        step(inc, 0.5f * std::sin(i * 0.01), (i & 1024) != 0);
        ASSERT_TRUE(std::fabs(saw) < 1.3f && std::fabs(pulse) <= 1.0f) << hz << " at " << sr;
      }
    }
  }
}

TEST(CVCOLog, OnlyTheKestrinAUBuildWritesItsHeader) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  {
    CVCO vco(44100.0f);
    EXPECT_EQ(logIsOpen(vco.log), kBuildVariant == BuildVariant::KestrinAU);
  }
  if constexpr (kBuildVariant == BuildVariant::KestrinAU) {
    EXPECT_EQ(readFile("VCO.log"), "VCO.log DebugLog:\n\n");
    // A second oscillator truncates the file of the first.
    { CVCO a(44100.0f); }
    EXPECT_EQ(readFile("VCO.log"), "VCO.log DebugLog:\n\n");
  } else {
    EXPECT_FALSE(exists("VCO.log"));
  }
}

TEST(CVCOLog, AnUnopenableLogLeavesTheOscillatorUnchanged) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  CVCO reference(44100.0f);
  std::remove("VCO.log");
  ASSERT_EQ(mkdir("VCO.log", 0755), 0);  // a directory cannot be opened as the log
  CVCO vco(44100.0f);
  EXPECT_FALSE(logIsOpen(vco.log));
  for (CVCO* v : {&reference, &vco}) {
    v->resetPulseWaveform();
    v->setPulseWaveform(64, 0, 32);
  }
  for (int i = 0; i < 2000; ++i) {
    float s1, p1, s2, p2;
    reference.VCO_Saw_Pulse(7.3, 0.2f, true, &s1, &p1);
    vco.VCO_Saw_Pulse(7.3, 0.2f, true, &s2, &p2);
    ASSERT_EQ(s1, s2);
    ASSERT_EQ(p1, p2);
  }
}
