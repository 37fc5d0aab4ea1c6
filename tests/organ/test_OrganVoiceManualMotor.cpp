#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OrganMotor.h"
#include "OrganRig.h"

namespace {

using organ_test::cents;
using organ_test::measureFrequency;
using organ_test::noteHz;
using organ_test::OrganRig;
using organ_test::rms;

TEST(OrganMotor, OnHoldsFullSpeedWithASlightWobble) {
  OrganMotor motor;
  float speed = 1.0f;
  motor.process(512, &speed);
  // Exactly 1 before the wobble, whose phase starts at 0.
  EXPECT_EQ(speed, 1.0f);
  for (int b = 0; b < 200; ++b) {
    speed = 1.0f;
    motor.process(512, &speed);
    EXPECT_NEAR(speed, 1.0f, 4.0f / 44100.0f + 1e-7f);
  }
  // Left to itself the wobble does not build up.
  for (int b = 0; b < 2000; ++b) {
    motor.process(512, &speed);
    ASSERT_NEAR(speed, 1.0f, 4.0f / 44100.0f + 1e-7f);
  }
}

// The wobble stays within +-4/rate of full speed and averages out, however
// the host cuts its blocks.
class MotorBlocks : public ::testing::TestWithParam<int> {};

TEST_P(MotorBlocks, FullSpeedWobblesSlightlyAtAnyBlockLength) {
  const int block = GetParam();
  for (float rate : {44100.0f, 96000.0f}) {
    OrganMotor motor;
    motor.setSampleRate(rate);
    float speed = 1.0f;
    double sum = 0.0;
    int done = 0;
    while (done < 3 * static_cast<int>(rate)) {
      motor.process(block, &speed);
      ASSERT_NEAR(speed, 1.0f, 4.0f / rate + 1e-7f) << "block " << block << " at " << rate;
      sum += static_cast<double>(speed) * block;
      done += block;
    }
    EXPECT_NEAR(sum / done, 1.0, 1e-5) << "block " << block << " at " << rate;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, MotorBlocks, ::testing::Values(1, 16, 64, 512, 8192));

TEST(OrganMotor, AHeldNoteKeepsItsPitchWithSmallBlocks) {
  for (int block : {16, 64, 4096}) {
    OrganRig rig;
    rig.soloUpperDrawbar(2);
    rig.keyDown(0, 69);
    rig.render(8192, block);
    const std::vector<float> out = rig.render(44100, block);
    EXPECT_NEAR(cents(measureFrequency(out, 44100), noteHz(69)), 0.0, 1.0) << "block " << block;
  }
}

TEST(OrganMotor, OffSinksWithItsTimeConstantAndOnComesBack) {
  for (float rate : {44100.0f, 96000.0f}) {
    OrganMotor motor;
    motor.setSampleRate(rate);
    motor.setOn(false);
    float speed = 1.0f;
    const int block = 256;
    for (int done = 0; done < static_cast<int>(rate); done += block) motor.process(block, &speed);
    EXPECT_NEAR(speed, std::exp(-1.0 / 6.3), 0.002) << rate;
    motor.setOn(true);
    for (int done = 0; done < static_cast<int>(rate); done += block) motor.process(block, &speed);
    EXPECT_NEAR(speed, 1.0f, 0.002f);
  }
}

TEST(OrganMotor, ALongBlockOvershootsOnceThenFullSpeed) {
  OrganMotor motor;
  float speed = 0.0f;
  motor.process(20000, &speed);  // longer than 0.227 s at 44100 Hz
  EXPECT_GT(speed, 1.5f);
  motor.process(256, &speed);
  EXPECT_NEAR(speed, 1.0f, 4.0f / 44100.0f + 1e-7f);
  // Off with a block far longer than its time constant stops, no further.
  motor.setOn(false);
  motor.process(1 << 22, &speed);
  EXPECT_GE(speed, 0.0f);
  float bad = NAN;
  motor.process(256, &bad);
  EXPECT_TRUE(std::isfinite(bad));
}

TEST(OrganMotor, PitchFollowsTheMotor) {
  OrganRig rig;
  rig.soloUpperDrawbar(2);
  rig.keyDown(0, 69);
  rig.motor.setOn(false);
  rig.render(44100);
  const std::vector<float> out = rig.render(4410);
  // About e^(-1/6.3) of the pitch after one second, and falling.
  EXPECT_NEAR(measureFrequency(out, 44100) / noteHz(69), std::exp(-1.05 / 6.3), 0.01);
}

TEST(OrganManual, SustainFromControllerValue64) {
  OrganManual manual;
  manual.setSustain(63);
  EXPECT_FALSE(manual.getToneGenerator().getSustain());
  manual.setSustain(64);
  EXPECT_TRUE(manual.getToneGenerator().getSustain());
  manual.setSustain(0);
  EXPECT_FALSE(manual.getToneGenerator().getSustain());
}

TEST(OrganManual, ManualsTakeTheirKindFromTheirIndex) {
  OrganRig rig;
  EXPECT_EQ(rig.upper().getManualKind(), 0);
  EXPECT_EQ(rig.lower().getManualKind(), 1);
  EXPECT_EQ(rig.pedal().getManualKind(), 2);
}

TEST(OrganManual, EachManualsVoicesUseItsOwnToneGenerator) {
  // The same note on the upper (8' alone) and the lower manual (4' alone):
  // two pitches an octave apart.
  OrganRig rig;
  rig.soloUpperDrawbar(2);
  for (int i = 0; i < 7; ++i) rig.lower().setLowerDrawbar(i, i == 1 ? 8.0f : 0.0f);
  rig.keyDown(1, 57);
  std::vector<float> lowerOnly = rig.render(8192);
  EXPECT_NEAR(cents(measureFrequency(lowerOnly, 44100, 1000), 2.0 * noteHz(57)), 0.0, 3.0);
  rig.keyDown(0, 57);
  rig.render(2048);
  const std::vector<float> both = rig.render(8192);
  // The upper's 8' adds the fundamental: the mix is no longer a pure octave.
  EXPECT_GT(rms(both, 0, both.size()), 1.2 * rms(lowerOnly, 1000, lowerOnly.size()));
  rig.keyUp(1, 57);
  rig.render(4096);
  const std::vector<float> upperOnly = rig.render(8192);
  EXPECT_NEAR(cents(measureFrequency(upperOnly, 44100), noteHz(57)), 0.0, 3.0);
}

TEST(OrganVoice, AllNotesOffSilencesAtOnce) {
  OrganRig rig;
  rig.soloUpperDrawbar(2);
  rig.keyDown(0, 60);
  rig.keyDown(0, 64);
  rig.render(1024);
  rig.midi(0xB0, 123, 0);
  const std::vector<float> out = rig.render(256);
  EXPECT_EQ(rms(out, 0, out.size()), 0.0);
  EXPECT_EQ(rig.voices[127].getNoteGenerator().getState(), OrganNoteGenerator::kWaiting);
  EXPECT_EQ(rig.voices[127].getParameter(3), 0.0f);
}

TEST(OrganVoice, VoicesDroppedByATransposeStartAfreshLater) {
  OrganRig rig;
  rig.soloUpperDrawbar(2);
  rig.keyDown(0, 100);
  rig.render(1024);
  rig.manuals[0].setOctave(4);  // key 112 leaves the organ's range: dropped
  rig.render(256);
  rig.manuals[0].setOctave(3);
  rig.keyDown(0, 60);
  const std::vector<float> out = rig.render(256);
  // From silence, not from the old note's level (0.08 at full envelope).
  EXPECT_LT(std::fabs(out[0]), 0.005f);
  EXPECT_LT(std::fabs(out[1]), 0.005f);
}

}  // namespace
