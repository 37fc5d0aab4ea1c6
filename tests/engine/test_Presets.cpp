#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EngineProbe.h"

namespace {

constexpr int kNote = 57;  // 220 Hz in the note table

class EveryVoice : public ::testing::TestWithParam<int> {};

// A held note renders finite, audible output at the note's pitch times the
// voice's octave.
TEST_P(EveryVoice, HeldNoteAtExpectedPitch) {
  const int v = GetParam();
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.setVoice(v);
  e.setVibratoEffectSw(1);  // vibrato depth 0: a steady pitch to measure
  e.noteOn(kNote, 100, 0);
  const std::vector<float> out = render(e, 28672);
  for (float x : out) ASSERT_TRUE(std::isfinite(x));
  ASSERT_GT(rms(out, 0, 8192), 1e-3) << KestrinXtproc::voiceName(v);

  // Measure where the sound has settled but not yet died away: the latest
  // window whose level is still a third of the loudest. A resonant filter
  // still sweeping there (voices that die away under a moving cutoff) shifts
  // the partials by a few cents.
  constexpr int kWindow = 16384;
  double loudest = 0.0;
  for (size_t at = 0; at + kWindow <= out.size(); at += 2048)
    loudest = std::max(loudest, rms(out, at, at + kWindow));
  size_t start = 0;
  for (size_t at = 0; at + kWindow <= out.size(); at += 2048)
    if (rms(out, at, at + kWindow) >= loudest / 3.0) start = at;
  const std::vector<float> window(out.begin() + static_cast<long>(start),
                                  out.begin() + static_cast<long>(start) + kWindow);
  const int k = value2ivalue(0, 6, p.octaveRegister());
  const double expected = 220.0 * std::pow(2.0, k) / 8.0;  // transpose factor 2: 2 * 2^k / 16
  const double hz = estimateFundamental(window, 44100.0, expected);
  ASSERT_GT(hz, 0.0) << KestrinXtproc::voiceName(v);
  EXPECT_NEAR(1200.0 * std::log2(hz / expected), 0.0, 7.0)
      << KestrinXtproc::voiceName(v) << " " << hz << " at " << start;
}

// Long renders with every modulation pushed to its limit stay finite and
// within the output range at common and unusual rates.
TEST_P(EveryVoice, StaysFiniteWithEffectsAtEveryRate) {
  const int v = GetParam();
  for (float sr : {44100.0f, 192000.0f}) {
    SCOPED_TRACE(sr);
    KestrinXtproc e;
    playable(e, sr);
    e.setLevel(1.0f);
    e.setBrilliance(1.0f);
    e.setVoice(v);
    e.setEffectAmount(1.0f);
    for (auto sw : {&KestrinXtproc::setPitchBendEffectSw, &KestrinXtproc::setWowEffectSw,
                    &KestrinXtproc::setGrowlEffectSw, &KestrinXtproc::setBrillianceEffectSw,
                    &KestrinXtproc::setVolumeEffectSw, &KestrinXtproc::setVibratoEffectSw})
      (e.*sw)(1);
    e.setModulationWheel(1.0f);
    e.setPitchBender(1.0f);
    e.setPortamentoSw(1);
    e.setRepeatSw(1);
    e.setVibratoRepeatSpeed(0.05f);
    e.noteOn(127, 100, 0);
    e.noteOn(0, 100, static_cast<int>(sr / 16));
    std::vector<float> out = render(e, static_cast<int>(sr / 10));
    e.allNoteOff();
    const std::vector<float> tail = render(e, static_cast<int>(sr / 10));
    out.insert(out.end(), tail.begin(), tail.end());
    for (float x : out) ASSERT_TRUE(std::isfinite(x) && std::fabs(x) <= 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Voices, EveryVoice, ::testing::Range(0, KestrinXtproc::kNumVoices),
                         [](const auto& info) {
                           return std::string(KestrinXtproc::voiceName(info.param));
                         });

// The 30 voices are 30 different sounds.
TEST(Presets, VoicesDiffer) {
  std::vector<std::vector<float>> sounds;
  for (int v = 0; v < KestrinXtproc::kNumVoices; ++v) {
    KestrinXtproc e;
    playable(e);
    e.setVoice(v);
    e.noteOn(kNote, 100, 0);
    sounds.push_back(render(e, 8192));
  }
  for (int a = 0; a < KestrinXtproc::kNumVoices; ++a)
    for (int b = a + 1; b < KestrinXtproc::kNumVoices; ++b) {
      double diff = 0.0;
      for (size_t i = 0; i < sounds[a].size(); ++i) diff += std::fabs(sounds[a][i] - sounds[b][i]);
      EXPECT_GT(diff / static_cast<double>(sounds[a].size()), 1e-4)
          << KestrinXtproc::voiceName(a) << " vs " << KestrinXtproc::voiceName(b);
    }
}

TEST(Presets, RecordsOfNamedVoices) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  // Voices widening the pulse with the ADSR envelope.
  for (int v = 0; v < KestrinXtproc::kNumVoices; ++v) {
    e.setVoice(v);
    const bool pwm = v == 11 || v == 14 || v == 16 || v == 29;
    EXPECT_EQ(p.pulseWidthFromEnvelope(), pwm) << v;
  }
  // No resonator in "Telstar" and "SngWhstl"; "SngWhstl" drives the amplifier
  // from the ADSR alone and the cutoff from no envelope.
  for (int v : {18, 19}) {
    e.setVoice(v);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(p.resonatorOn(i)) << v << " " << i;
  }
  EXPECT_TRUE(p.adsrToAmp());
  EXPECT_FALSE(p.arToAmp());
  EXPECT_FALSE(p.arToFilter());
  EXPECT_FALSE(p.adsrToFilter());
  // Sustain levels and sustain-rate times of the decaying voices.
  e.setVoice(24);
  EXPECT_EQ(p.adsrSustain(), 0.0f);
  EXPECT_FLOAT_EQ(p.adsrSR(), 2.0f);
  e.setVoice(25);
  EXPECT_EQ(p.adsrSustain(), 1.0f);
  EXPECT_FLOAT_EQ(p.adsrSR(), 0.194916f);
  int holding = 0;
  for (int v = 0; v < KestrinXtproc::kNumVoices; ++v) {
    e.setVoice(v);
    holding += p.adsrSR() == 0.0f;
  }
  EXPECT_EQ(holding, 17);
}

}  // namespace
