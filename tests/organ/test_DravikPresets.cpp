// The factory presets: names, the upper drawbars and the 14 switches of a
// few programs against the preset table, and what every preset shares.

#include "DravikTestSupport.h"

using namespace dravik_test;

namespace {

// Position j in a row's switches string belongs to parameter kSwitchParams[j], so the order
// matters. For "Jazz 1" the ones at positions 1, 3, 4, 6 and 9 turn on parameters 25, 27, 28, 30
// and 52.
constexpr int kSwitchParams[14] = {24, 25, 26, 27, 28, 29, 30, 32, 34, 52, 53, 62, 66, 67};

// Digits 0 to 7 give d / 8 + 0.001, so '4' is 0.501. '8' is taken apart because the formula would
// give 1.001, above the full value of 1.
float drawbar(char d) {
  return d == '8' ? 1.0f : static_cast<float>(d - '0') * 0.125f + 0.001f;
}

// One expected program: drawbars holds nine digits from '0' to '8' for parameters 13 to 21, and
// switches holds 14 characters, '1' for on.
struct Row {
  int program;
  const char* name;
  const char* drawbars;
  const char* switches;
};

TEST(DravikPresets, ProgramsMatchTheTable) {
  Instance d;
  ASSERT_TRUE(d.ok());
  const Row rows[] = {
      {0, "Jazz 1", "888000000", "01011010010000"},
      {1, "Jazz 2", "888800000", "01011010011000"},
      {15, "Percussion", "000000000", "10001010000010"},
      {22, "Rock 1", "888400080", "11100100111011"},
      {27, "Rock 6", "888800000", "01011010011111"},
      {28, "Church 1", "005320000", "00000001000000"},
      {29, "Church 2", "888000808", "00000001000000"},
      {30, "Stopped flute", "005320000", "00000100010010"},
      {46, "Full great + 16'", "427866244", "00000110010010"},
      {60, "Bombarde 16'", "847767666", "10000000010010"},
  };
  for (const Row& r : rows) {
    d->setProgram(r.program);
    EXPECT_EQ(d->programName(), r.name);
    EXPECT_EQ(d->programNameIndexed(r.program), r.name);
    for (int j = 0; j < 9; ++j) {
      EXPECT_EQ(d->getParameter(13 + j), drawbar(r.drawbars[j])) << r.name << " drawbar " << j;
    }
    for (int j = 0; j < 14; ++j) {
      EXPECT_EQ(d->getParameter(kSwitchParams[j]), r.switches[j] == '1' ? 1.0f : 0.0f)
          << r.name << " switch " << j + 1;
    }
  }
  // The helper is checked against plain numbers too, as the loop above relies on it for its
  // expected values.
  EXPECT_EQ(drawbar('0'), 0.001f);
  EXPECT_EQ(drawbar('4'), 0.501f);
  EXPECT_EQ(drawbar('7'), 0.876f);
}

TEST(DravikPresets, EveryPresetSharesTheDefaults) {
  Instance d;
  ASSERT_TRUE(d.ok());
  for (int p = 0; p < 61; ++p) {
    d->setProgram(p);
    EXPECT_EQ(d->getParameter(0), 0.5f) << p;
    EXPECT_EQ(d->getParameter(1), 1.0f) << p;
    EXPECT_EQ(d->getParameter(31), 1.0f) << p;  // Reverb1Sw
    EXPECT_EQ(d->getParameter(33), 0.0f) << p;  // VolumeSoftSw
    EXPECT_EQ(d->getParameter(35), 1.0f) << p;
    EXPECT_EQ(d->getParameter(37), 0.0f) << p;
    EXPECT_EQ(d->getParameter(6), 1.0f) << p;
    EXPECT_EQ(d->getParameter(12), 1.4f / 6.0f) << p;
    // rfind with position 0 returns 0 only when the name starts with "Init", so no preset may
    // carry such a name.
    EXPECT_NE(d->programName().rfind("Init", 0), 0u) << p;
  }
  d->setProgram(61);
  EXPECT_EQ(d->programName(), "Init 62");
}

TEST(DravikPresets, EveryPresetPlays) {
  Instance d;
  ASSERT_TRUE(d.ok());
  for (int p = 0; p < 61; ++p) {
    d->setProgram(p);
    d.noteOn(0, 60);
    d.noteOn(0, 64);
    d.noteOn(2, 36);
    const Stereo out = d.render(16384);
    // Controller 123 is All Notes Off, sent on both channels that were played, so that held notes
    // do not run into the next preset.
    d.midi(0, 0xB0, 123, 0);
    d.midi(0, 0xB2, 123, 0);
    // One flag gathers the whole buffer, so a bad preset is reported once and not per sample.
    bool finite = true;
    for (float v : out.left) finite = finite && std::isfinite(v);
    EXPECT_TRUE(finite) << p;
    EXPECT_GT(peak(out.left, 8192), 0.01f) << p;
    EXPECT_LT(peak(out.left), 2.0f) << p;
  }
}

}  // namespace
