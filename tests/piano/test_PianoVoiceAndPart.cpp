// The piano's voice and part on the framework: forwarding to the generators,
// the sustain controller, the part-buffer mix, and voices taken over by
// stealing.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PianoPart.h"
#include "PianoVoice.h"
#include "SynthBase.h"

namespace {

// A framework instance with the piano's voices and part, rendered straight
// through SynthBase.
class Rig : public SynthBase {
 public:
  static constexpr int kVoices = 4;
  Rig() : SynthBase(nullptr, 1, 1) {
    addParts(1, &part, static_cast<int>(sizeof(PianoPart)));
    addVoices(kVoices, &voices[0], static_cast<int>(sizeof(PianoVoice)));
    part.getToneGenerator()->setPiano(true);
  }
  std::vector<float> render(int frames) {
    left.assign(static_cast<std::size_t>(frames), 0.0f);
    right = left;
    float* outs[2] = {left.data(), right.data()};
    processReplacing(nullptr, outs, frames);
    return left;
  }
  PianoVoice voices[kVoices];
  PianoPart part;
  std::vector<float> left, right;
};

TEST(PianoPart, SustainControllerTurnsThePedalOnFrom64) {
  PianoPart part;
  const std::pair<int, bool> cases[] = {{0, false},  {63, false}, {64, true},
                                        {127, true}, {-5, false}, {200, true}};
  for (const auto& [value, on] : cases) {
    part.setSustain(value);
    EXPECT_EQ(part.getToneGenerator()->getSustainPedal(), on) << value;
  }
}

TEST(PianoPart, MixVoicesCopiesForTheFirstPartAndAddsOtherwise) {
  PianoPart part;
  std::vector<float> pl{1, 2}, pr{3, 4}, ml{7, 7}, mr{7, 7};
  part.mixVoices(pl.data(), pr.data(), ml.data(), mr.data(), 2, true);
  EXPECT_EQ(ml, pl);
  part.mixVoices(pl.data(), pr.data(), ml.data(), mr.data(), 2, false);
  EXPECT_EQ(mr, (std::vector<float>{6, 8}));
}

TEST(PianoPart, SampleRateReachesTheToneGeneratorAndTheSoundingVoices) {
  Rig rig;
  rig.noteOn(0, 60, 100, 0);
  rig.setSampleRate(48000.0f);
  EXPECT_EQ(rig.part.getToneGenerator()->getSampleRate(), 48000.0f);
  for (const PianoVoice& v : rig.voices) EXPECT_EQ(v.getGenerator()->getSampleRate(), 48000.0f);
}

TEST(PianoVoice, RendersThroughItsPartsToneGenerator) {
  Rig rig;
  rig.noteOn(0, 69, 127, 0);
  std::vector<float> out = rig.render(2048);
  float peak = 0.0f;
  for (float x : out) peak = std::max(peak, std::fabs(x));
  EXPECT_GT(peak, 0.1f);
  // A voicing switch changes every sounding voice from the next block on.
  rig.part.getToneGenerator()->setPiano(false);
  out = rig.render(512);
  for (float x : out) EXPECT_EQ(x, 0.0f);
}

TEST(PianoVoice, StopSilencesAtOnce) {
  Rig rig;
  rig.noteOn(0, 60, 100, 0);
  rig.render(512);
  rig.allNotesOff(0);
  for (const PianoVoice& v : rig.voices) {
    EXPECT_EQ(v.getGenerator()->getEnvelope(), 0.0f);
    EXPECT_EQ(v.getGenerator()->getState(), PianoNoteGenerator::kStart);
  }
  for (float x : rig.render(256)) EXPECT_EQ(x, 0.0f);
}

TEST(PianoVoice, AStolenVoiceStartsItsNewNoteAfresh) {
  Rig rig;
  // Fill every voice, the first with a low note, then steal for a high one.
  rig.noteOn(0, 30, 1, 0);
  for (int n = 1; n < Rig::kVoices; ++n) rig.noteOn(0, static_cast<uint8_t>(60 + n), 127, 0);
  rig.render(4096);
  rig.noteOn(0, 90, 127, 7);
  const PianoVoice* taken = nullptr;
  for (const PianoVoice& v : rig.voices)
    if (v.getNote() == 90) taken = &v;
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->getGenerator()->getState(), PianoNoteGenerator::kStart);
  const std::vector<float> out = rig.render(256);
  for (float x : out) ASSERT_TRUE(std::isfinite(x));
  // The new note's tables and rates, not the old note's.
  EXPECT_EQ(taken->getGenerator()->getLowerSlot(), 4);
  EXPECT_FLOAT_EQ(taken->getGenerator()->getDecayRate(),
                  0.441f / 44100.0f * (6.0f * 0.014925373f + 61.0f * 0.14925373f));
  // And its pitch: the read position moves on by note 90's frequency a frame.
  const double hz = 440.0 * std::pow(2.0, (90 - 69) / 12.0);
  for (int i = 0; i < 4; ++i) {
    const double before = taken->getGenerator()->getPhase();
    rig.render(1);
    const double step = std::fmod(taken->getGenerator()->getPhase() - before + 1.0, 1.0);
    EXPECT_NEAR(step * 44100.0, hz, 1e-3 * hz) << i;
  }
}

TEST(PianoVoice, GetParameterAsksTheOwner) {
  PianoVoice lonely;
  EXPECT_EQ(lonely.getParameter(0), 0.0f);
}

}  // namespace
