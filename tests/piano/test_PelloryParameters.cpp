// Parameters as the host sees them (names, labels, displays, switches), the
// MIDI controller map on every channel, program changes and the on-screen
// key pseudo-parameters.

#include "PelloryTestSupport.h"

using namespace pellory_test;

namespace {

TEST(PelloryParameters, NamesLabelsAndDisplays) {
  Instance p;
  ASSERT_TRUE(p.ok());
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(p->parameterName(i), kNames[i]) << i;
    EXPECT_EQ(p->parameterLabel(i), ".") << i;
  }
  EXPECT_EQ(p->parameterName(21), "Dummy21");
  EXPECT_EQ(p->parameterName(-1), "Dummy-1");
  EXPECT_EQ(p->parameterName(12345), "Dummy123");
  EXPECT_EQ(p->parameterLabel(500), ".");
  EXPECT_EQ(p->parameterDisplay(7), "0.70000");
  EXPECT_EQ(p->parameterDisplay(0), "1.00000");
  EXPECT_EQ(p->parameterDisplay(21), "");
  EXPECT_EQ(p->getParameter(21), 0.0f);
  EXPECT_EQ(p->getParameter(-3), 0.0f);
  // Values outside 0 to 1 are held at the nearest end.
  p->setParameter(16, 1.5f);
  EXPECT_EQ(p->getParameter(16), 1.0f);
}

TEST(PelloryParameters, VoicingSwitchesAreOnOnlyAboveOneHalf) {
  // With the Piano switch the only voicing, 0.5 silences the piano, 0.51
  // sounds it.
  for (const auto& [value, sounds] : {std::pair{0.5f, false}, std::pair{0.51f, true}}) {
    Instance p;
    ASSERT_TRUE(p.ok());
    p->setParameter(0, value);
    p.noteOn(60);
    const Stereo out = p.render(8192);
    EXPECT_EQ(peak(out.left) > 0.01f, sounds) << value;
  }
}

TEST(PelloryParameters, SwitchControllersStepInEighths) {
  const std::pair<int, float> cases[] = {{0, 0.0f},    {14, 0.0f},    {15, 0.125f},
                                         {62, 0.375f}, {78, 0.5f},    {79, 0.625f},
                                         {110, 0.75f}, {126, 0.875f}, {127, 1.0f}};
  Instance p;
  ASSERT_TRUE(p.ok());
  for (const auto& [value, expected] : cases) {
    p.controller(16, static_cast<uint8_t>(value));
    EXPECT_EQ(p->getParameter(0), expected) << value;
  }
}

TEST(PelloryParameters, ControllerMapOnEveryChannel) {
  struct Case {
    uint8_t controller, value, channel;
    int param;
    float expected;
  };
  const Case cases[] = {
      {7, 127, 4, 7, 1.0f},    {7, 0, 0, 7, 0.0f},      {70, 127, 9, 8, 1.0f},
      {12, 127, 15, 15, 1.0f}, {13, 79, 1, 12, 0.625f}, {14, 111, 2, 9, 0.875f},
      {17, 127, 0, 1, 1.0f},   {18, 95, 3, 2, 0.75f},   {19, 127, 5, 3, 1.0f},
      {20, 127, 6, 4, 1.0f},   {21, 127, 7, 5, 1.0f},   {22, 127, 8, 6, 1.0f},
  };
  for (const Case& c : cases) {
    Instance p;
    ASSERT_TRUE(p.ok());
    p.host.clearAutomation();
    p.controller(c.controller, c.value, c.channel);
    EXPECT_FLOAT_EQ(p->getParameter(c.param), c.expected) << int(c.controller);
    // Stored in the program and told to the host, as a host change would be.
    const std::vector<AutomationNotice> notices = p.host.automation();
    ASSERT_EQ(notices.size(), 1u) << int(c.controller);
    EXPECT_EQ(notices[0].index, c.param);
    EXPECT_FLOAT_EQ(notices[0].value, c.expected);
    p->setProgram(1);
    p->setProgram(0);
    EXPECT_FLOAT_EQ(p->getParameter(c.param), c.expected) << int(c.controller);
  }
  // Controller 7 at 64 is 64/127 in single precision.
  Instance p;
  ASSERT_TRUE(p.ok());
  p.controller(7, 64, 5);
  EXPECT_EQ(p->getParameter(7), 64.0f * (1.0f / 127.0f));
}

TEST(PelloryParameters, UnmappedControllersChangeNothing) {
  Instance p;
  ASSERT_TRUE(p.ok());
  p.host.clearAutomation();
  for (const uint8_t c : {0, 1, 10, 15, 23, 63, 65, 71, 122}) p.controller(c, 127);
  EXPECT_TRUE(p.host.automation().empty());
  for (int i = 0; i < 21; ++i) EXPECT_FLOAT_EQ(p->getParameter(i), kDefaults[i]) << i;
}

TEST(PelloryParameters, ExpressionScalesTheOutputAndStoresNothing) {
  Instance full, half;
  ASSERT_TRUE(full.ok() && half.ok());
  half.host.clearAutomation();
  half.controller(11, 64, 3);
  EXPECT_TRUE(half.host.automation().empty());
  for (int i = 0; i < 21; ++i) EXPECT_FLOAT_EQ(half->getParameter(i), kDefaults[i]) << i;
  // At its top the controller gives an expression of exactly 1: the sound
  // of an instance that never received it.
  Instance top;
  ASSERT_TRUE(top.ok());
  top.controller(11, 127);
  for (Instance* p : {&full, &half, &top}) p->noteOn(60);
  const Stereo a = full.render(44100), b = half.render(44100), t = top.render(44100);
  EXPECT_EQ(t.left, a.left);
  // The gain follows x squared: (64/127)^2, once both gains have settled.
  EXPECT_NEAR(rms(b.left, 22050, 44100) / rms(a.left, 22050, 44100),
              (64.0 / 127.0) * (64.0 / 127.0), 0.01);
  // It survives a program change.
  half->setProgram(2);
  EXPECT_EQ(half.host.automation().size(), 21u);
}

TEST(PelloryParameters, SustainControllersHoldReleasedNotes) {
  for (const uint8_t controller : {64, 66}) {
    Instance held, free;
    ASSERT_TRUE(held.ok() && free.ok());
    held.controller(controller, 100, 7);  // any channel
    for (Instance* p : {&held, &free}) {
      p->noteOn(60);
      p->render(4410);
      p->noteOff(60);
    }
    const Stereo h = held.render(22050), f = free.render(22050);
    EXPECT_GT(rms(h.left, 17640, 22050), 20.0 * rms(f.left, 17640, 22050) + 1e-4)
        << int(controller);
    // Lifting the pedal (below 64) lets the note go.
    held.controller(controller, 63);
    const Stereo after = held.render(44100);
    EXPECT_LT(peak(after.left, 40000), 1e-3f) << int(controller);
  }
}

TEST(PelloryParameters, ProgramChangeOnAnyChannelSelectsTheProgram) {
  Instance p;
  ASSERT_TRUE(p.ok());
  p->setProgram(3);
  p->setParameter(13, 0.9f);
  p->setProgram(0);
  p.host.clearAutomation();
  p.midi(17, 0xC9, 3);
  EXPECT_EQ(p->program(), 3);
  const std::vector<AutomationNotice> notices = p.host.automation();
  ASSERT_EQ(notices.size(), 21u);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(notices[static_cast<std::size_t>(i)].index, i);
  EXPECT_FLOAT_EQ(notices[13].value, 0.9f);
  EXPECT_EQ(p->programName(), "Init 4");
}

TEST(PelloryParameters, OnScreenKeysPlayNotes29To96) {
  for (const auto& [index, note] : {std::pair{500, 29}, std::pair{531, 60}, std::pair{567, 96}}) {
    Instance p;
    ASSERT_TRUE(p.ok());
    p.host.clearAutomation();
    p->setParameter(index, 1.0f);
    EXPECT_TRUE(p.host.automation().empty());  // never stored or told
    EXPECT_EQ(p->getParameter(index), 0.0f);
    const Stereo down = p.render(16384);
    const double f =
        fundamental(down.left, 6000, 4096, 44100.0, noteHz(note) * 0.8, noteHz(note) * 1.25);
    EXPECT_NEAR(cents(f, noteHz(note)), 0.0, 3.0) << index;
    p->setParameter(index, 0.0f);
    const Stereo up = p.render(44100);
    EXPECT_LT(peak(up.left, 30000), 1e-3f) << index;
  }
}

TEST(PelloryParameters, KeysPlayAtVelocityHundredThroughTheVelocityCurve) {
  Instance key, midi;
  ASSERT_TRUE(key.ok() && midi.ok());
  key->setParameter(531, 1.0f);
  midi.noteOn(60, 100);
  const Stereo a = key.render(8192), b = midi.render(8192);
  for (std::size_t i = 0; i < a.left.size(); ++i) ASSERT_EQ(a.left[i], b.left[i]) << i;
}

TEST(PelloryParameters, IndicesBesideTheKeysDoNothing) {
  Instance p;
  ASSERT_TRUE(p.ok());
  p.host.clearAutomation();
  for (const int index : {499, 568, 21, -1, 1000}) p->setParameter(index, 1.0f);
  EXPECT_TRUE(p.host.automation().empty());
  const Stereo out = p.render(8192);
  EXPECT_LT(peak(out.left), 1e-3f);
}

TEST(PelloryParameters, VelocityOffsetAndSensitivityShapeTheLevel) {
  // Sensitivity 0 with offset 0.5: every velocity plays at one half.
  Instance soft, hard;
  ASSERT_TRUE(soft.ok() && hard.ok());
  for (Instance* p : {&soft, &hard}) {
    (*p)->setParameter(19, 0.5f);
    (*p)->setParameter(20, 0.0f);
  }
  soft.noteOn(60, 10);
  hard.noteOn(60, 127);
  const Stereo a = soft.render(8192), b = hard.render(8192);
  for (std::size_t i = 0; i < a.left.size(); ++i) ASSERT_EQ(a.left[i], b.left[i]) << i;
  EXPECT_GT(peak(a.left), 0.01f);
}

}  // namespace

// Switching the reverb off clears it, also when it is switched on again
// before the next block: two controller-12 messages at one offset, or two
// calls between blocks. The tail then ends at once, as after a block with the
// reverb off; without the toggle it rings on.
TEST(PelloryParameters, TheReverbSwitchedOffAndOnWithinOneBlockIsCleared) {
  enum class Toggle { kNone, kControllers, kCalls, kBlockApart };
  const auto tailAfter = [](Toggle toggle) {
    Instance p;
    EXPECT_TRUE(p.ok());
    p->setParameter(15, 1.0f);  // reverb on
    p->setParameter(17, 1.0f);  // the longest
    for (uint8_t note : {48, 55, 60, 64, 67}) p.noteOn(note, 127);
    p.render(22050);
    for (uint8_t note : {48, 55, 60, 64, 67}) p.noteOff(note);
    p.render(44100);  // the notes have died away; the reverb has not
    switch (toggle) {
      case Toggle::kNone:
        break;
      case Toggle::kControllers: {
        qnl::host::MidiEventList list(4);
        list.addMidi(10, 0xB0, 12, 0);
        list.addMidi(10, 0xB0, 12, 127);
        p->processEvents(list);
        break;
      }
      case Toggle::kCalls:
        p->setParameter(15, 0.0f);
        p->setParameter(15, 1.0f);
        break;
      case Toggle::kBlockApart:
        p->setParameter(15, 0.0f);
        p.render(kBlock);
        p->setParameter(15, 1.0f);
        break;
    }
    return rms(p.render(8192).left);
  };
  const float ringing = tailAfter(Toggle::kNone);
  const float cleared = tailAfter(Toggle::kBlockApart);
  EXPECT_GT(ringing, 1e-3f);
  EXPECT_LT(cleared, ringing * 0.01f);
  EXPECT_LE(tailAfter(Toggle::kControllers), cleared) << "two controller-12 messages at one offset";
  EXPECT_LE(tailAfter(Toggle::kCalls), cleared) << "two calls between blocks";
}
