// What a listener hears, measured: the pitch of held notes across the
// keyboard for every voicing at two sample rates, loudness by velocity,
// decay by register, sample-accurate starts, pitch bend, a full keyboard of
// voices and voice stealing, and long silences with every effect on.

#include <cmath>

#include "PelloryTestSupport.h"

using namespace pellory_test;

namespace {

struct Voicing {
  const char* name;
  std::vector<std::pair<int, float>> params;  // index, value
  int lowestNote, highestNote;                // measured from and up to these notes
};

const Voicing kVoicings[] = {
    {"Piano", {}, 28, 100},
    {"PianoPP", {{0, 0.0f}, {1, 1.0f}}, 28, 100},
    {"Harpsi", {{0, 0.0f}, {2, 1.0f}}, 28, 88},
    {"HarpsiPP", {{0, 0.0f}, {3, 1.0f}}, 28, 88},
    {"Lute", {{0, 0.0f}, {4, 1.0f}}, 28, 88},
    {"OrganMod", {{5, 1.0f}}, 28, 100},
    // The accent's sine alone fades within about 2600 samples: too few
    // periods of the lowest notes to measure.
    {"Accenter", {{0, 0.0f}, {6, 1.0f}}, 40, 100},
};

TEST(PellorySound, HeldNotesAreInTuneAcrossTheKeyboardForEveryVoicing) {
  for (const double rate : {44100.0, 96000.0}) {
    for (const Voicing& voicing : kVoicings) {
      for (int note = voicing.lowestNote; note <= voicing.highestNote; note += 12) {
        Instance p(rate);
        ASSERT_TRUE(p.ok());
        for (const auto& [index, value] : voicing.params) p->setParameter(index, value);
        p.noteOn(static_cast<uint8_t>(note), 100);
        const int frames = static_cast<int>(rate * 0.25);
        const Stereo out = p.render(frames);
        // Early enough for the accent's sine, past the attack for the rest.
        const auto from = static_cast<std::size_t>(rate * 0.02);
        const auto window =
            static_cast<std::size_t>(std::max(rate * 0.05, 3.0 * rate / noteHz(note)));
        const double f =
            fundamental(out.left, from, window, rate, noteHz(note) * 0.8, noteHz(note) * 1.25);
        EXPECT_NEAR(cents(f, noteHz(note)), 0.0, 3.0)
            << voicing.name << " note " << note << " at " << rate << " Hz";
      }
    }
  }
}

TEST(PellorySound, BothOutputsCarryTheSameSignal) {
  Instance p;
  ASSERT_TRUE(p.ok());
  for (int i = 12; i <= 15; i += 3) p->setParameter(i, 1.0f);  // phaser and reverb
  p.noteOn(48);
  p.noteOn(67);
  const Stereo out = p.render(8192);
  // The phaser and equaliser give one signal; the reverb adds its own
  // stereo tails, so compare with it off.
  Instance dry;
  ASSERT_TRUE(dry.ok());
  dry->setParameter(12, 1.0f);
  dry.noteOn(48);
  dry.noteOn(67);
  const Stereo d = dry.render(8192);
  EXPECT_EQ(d.left, d.right);
  EXPECT_NE(out.left, out.right);
}

TEST(PellorySound, HigherVelocitiesPlayLouder) {
  double last = 0.0;
  for (const uint8_t velocity : {20, 50, 80, 110, 127}) {
    Instance p;
    ASSERT_TRUE(p.ok());
    p.noteOn(60, velocity);
    const Stereo out = p.render(22050);
    const double level = rms(out.left, 4410, 22050);
    EXPECT_GT(level, last * 1.1) << int(velocity);
    last = level;
  }
}

TEST(PellorySound, TrebleNotesDecayFasterThanBassNotes) {
  // Frames until a note has fallen 30 dB below its level just after the
  // attack.
  auto decayFrames = [](uint8_t note) {
    Instance p;
    p.noteOn(note);
    const Stereo out = p.render(44100 * 8);
    const double start = rms(out.left, 2205, 4410);
    for (std::size_t i = 4410; i + 2205 < out.left.size(); i += 2205)
      if (rms(out.left, i, i + 2205) < start * 0.0316) return static_cast<double>(i);
    return static_cast<double>(out.left.size());
  };
  const double bass = decayFrames(36), middle = decayFrames(60), treble = decayFrames(84);
  EXPECT_GT(bass, 1.5 * middle);
  EXPECT_GT(middle, 1.5 * treble);
}

TEST(PellorySound, ANoteAtOffsetFiveIsSilentForExactlyFiveFrames) {
  Instance quiet, note;
  ASSERT_TRUE(quiet.ok() && note.ok());
  note.noteOn(60, 100, 5);
  const Stereo q = quiet.render(kBlock), n = note.render(kBlock);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(n.left[i], q.left[i]) << i;
  EXPECT_NE(n.left[5], q.left[5]);
}

TEST(PellorySound, ANoteOnAndItsNoteOffInOneBlockBothTakeEffect) {
  Instance p;
  ASSERT_TRUE(p.ok());
  MidiEventList events(4);
  events.addMidi(10, 0x90, 60, 100);
  events.addMidi(200, 0x80, 60, 0);
  p->processEvents(events);
  const Stereo out = p.render(44100);
  EXPECT_GT(peak(out.left, 0, kBlock), 1e-3f);
  EXPECT_LT(peak(out.left, 30000), 1e-4f);
}

TEST(PellorySound, PitchBendReachesTwoSemitones) {
  for (const auto& [lsb, msb, semitones] : {std::tuple{0x7F, 0x7F, 2.0}, std::tuple{0, 0, -2.0}}) {
    Instance p;
    ASSERT_TRUE(p.ok());
    p.midi(0, 0xE0, static_cast<uint8_t>(lsb), static_cast<uint8_t>(msb));
    p.noteOn(60);
    const Stereo out = p.render(16384);
    const double expected = noteHz(60) * std::pow(2.0, semitones / 12.0);
    // Linear between the two table notes: within 1 % of the exact pitch.
    const double f = fundamental(out.left, 4410, 4096, 44100.0, expected * 0.8, expected * 1.25);
    EXPECT_NEAR(f / expected, 1.0, 0.01) << semitones;
  }
}

TEST(PellorySound, NotesOnOtherChannelsAreNotPlayed) {
  Instance p;
  ASSERT_TRUE(p.ok());
  p.noteOn(60, 100, 0, 1);
  EXPECT_LT(peak(p.render(8192).left), 1e-3f);
}

// Sends 128 note-ons at `velocity` at once, so every voice sounds, and
// renders half a second of them.
Stereo holdEveryVoice(Instance& p, uint8_t velocity) {
  MidiEventList events(256);
  for (int i = 0; i < 128; ++i) events.addMidi(0, 0x90, static_cast<uint8_t>(i % 127), velocity);
  p.plugin->processEvents(events);
  return p.render(22050);
}

TEST(PellorySound, AHundredAndTwentyEightVoicesRenderCleanlyAndANewNoteSteals) {
  Instance full, stolen;
  ASSERT_TRUE(full.ok() && stolen.ok());
  for (Instance* p : {&full, &stolen}) {
    const Stereo out = holdEveryVoice(*p, 127);
    for (float x : out.left) ASSERT_TRUE(std::isfinite(x));
    EXPECT_GT(peak(out.left), 0.1f);
  }
  // A 129th note finds no free voice: it takes the quietest one and sounds.
  stolen.noteOn(127, 127);
  const Stereo a = full.render(8192), b = stolen.render(8192);
  for (float x : b.left) ASSERT_TRUE(std::isfinite(x));
  double difference = 0.0;
  for (std::size_t i = 0; i < a.left.size(); ++i)
    difference = std::max(difference, static_cast<double>(std::fabs(a.left[i] - b.left[i])));
  EXPECT_GT(difference, 1e-3);
}

TEST(PellorySound, AStolenVoiceSoundsOnUntilItsOffsetThenPlaysTheNewPitch) {
  // A keyboard of quiet notes, then a loud 440 Hz note that must take a
  // voice: until its offset the voice it takes goes on as before, so the
  // output matches an instance without the new note; from the offset on the
  // difference is the new note, at its own pitch.
  for (const int32_t offset : {0, 100, 255}) {
    Instance full, stolen;
    ASSERT_TRUE(full.ok() && stolen.ok());
    for (Instance* p : {&full, &stolen}) holdEveryVoice(*p, 1);
    stolen.noteOn(69, 127, offset);
    const Stereo a = full.render(16384), b = stolen.render(16384);
    std::vector<float> difference(a.left.size());
    for (std::size_t i = 0; i < a.left.size(); ++i) difference[i] = b.left[i] - a.left[i];
    // The voices mix in another order once one is taken: equal to rounding.
    for (int32_t i = 0; i < offset; ++i)
      ASSERT_NEAR(difference[static_cast<std::size_t>(i)], 0.0f, 1e-5f) << offset << " at " << i;
    EXPECT_GT(
        peak(difference, static_cast<std::size_t>(offset), static_cast<std::size_t>(offset) + 64),
        1e-3f)
        << offset;
    const double f = fundamental(difference, 2048, 4096, 44100.0, 440.0 * 0.8, 440.0 * 1.25);
    EXPECT_NEAR(cents(f, 440.0), 0.0, 3.0) << offset;
  }
}

TEST(PellorySound, MinutesOfSilenceWithEveryEffectStayFreeOfDenormals) {
  Instance p(48000.0, 512);
  ASSERT_TRUE(p.ok());
  for (const int index : {9, 12, 15}) p->setParameter(index, 1.0f);
  p->setParameter(17, 1.0f);  // the longest reverb
  p.noteOn(40, 127);
  p.noteOn(64, 127);
  p.render(48000);
  p.noteOff(40);
  p.noteOff(64);
  for (int second = 0; second < 150; ++second) {
    const Stereo out = p.render(48000, 512);
    for (const std::vector<float>* channel : {&out.left, &out.right}) {
      for (float x : *channel) {
        ASSERT_TRUE(std::isfinite(x)) << second;
        ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL) << second;
      }
    }
  }
}

TEST(PellorySound, LowSampleRatesRenderAsSafelyAsTheUsualOnes) {
  // Every voicing, the bass at its top and every effect on: a chord at any
  // rate the host may set stays finite and about as loud as at 44100 Hz.
  auto render = [](double rate) {
    Instance p(rate);
    for (int index = 0; index <= 6; ++index) p->setParameter(index, 1.0f);
    for (const int index : {8, 9, 12, 15}) p->setParameter(index, 1.0f);
    for (const uint8_t note : {36, 48, 60, 67, 72, 84, 96}) p.noteOn(note, 127);
    Stereo out = p.render(static_cast<int>(rate));
    for (const uint8_t note : {36, 48, 60, 67, 72, 84, 96}) p.noteOff(note);
    const Stereo tail = p.render(static_cast<int>(rate));
    out.left.insert(out.left.end(), tail.left.begin(), tail.left.end());
    out.right.insert(out.right.end(), tail.right.begin(), tail.right.end());
    return out;
  };
  const Stereo usual = render(44100.0);
  const float usualPeak = std::max(peak(usual.left), peak(usual.right));
  ASSERT_GT(usualPeak, 0.01f);
  for (const double rate : {800.0, 1000.0, 1500.0, 2000.0, 3000.0, 8000.0}) {
    const Stereo out = render(rate);
    ASSERT_TRUE(qnl::test::allFinite(out.left) && qnl::test::allFinite(out.right)) << rate;
    EXPECT_LT(std::max(peak(out.left), peak(out.right)), 3.0f * usualPeak) << rate;
    EXPECT_GT(peak(out.left), 0.1f * usualPeak) << rate;
  }
}

TEST(PellorySound, TheChorusAndPhaserSpeedsSurviveASampleRateChange) {
  // Set after loading, the speeds must still be what the host changes them
  // to when the rate changes later: two instances, one retuned before and
  // one after the speed is set, sound the same. A block between the steps
  // lets each reach the render on its own; the effect is switched on only
  // for the note, so its sweep does not run before.
  struct Sweep {
    const char* name;
    int on, speed;  // parameter indices
  };
  for (const Sweep& sweep : {Sweep{"chorus", 9, 10}, Sweep{"phaser", 12, 13}}) {
    auto render = [&sweep](bool speedFirst) {
      Instance p(44100.0);
      if (speedFirst) p->setParameter(sweep.speed, 0.05f);
      p.render(kBlock);
      p->suspend();
      p->setSampleRate(48000.0);
      p->resume();
      p.render(kBlock);
      if (!speedFirst) p->setParameter(sweep.speed, 0.05f);
      p->setParameter(sweep.on, 1.0f);
      p.noteOn(60);
      return p.render(48000);
    };
    const Stereo a = render(true), b = render(false);
    ASSERT_EQ(a.left.size(), b.left.size()) << sweep.name;
    for (std::size_t i = 0; i < a.left.size(); ++i)
      ASSERT_FLOAT_EQ(a.left[i], b.left[i]) << sweep.name << " frame " << i;
  }
}

}  // namespace
