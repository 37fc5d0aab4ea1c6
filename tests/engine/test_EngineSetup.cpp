/*
 * Covers the engine's tuning table, its state right after construction and its reaction to sample
 * rate changes. The tests drive a KestrinXtproc through its public setters and note calls, render
 * a few samples so that the events take effect, then read internal values through
 * KestrinXtprocProbe. Expected increments come from formulaIncrement() or from fixed numbers, in
 * oscillator table steps per sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineProbe.h"

namespace {

// Takes the frequency of note 0 in Hz, raises it by one semitone ratio per note and converts it to
// steps of a 1024-step cycle. Note 69 at 44100 Hz gives 440 * 1024 / 44100 = 10.21678.
double formulaIncrement(int note, double sr) {
  return 8.175798915636872 * std::pow(1.059463094359, note) * 1024.0 / sr;
}

// The first three checks run before a rate is set, so they also pin the starting rate of 44100 Hz.
TEST(EngineSetup, NoteTableAtCommonRates) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  EXPECT_NEAR(p.noteIncrement(69), 10.21678, 1e-5);
  EXPECT_NEAR(p.noteIncrement(0), 0.189842, 1e-6);
  EXPECT_NEAR(p.noteIncrement(127), 291.2677, 1e-3);
  e.setSAMPLERATEparams(48000.0f);
  EXPECT_NEAR(p.noteIncrement(69), 9.386667, 1e-5);
  EXPECT_DOUBLE_EQ(e.getSampleRate(), 48000.0);
}

// The bend targets of the lowest and highest three notes lie outside 0..127;
// the table continues the same series there.
TEST(EngineSetup, NoteTableCoversTheBendTargetsOfEveryNote) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  for (int note : {-3, -2, -1, 128, 129, 130})
    EXPECT_NEAR(p.noteIncrement(note) / formulaIncrement(note, 44100.0), 1.0, 1e-9) << note;

  playable(e);
  for (int note : {0, 1, 2, 125, 126, 127}) {
    SCOPED_TRACE(note);
    e.noteOn(static_cast<unsigned char>(note), 100, 0);
    // One rendered sample lets the engine take in the note event before the bend increments are
    // read.
    render(e, 1);
    const double of = p.octaveFactor();
    EXPECT_NEAR(p.bendUpIncrement() / (of * formulaIncrement(note + 3, 44100.0)), 1.0, 1e-9);
    EXPECT_NEAR(p.bendDownIncrement() / (of * formulaIncrement(note - 3, 44100.0)), 1.0, 1e-9);
    e.noteOff(static_cast<unsigned char>(note), 0);
    render(e, 1);
  }
}

TEST(EngineSetup, Value2ivalueSteps) {
  // The expected steps fit seven equal bands over 0..1: 0.214286 * 7 is 1.5 and gives 1, while
  // 0.142857 * 7 stays just under 1 and gives 0. Inputs beyond either end give the nearest limit.
  const struct {
    float x;
    int expected;
  } cases[] = {{0.0f, 0},      {0.142857f, 0}, {0.214286f, 1}, {0.357143f, 2}, {0.5f, 3},
               {0.642857f, 4}, {0.857143f, 6}, {1.0f, 6},      {-1.0f, 0},     {2.0f, 6}};
  for (const auto& c : cases) EXPECT_EQ(value2ivalue(0, 6, c.x), c.expected) << c.x;
  EXPECT_EQ(value2ivalue(0, 6, std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(value2ivalue(3, 3, 0.7f), 3);
}

TEST(EngineSetup, StartState) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  EXPECT_EQ(e.getCurrentVoice(), 0);
  EXPECT_FLOAT_EQ(p.glideCoef(), 0.2f);
  EXPECT_FLOAT_EQ(p.brilliance(), 0.0f);
  EXPECT_EQ(p.mainLevel(), 0.0);
  EXPECT_FALSE(p.gate());
  // Bassoon's octave register with the start transpose factor 0.5.
  EXPECT_FLOAT_EQ(p.octaveFactor(), 0.5f * 4.0f * 0.0625f);
  // 0.1442 is the key tracking amount of voice 0; the rate ratio halves it to 0.0721.
  EXPECT_FLOAT_EQ(p.keyTrackFactor(), 0.1442f * 44100.0f / 88200.0f);
}

TEST(EngineSetup, SilentUntilLevelIsSet) {
  KestrinXtproc e;
  e.setBrilliance(0.5f);
  e.setOctaveTranspose(2.0f);
  e.noteOn(60, 100, 0);
  EXPECT_EQ(rms(render(e, 4096)), 0.0);
  // The note is already held, so raising the level must make it audible without another noteOn().
  e.setLevel(0.8f);
  EXPECT_GT(rms(render(e, 4096)), 1e-3);
}

TEST(EngineSetup, InvalidSampleRatesAreIgnored) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  const double inc = p.noteIncrement(69);
  for (float sr : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                   std::numeric_limits<float>::infinity()}) {
    e.setSAMPLERATEparams(sr);
    EXPECT_EQ(e.getSampleRate(), 44100.0f);
    EXPECT_EQ(p.noteIncrement(69), inc);
  }
}

// A rate change while a note sounds keeps the old increment until the next
// applied change, which then jumps to the new pitch without glide.
TEST(EngineSetup, RateChangeAppliesAtNextNoteEventWithoutGlide) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  // With portamento on, a glide would show up below as an increment between the old and the new
  // pitch.
  e.setPortamentoSw(1);
  e.setPortamentoRatio(0.5f);
  e.noteOn(60, 100, 0);
  render(e, 64);
  const double before = p.currentIncrement();
  e.setSAMPLERATEparams(48000.0f);
  render(e, 64);
  EXPECT_EQ(p.currentIncrement(), before);
  e.noteOn(60, 100, 0);  // same key again: an applied change
  render(e, 1);
  EXPECT_DOUBLE_EQ(p.currentIncrement(), p.octaveFactor() * p.noteIncrement(60));
  EXPECT_NEAR(p.currentIncrement() / before, 44100.0 / 48000.0, 1e-9);
}

// Pitch in Hz and envelope times in seconds stay the same at other rates.
TEST(EngineSetup, RetuningKeepsPitchAndEnvelopeTimes) {
  auto measure = [](float sr, double& hz, double& riseSeconds) {
    KestrinXtproc e;
    KestrinXtprocProbe p(e);
    playable(e, sr);
    e.setVoice(7);  // AR attack 0.06 s
    e.noteOn(57, 100, 0);
    int n = 0;
    // The limit of ten seconds' worth of samples turns an envelope that never reaches 0.5 into a
    // failed check instead of an endless loop.
    while (p.arLevel() < 0.5f && n < 10 * static_cast<int>(sr)) {
      render(e, 1);
      ++n;
    }
    riseSeconds = n / static_cast<double>(sr);
    hz = renderedIncrement(e) * sr / 1024.0;
  };
  double hz44, t44;
  measure(44100.0f, hz44, t44);
  for (float sr : {48000.0f, 96000.0f}) {
    SCOPED_TRACE(sr);
    double hz, t;
    measure(sr, hz, t);
    EXPECT_NEAR(hz / hz44, 1.0, 1e-4);
    // Rise times are counted in whole samples, so two sample periods are allowed on top of 0.2
    // percent.
    EXPECT_NEAR(t, t44, 2.0 / 44100.0 + 0.002 * t44);
  }
}

}  // namespace
