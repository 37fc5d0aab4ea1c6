// The MIDI handlers: the controller map with its thresholds and
// notifications (through the test host), and what reaches the engine.

#include "KestrinAUTestSupport.h"
#include "LocalKestrin.h"

namespace kestrin_au_test {
namespace {

// Rows share one instance, so a row must also replace what earlier rows left. Neighbouring rows
// sit on either side of a threshold: 64 gives 0 and 65 gives 1 for a switch, while 42/43 and 85/86
// part the choices 0, 1 and 2. Continuous controllers scale over 127 into the parameter's range,
// so controller 76 runs from 1 to 10.
TEST(KestrinAUControllers, MapAndThresholds) {
  Kestrin k = startedKestrin();
  const struct {
    int controller, value;
    AudioUnitParameterID id;
    float expected;
  } cases[] = {
      {5, 127, 4, 1.0f},  {7, 0, 0, 0.0f},        {11, 64, 1, 64.0f / 127.0f},
      {70, 127, 2, 1.0f}, {74, 1, 3, 1.0f / 127}, {76, 127, 5, 10.0f},
      {76, 0, 5, 1.0f},   {16, 42, 16, 0.0f},     {16, 43, 16, 1.0f},
      {16, 85, 16, 1.0f}, {16, 86, 16, 2.0f},     {17, 42, 15, 0.0f},
      {17, 85, 15, 1.0f}, {17, 86, 15, 2.0f},     {18, 64, 12, 0.0f},
      {18, 65, 12, 1.0f}, {20, 64, 6, 0.0f},      {20, 65, 6, 1.0f},
      {21, 127, 7, 1.0f}, {22, 65, 8, 1.0f},      {23, 65, 9, 1.0f},
      {24, 65, 10, 1.0f}, {25, 65, 11, 1.0f},     {25, 64, 11, 0.0f},
      {65, 65, 13, 1.0f}, {65, 64, 13, 0.0f},     {68, 65, 14, 1.0f},
      {26, 5, 33, 1.0f},  {26, 0, 33, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "controller " << c.controller << " value " << c.value);
    Notifications n(k->unit());
    ASSERT_EQ(k->midi(0xB3, static_cast<uint8_t>(c.controller), static_cast<uint8_t>(c.value)),
              noErr);
    EXPECT_FLOAT_EQ(*k->parameter(c.id), c.expected);
    // Exactly one notification is expected, even where nothing changes: controller 18 with 64
    // leaves parameter 12 at its default of 0 and is still reported.
    EXPECT_EQ(n.take(), std::vector<AudioUnitParameterID>{c.id});
  }
}

// Controller 71 counts voices from 1 across both banks, 27 counts buttons from 1 within a bank.
// Value 17 becomes voice 16 = 15 + 1, so the bank goes to 1 and parameter 18 + 1 = 19 to 1; value
// 3 on controller 27 selects 18 + 2 = 20. The last loop relies on 20 still being selected.
TEST(KestrinAUControllers, VoiceAndBankControllers) {
  Kestrin k = startedKestrin();
  {
    Notifications n(k->unit());
    k->midi(0xB0, 71, 17);  // voice 16: second bank, button 1
    std::vector<AudioUnitParameterID> expected;
    for (AudioUnitParameterID id = 18; id <= 32; ++id) expected.push_back(id);
    expected.push_back(33);
    EXPECT_EQ(n.take(), expected);
    EXPECT_EQ(*k->parameter(33), 1.0f);
    for (AudioUnitParameterID id = 18; id <= 32; ++id)
      EXPECT_EQ(*k->parameter(id), id == 19 ? 1.0f : 0.0f) << id;
  }
  {
    Notifications n(k->unit());
    k->midi(0xB0, 27, 3);  // button 2: the zeros at once, the selected one last
    std::vector<AudioUnitParameterID> expected;
    for (AudioUnitParameterID id = 18; id <= 32; ++id)
      if (id != 20) expected.push_back(id);
    expected.push_back(20);
    EXPECT_EQ(n.take(), expected);
    EXPECT_EQ(*k->parameter(20), 1.0f);
  }
  // Values just outside the fifteen buttons (0, 16) and the thirty voices (0, 31) are dropped
  // without an error, as are controllers that set no parameter.
  for (const auto& [controller, value] : std::vector<std::pair<int, int>>{{27, 0},
                                                                          {27, 16},
                                                                          {71, 0},
                                                                          {71, 31},
                                                                          {1, 100},
                                                                          {64, 127},
                                                                          {66, 127},
                                                                          {126, 1},
                                                                          {3, 50}}) {
    Notifications n(k->unit());
    EXPECT_EQ(k->midi(0xB0, static_cast<uint8_t>(controller), static_cast<uint8_t>(value)), noErr);
    EXPECT_TRUE(n.take().empty()) << controller << " " << value;
    EXPECT_EQ(*k->parameter(20), 1.0f);
  }
}

// Controller 7 with 0 sets the volume to 0 on a started unit, so the untouched 0.8 shows that the
// refused message had no effect.
TEST(KestrinAUControllers, MidiIsRefusedUntilInitialised) {
  Kestrin k = openKestrin();
  EXPECT_EQ(k->midi(0xB0, 7, 0), kAudioUnitErr_Uninitialized);
  EXPECT_EQ(*k->parameter(0), 0.8f);
}

TEST(KestrinAUEngineMidi, NotesBendPressureWheelAndSustainReachTheEngine) {
  LocalKestrin k;
  k.midi(0x95, 60, 90, 12);
  k.render(8);
  EXPECT_EQ(k.probe().stack(), std::vector<int>{60});
  EXPECT_EQ(k.probe().topDelay(), 4);  // 12 frames into the slice, 8 rendered
  k.render(64);

  // The two data bytes form msb * 128 + lsb; less 8192 and divided by 8191, that is the bend. 127,
  // 127 makes 16383 and gives 8191 / 8191 = 1, while 0, 0 reaches slightly beyond -1.
  const struct {
    int lsb, msb;
    double bend;
  } bends[] = {{0, 64, 0.0}, {127, 127, 1.0}, {0, 0, -8192.0 / 8191.0}};
  for (const auto& b : bends) {
    k.midi(0xE0, static_cast<UInt32>(b.lsb), static_cast<UInt32>(b.msb));
    k.render(8);
    EXPECT_NEAR(k.probe().bendSum(), b.bend, 1e-6) << b.lsb << " " << b.msb;
  }

  // Pressure and the wheel drive the switched effects (vibrato here).
  k.store(11, 1.0f);
  k.render(8);
  k.midi(0xD0, 127, 0);
  k.render(8);
  EXPECT_NEAR(k.probe().vibratoEffect(), 0.635f * 0.7f, 1e-5);
  // Pressure is still at 127 here, yet the effect falls to 0: the later of wheel and pressure
  // decides, they are not added.
  k.midi(0xB0, 1, 0);
  k.render(8);
  EXPECT_NEAR(k.probe().vibratoEffect(), 0.0f, 1e-7);

  k.midi(0x80, 60, 0);
  k.midi(0x90, 62, 100);
  k.midi(0x90, 62, 0);  // velocity 0 ends the note
  k.render(64);
  EXPECT_TRUE(k.probe().stack().empty());
}

// About eight wheel messages arrive between renders, with no note sounding. They must be taken up
// all the same, or a backlog could cost the note that follows.
TEST(KestrinAUEngineMidi, ControllersWhileNoNoteSoundsReachTheEngineAndLoseNoNote) {
  LocalKestrin k;
  k.store(11, 1.0f);
  // A long wheel movement before the first note, a slice at a time.
  for (int i = 0; i < 4000; ++i) {
    k.midi(0xB0, 1, static_cast<UInt32>(i % 128));
    if (i % 8 == 0) k.render(16);
  }
  k.midi(0x90, 60, 100);
  k.render(16);
  EXPECT_EQ(k.probe().stack(), std::vector<int>{60});
  // After all sound off the note rests; the pitch wheel still arrives.
  k.midi(0xB0, 120, 0);
  k.render(16);
  k.midi(0xE0, 127, 127);
  k.render(16);
  EXPECT_FALSE(k.synth.note().IsActive());
  EXPECT_NEAR(k.probe().bendSum(), 1.0, 1e-6);
}

// No note-off is sent for 60 or 64, so only the message or the reset can remove them. A leftover
// would show twice: beside 72 in the stack, and again as the note to fall back to once 72 is
// released.
TEST(KestrinAUEngineMidi, AllNotesOffAllSoundOffAndResetEmptyTheEngine) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    LocalKestrin k;
    k.midi(0x90, 60, 100);
    k.midi(0x90, 64, 100);
    k.render(64);
    ASSERT_EQ(k.probe().stack().size(), 2u);
    if (how == 0) k.midi(0xB0, 123, 0);
    if (how == 1) k.midi(0xB0, 120, 0);
    if (how == 2) k.synth.Reset(kAudioUnitScope_Global, 0);
    k.midi(0x90, 72, 100);  // the next note starts the instrument's note again
    k.render(64);
    EXPECT_EQ(k.probe().stack(), std::vector<int>{72});
    k.midi(0x80, 72, 0);
    k.render(64);
    EXPECT_TRUE(k.probe().stack().empty());  // nothing left to fall back to
    EXPECT_FALSE(k.probe().gate());
  }
}

}  // namespace
}  // namespace kestrin_au_test
