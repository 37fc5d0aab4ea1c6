#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "BuildVariant.h"
#include "EngineProbe.h"

namespace {

constexpr bool kVst = kBuildVariant == BuildVariant::KestrinVst;

TEST(VoiceSelection, NamesOfTheVoices) {
  EXPECT_STREQ(KestrinXtproc::voiceName(0), "Bassoon");
  EXPECT_STREQ(KestrinXtproc::voiceName(8), "Trumpet");
  EXPECT_STREQ(KestrinXtproc::voiceName(15), "BuzBassn");
  EXPECT_STREQ(KestrinXtproc::voiceName(29), "FuzGtr2");
  EXPECT_STREQ(KestrinXtproc::voiceName(30), "");
  EXPECT_STREQ(KestrinXtproc::voiceName(-1), "");
}

TEST(VoiceSelection, BassoonRecord) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setVoice(0);
  for (int i = 0; i < 1024; ++i) EXPECT_EQ(p.pulseMask()[i] != 0, i >= 48 && i <= 127) << i;
  EXPECT_TRUE(p.highPassOn(0));
  EXPECT_TRUE(p.highPassOn(1));
  EXPECT_FALSE(p.highPassOn(2));
  EXPECT_FALSE(p.highPassOn(3));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.resonatorOn(i), i == 8) << i;
  EXPECT_FALSE(p.groupCDirect());
  EXPECT_FALSE(p.groupCToFilter());
  EXPECT_TRUE(p.arToAmp());
  EXPECT_FALSE(p.adsrToAmp());
  EXPECT_FALSE(p.arToFilter());
  EXPECT_FALSE(p.adsrToFilter());
  EXPECT_FLOAT_EQ(p.loudness(), 17.777775f);
}

TEST(VoiceSelection, HalfWidthPulseOfFourthSegment) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setVoice(18);  // "Telstar": fourth segment flag only
  for (int i = 0; i < 1024; ++i) EXPECT_EQ(p.pulseMask()[i] != 0, i <= 527) << i;
}

TEST(VoiceSelection, WowBiasPerVoiceAndBuild) {
  const struct {
    int voice;
    double au;
    double vst;
  } cases[] = {{0, 0.0, 0.0}, {4, 0.672895, 0.672895}, {8, 0.695436, 0.536218}};
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setWowEffectSw(1);
  for (const auto& c : cases) {
    e.setVoice(c.voice);
    EXPECT_NEAR(p.wowBias(), kVst ? c.vst : c.au, 1e-6) << c.voice;
  }
  e.setWowEffectSw(0);
  e.setVoice(4);
  EXPECT_EQ(p.wowBias(), 0.0);
}

TEST(VoiceSelection, BuildDifferencesOfTheBrassVoices) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  e.setVoice(6);
  EXPECT_FLOAT_EQ(p.growlDepth(), kVst ? 0.058471f : 0.066176f);
  e.setVoice(8);
  EXPECT_FLOAT_EQ(p.growlDepth(), kVst ? 0.052607f : 0.067374f);
  EXPECT_FLOAT_EQ(p.resonance(), kVst ? 0.233974f : 0.00652f);
  EXPECT_FLOAT_EQ(p.cutoffOffset(), kVst ? 1.371693f : 1.714459f);
}

// Numbers outside 0..29 load nothing (the previous voice's values stay) and
// never reach past the table of voices.
TEST(VoiceSelection, OutOfRangeVoiceKeepsValues) {
  for (int v : {30, 31, 255, 256, 1000, -1, -30, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(v);
    KestrinXtproc e;
    KestrinXtprocProbe p(e);
    playable(e);
    e.setVoice(4);
    const float res = p.resonance();
    const float loud = p.loudness();
    const double level = p.mainLevel();
    e.setVoice(v);
    EXPECT_EQ(e.getCurrentVoice(), static_cast<int>(static_cast<unsigned char>(v)));
    EXPECT_EQ(p.resonance(), res);
    EXPECT_EQ(p.loudness(), loud);
    EXPECT_EQ(p.mainLevel(), level);
    e.noteOn(60, 100, 0);
    const std::vector<float> out = render(e, 2048);
    EXPECT_GT(rms(out), 1e-3);
  }
}

// Re-selecting the current voice writes the preset again but resets nothing.
TEST(VoiceSelection, SameVoiceResetsNothing) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.setVoice(3);
  e.noteOn(60, 100, 0);
  render(e, 2000);
  const float ar = p.arLevel();
  const float adsr = p.adsrLevel();
  const float vcf = p.vcfState();
  const double level = p.levelSmoothed();
  e.setVoice(3);
  EXPECT_EQ(p.arLevel(), ar);
  EXPECT_EQ(p.adsrLevel(), adsr);
  EXPECT_EQ(p.vcfState(), vcf);
  EXPECT_EQ(p.levelSmoothed(), level);
}

// A voice change with a key held resets the envelopes (the VST build's AR
// reset starts from full level); the Audio Unit build also clears the filters,
// the VST build keeps them.
TEST(VoiceSelection, ChangeWhileHeldResetsEnvelopesAndPerBuildFilters) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.setVoice(0);
  e.noteOn(60, 100, 0);
  render(e, 4000);
  ASSERT_GT(p.arLevel(), 0.5f);
  const float vcf = p.vcfState();
  const float hp = p.highPassState(0);
  ASSERT_NE(vcf, 0.0f);
  e.setVoice(1);
  EXPECT_EQ(p.arLevel(), kVst ? 1.0f : 0.0f);
  EXPECT_FALSE(p.adsrInAttack());
  EXPECT_EQ(p.levelSmoothed(), 0.0);
  if (kVst) {
    EXPECT_EQ(p.vcfState(), vcf);
    EXPECT_EQ(p.highPassState(0), hp);
  } else {
    EXPECT_EQ(p.vcfState(), 0.0f);
    EXPECT_EQ(p.highPassState(0), 0.0f);
  }
  EXPECT_EQ(e.getCurrentVoice(), 1);
  EXPECT_TRUE(p.changed());
  // The level smoother snaps to the new voice's level at the next sample;
  // the AR-driven voice rises again with its attack.
  render(e, 1);
  EXPECT_DOUBLE_EQ(p.levelSmoothed(), p.mainLevel());
  render(e, 4000);
  EXPECT_GT(p.arLevel(), 0.5f);
}

// The AR and ADSR times of the new voice are in force after the change.
TEST(VoiceSelection, EnvelopeTimesFollowTheVoice) {
  auto attackSamples = [](int voice) {
    KestrinXtproc e;
    KestrinXtprocProbe p(e);
    playable(e);
    e.setVoice(voice == 0 ? 1 : 0);
    e.setVoice(voice);
    e.noteOn(60, 100, 0);
    render(e, 22050);
    e.noteOff(60, 0);
    render(e, 44100);
    e.noteOn(60, 100, 0);
    int n = 0;
    while (p.arLevel() < 0.5f && n < 441000) {
      render(e, 1);
      ++n;
    }
    return n;
  };
  // AR attacks of 0.06 s ("FrchHorn") and 0.004406 s ("Bassoon").
  EXPECT_GT(attackSamples(7), 8 * attackSamples(0));
}

}  // namespace
