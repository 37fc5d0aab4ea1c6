// The note's per-slice poll of the parameters into the engine.

#include <cmath>
#include <limits>

#include "LocalKestrin.h"
#include "SignalMeasures.h"

namespace kestrin_au_test {
namespace {

using Call = TestNote::PollCall;

// One engine call seen by the recorder, with its argument as a float, so switches, choices and
// plain values compare in the same way.
struct Recorded {
  Call call;
  float value;
};

// Each test stores parameters in the synth, renders a slice and compares the calls that reached
// the engine. The recorder is attached before any note starts, so the very first poll is seen too.
class PollTest : public ::testing::Test {
 protected:
  void SetUp() override { k.synth.note().setPollRecorder(&recorder); }
  std::vector<Recorded> poll(UInt32 frames = 64) {
    // Without this reset the entries of earlier renders would be returned again.
    recorder.count = 0;
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // vector.
    EXPECT_EQ(k.render(frames), noErr);
    std::vector<Recorded> out;
    for (int i = 0; i < recorder.count; ++i) out.push_back({recorder.call[i], recorder.value[i]});
    return out;
  }
  // A failed ASSERT here leaves this helper, not the test that called it.
  void startNote() { ASSERT_EQ(k.midi(0x90, 60, 100), noErr); }

  LocalKestrin k;
  TestNote::PollRecorder recorder;
};

TEST_F(PollTest, NothingIsPolledBeforeTheFirstNote) {
  EXPECT_TRUE(poll().empty());
  EXPECT_EQ(k.synth.note().engine().getSampleRate(), 44100.0f);
}

TEST_F(PollTest, TheFirstPollGivesEveryValueInOrderAndTheNextNothing) {
  const double rate = 48000.0;
  // The rate changes before the note starts, so 48000 has to arrive with the first poll.
  k.synth.SetProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, &rate, sizeof rate);
  startNote();
  const std::vector<Recorded> expected = {
      {Call::SampleRate, 48000.0f},
      {Call::Voice, 0},
      {Call::Level, 0.8f},
      {Call::Expression, 1.0f},
      {Call::EffectAmount, 0.7f},
      {Call::Brilliance, 0.5f},
      {Call::PortamentoRatio, 0.063f},
      {Call::VibratoRepeatSpeed, 1.0f / 4.45f},
      {Call::RepeatSw, 0},
      {Call::PortamentoSw, 0},
      {Call::PitchBendEffectSw, 0},
      {Call::WowEffectSw, 0},
      {Call::GrowlEffectSw, 0},
      {Call::BrillianceEffectSw, 0},
      {Call::VolumeEffectSw, 0},
      {Call::VibratoEffectSw, 0},
      {Call::Legato, 0},
      {Call::NotePriority, 2},
      {Call::OctaveTranspose, 2.0f},
  };
  const auto got = poll();
  // Stops on a size mismatch, because the loop indexes both lists by the same i.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].call, expected[i].call) << i;
    EXPECT_FLOAT_EQ(got[i].value, expected[i].value) << i;
  }
  EXPECT_EQ(k.synth.note().engine().getSampleRate(), 48000.0f);
  EXPECT_TRUE(poll().empty());
}

// Selectors 18 to 32 stand for buttons 0 to 14, and a bank of 1 or more adds 15. Selector 20 in
// bank 1.0 gives 2 + 15 = 17, while bank 0.9 still gives 2. With 19 and 25 both on, 25 wins: 7.
TEST_F(PollTest, VoiceFollowsBankAndTheLastSelectorThatIsOn) {
  startNote();
  poll();
  const struct {
    float bank;
    std::vector<AudioUnitParameterID> on;
    int voice;
  } cases[] = {
      {1.0f, {20}, 17}, {0.9f, {20}, 2},   {0.0f, {19, 25}, 7},
      {0.0f, {}, 7},  // all selectors off: the button stays
      {5.0f, {32}, 29}, {-1.0f, {32}, 14}, {std::numeric_limits<float>::quiet_NaN(), {18}, 0},
  };
  for (const auto& c : cases) {
    // Clears the previous row's selectors. The row with none on depends on its place, as it
    // expects the 7 left by the row before.
    for (AudioUnitParameterID id = 18; id <= 32; ++id) k.store(id, 0.0f);
    for (AudioUnitParameterID id : c.on) k.store(id, 1.0f);
    k.store(33, c.bank);
    poll();
    // Reads the engine rather than the record, since an unchanged voice makes no call.
    EXPECT_EQ(k.synth.note().engine().getCurrentVoice(), c.voice) << c.bank;
  }
  // A selector holding not-a-number does not select.
  k.store(33, 0.0f);
  k.store(18, 1.0f);
  // Selector 23 comes after 18 and would give voice 5 if not-a-number counted as on.
  k.store(23, std::numeric_limits<float>::quiet_NaN());
  poll();
  EXPECT_EQ(k.synth.note().engine().getCurrentVoice(), 0);
}

TEST_F(PollTest, SwitchesAndChoicesAreTruncatedSafely) {
  startNote();
  // Takes the first poll, which reports everything, so that the rows below see only changes.
  poll();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The rows build on each other. 0.99 truncates to 0, which is already set, so no call follows;
  // not-a-number gives 0 and is a call only because the row before set 1. Octave 1.5 truncates to
  // the default 1. Priorities beyond the int range stop at its ends.
  const struct {
    AudioUnitParameterID id;
    float value;
    bool called;
    Call call;
    float passed;
  } cases[] = {
      {6, 0.99f, false, Call::PitchBendEffectSw, 0},
      {6, 1.0f, true, Call::PitchBendEffectSw, 1},
      {6, nan, true, Call::PitchBendEffectSw, 0},  // back to off
      {12, 2.0f, true, Call::RepeatSw, 2},
      {16, 1.5f, false, Call::OctaveTranspose, 0},
      {16, 0.0f, true, Call::OctaveTranspose, 1.0f},
      {16, 7.0f, false, Call::OctaveTranspose, 0},  // no such octave: unchanged
      {15, 1e30f, true, Call::NotePriority, 2147483647.0f},
      {15, -1e30f, true, Call::NotePriority, -2147483648.0f},
  };
  for (const auto& c : cases) {
    k.store(c.id, c.value);
    const auto got = poll();
    if (!c.called) {
      EXPECT_TRUE(got.empty()) << c.id << " " << c.value;
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << c.id << " " << c.value;
    EXPECT_EQ(got[0].call, c.call);
    EXPECT_EQ(got[0].value, c.passed);
  }
}

// The engine receives the reciprocal of the speed: 2 gives 0.5. Zero, negative and not-a-number
// speeds give 1, and infinity gives 0.1, the same as speed 10.
TEST_F(PollTest, VibratoRepeatSpeedAlwaysGivesAFinitePeriod) {
  startNote();
  poll();
  const struct {
    float speed;
    float period;
  } cases[] = {{2.0f, 0.5f},
               {0.0f, 1.0f},
               {-3.0f, 1.0f},
               {10.0f, 0.1f},
               // Above the published range the speed is passed on as it is.
               {20.0f, 0.05f},
               {1000.0f, 0.001f},
               {std::numeric_limits<float>::max(), 1.0f / std::numeric_limits<float>::max()},
               {std::numeric_limits<float>::infinity(), 0.1f},
               {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
  for (const auto& c : cases) {
    k.store(5, c.speed);
    const auto got = poll();
    ASSERT_EQ(got.size(), 1u) << c.speed;
    EXPECT_EQ(got[0].call, Call::VibratoRepeatSpeed);
    EXPECT_FLOAT_EQ(got[0].value, c.period) << c.speed;
    // Speeds 0 and -3 share the period 1, so going back to the default between rows makes each row
    // a change that is polled.
    k.store(5, 4.45f);
    poll();
  }
  // The fastest speeds still render a finite voice, with vibrato and with
  // the repeat effect.
  k.store(5, std::numeric_limits<float>::max());
  k.store(11, 1.0f);
  k.midi(0xB0, 1, 127);
  for (const float repeat : {0.0f, 1.0f}) {
    k.store(12, repeat);
    for (int i = 0; i < 16; ++i) {
      poll(512);
      EXPECT_TRUE(qnl::test::allFinite(k.buffers[0])) << repeat;
    }
  }
}

// A new note after cleanup and initialise repeats no call, because the values last sent are still
// remembered.
TEST_F(PollTest, CachesOutliveAReinitialise) {
  startNote();
  poll();
  k.synth.DoCleanup();
  ASSERT_EQ(k.synth.DoInitialize(), noErr);
  startNote();
  EXPECT_TRUE(poll().empty());
  // Shows that the empty poll above came from unchanged values and not from a recorder or poll
  // that had stopped working.
  k.store(0, 0.5f);
  const auto got = poll();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].call, Call::Level);
}

}  // namespace
}  // namespace kestrin_au_test
