// One voice's note generator: envelopes and their rates by note, the wait for
// the start and release offsets, the table crossfades, the voicings and the
// read position across pitch changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PianoNoteGenerator.h"

namespace {

// A generator with its tone generator and the voice fields it works on.
struct Voice {
  PianoToneGenerator tones;
  PianoNoteGenerator gen;
  int32_t delta = 0;
  int32_t releaseDelta = 0;
  float level = -1.0f;
  bool released = false;
  int note = 60;
  float velocity = 1.0f;
  double rate = 44100.0;
  std::vector<float> left, right;

  Voice() { tones.setPiano(true); }

  static double noteFrequency(int n, double rate) {
    return 8.175798915636872 * std::pow(1.059463094359, n) / rate;
  }

  // Renders `frames` frames; returns whether the note finished.
  bool render(int frames, bool first = true, double frequency = 0.0) {
    left.assign(static_cast<std::size_t>(frames), first ? 0.0f : 0.25f);
    right = left;
    PianoNoteGenerator::Block b;
    b.left = left.data();
    b.right = right.data();
    b.tones = &tones;
    b.frames = frames;
    b.frequency = static_cast<float>(frequency > 0.0 ? frequency : noteFrequency(note, rate));
    b.released = released;
    b.firstVoice = first;
    b.level = &level;
    b.note = note;
    b.velocity = velocity;
    b.delta = &delta;
    b.releaseDelta = &releaseDelta;
    return gen.render(b);
  }

  // Envelope after each of `frames` one-frame blocks.
  std::vector<float> envelopeTrace(int frames) {
    std::vector<float> v;
    for (int i = 0; i < frames; ++i) {
      render(1);
      v.push_back(gen.getEnvelope());
    }
    return v;
  }

  // Renders until the envelope has fallen to `below` (at most `limit` frames).
  int framesUntil(float below, int limit) {
    int n = 0;
    while (gen.getEnvelope() > below && n < limit) {
      render(64);
      n += 64;
    }
    return n;
  }
};

TEST(PianoNoteGenerator, WaitsForItsOffsetThenStartsTheAttack) {
  Voice v;
  v.delta = 5;
  EXPECT_FALSE(v.render(6));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v.left[i], 0.0f) << i;
    EXPECT_EQ(v.right[i], 0.0f) << i;
  }
  EXPECT_NE(v.left[5], 0.0f);
  EXPECT_EQ(v.delta, 0);
  EXPECT_NEAR(v.gen.getEnvelope(), 0.02f, 1e-6);  // 882 / 44100
  EXPECT_NEAR(v.gen.getAccent(), 0.032f, 2e-6);
  EXPECT_EQ(v.gen.getState(), PianoNoteGenerator::kAttack);
  EXPECT_EQ(v.level, v.gen.getEnvelope());
}

TEST(PianoNoteGenerator, TheAttackNeverOvershootsAtAnyRate) {
  // Below 882 Hz the attack's step would pass the top: it reaches 1 at once.
  for (const float rate : {44100.0f, 2000.0f, 882.0f, 800.0f, 500.0f}) {
    Voice v;
    v.rate = rate;
    v.gen.setSampleRate(rate);
    for (const float env : v.envelopeTrace(8)) {
      EXPECT_LE(env, 1.0f) << rate;
      EXPECT_GT(env, 0.0f) << rate;
    }
    EXPECT_LE(v.gen.getAccent(), 1.6f) << rate;
  }
}

TEST(PianoNoteGenerator, AddsToTheBuffersUnlessItIsTheFirstVoice) {
  Voice a, b;
  a.render(64, true);
  b.render(64, false);
  for (int i = 0; i < 64; ++i) {
    EXPECT_FLOAT_EQ(b.left[i], a.left[i] + 0.25f) << i;
    EXPECT_EQ(a.left[i], a.right[i]);
    EXPECT_EQ(b.left[i], b.right[i]);
  }
}

struct Crossfade {
  int note;
  int lower, upper;
  float lowerWeight, upperWeight;
  float lowPulse, highPulse;
};

TEST(PianoNoteGenerator, TablesAndWeightsFollowTheNote) {
  const Crossfade cases[] = {
      {20, 0, 0, 1.0f, 0.0f, 1.0f, 0.0f},
      {40, 0, 0, 1.0f, 0.0f, 1.0f, 0.0f},
      {48, 0, 0, 1.0f, 0.0f, 0.8f, 0.2f},
      {49, 0, 1, 1.0f, 0.0f, 0.775f, 0.225f},
      {58, 0, 1, 0.25f, 0.75f, 0.55f, 0.45f},
      {59, 1, 2, 1.0f, 0.0f, 0.525f, 0.475f},
      {60, 1, 2, 11.0f / 12, 1.0f / 12, 0.5f, 0.5f},
      {79, 3, 4, 1.0f, 0.0f, 0.025f, 0.975f},
      {80, 3, 4, 11.0f / 12, 1.0f / 12, 0.0f, 1.0f},
      {88, 3, 4, 0.25f, 0.75f, 0.0f, 1.0f},
      {89, 4, 4, 1.0f, 0.0f, 0.0f, 1.0f},
      {127, 4, 4, 1.0f, 0.0f, 0.0f, 1.0f},
  };
  for (const Crossfade& c : cases) {
    SCOPED_TRACE(c.note);
    Voice v;
    v.note = c.note;
    v.render(1);
    EXPECT_EQ(v.gen.getLowerSlot(), c.lower);
    EXPECT_EQ(v.gen.getUpperSlot(), c.upper);
    EXPECT_NEAR(v.gen.getLowerWeight(), c.lowerWeight, 1e-6);
    EXPECT_NEAR(v.gen.getUpperWeight(), c.upperWeight, 1e-6);
    EXPECT_NEAR(v.gen.getLowPulseWeight(), c.lowPulse, 1e-6);
    EXPECT_NEAR(v.gen.getHighPulseWeight(), c.highPulse, 1e-6);
  }
}

TEST(PianoNoteGenerator, DecayAndReleaseRatesFollowTheNote) {
  const float r = 0.441f / 44100.0f;
  const std::pair<int, double> factors[] = {{0, 1.0},         {29, 1.0},  {62, 364.0 / 67},
                                            {95, 661.0 / 67}, {96, 10.0}, {127, 10.0}};
  for (const auto& [note, factor] : factors) {
    Voice v;
    v.note = note;
    v.render(1);
    EXPECT_NEAR(v.gen.getDecayRate() / r, factor, 1e-5) << note;
    EXPECT_FLOAT_EQ(v.gen.getReleaseRate(), (1.0f + note / 64.0f) * 8.82f / 44100.0f) << note;
    EXPECT_FLOAT_EQ(v.gen.getAccentDecayRate(), 0.00038f);
  }
  Voice v;
  v.note = 60;
  v.render(1);
  EXPECT_NEAR(v.gen.getReleaseRate(), 0.000388, 0.000001);
  // The rates scale with the sample rate of the note's start, and a
  // released note fades in the same time as at 44100 Hz.
  auto releasedFor = [](Voice& w, double seconds) {
    w.render(static_cast<int>(0.1 * w.rate));
    w.released = true;
    w.render(1);
    const float start = w.gen.getEnvelope();
    w.render(static_cast<int>(seconds * w.rate));
    return w.gen.getEnvelope() / start;
  };
  Voice usual;
  const float usualFade = releasedFor(usual, 0.05);
  ASSERT_LT(usualFade, 0.5f);
  for (const double rate : {88200.0, 96000.0}) {
    Voice fast;
    fast.rate = rate;
    fast.gen.setSampleRate(static_cast<float>(rate));
    fast.render(1);
    const double scale = rate / 44100.0;
    EXPECT_NEAR(fast.gen.getDecayRate() * scale, v.gen.getDecayRate(), 1e-6 * v.gen.getDecayRate())
        << rate;
    EXPECT_NEAR(fast.gen.getReleaseRate() * scale, v.gen.getReleaseRate(),
                1e-6 * v.gen.getReleaseRate())
        << rate;
    EXPECT_NEAR(releasedFor(fast, 0.05), usualFade, 0.01 * usualFade) << rate;
  }
}

TEST(PianoNoteGenerator, HeldNotesDecayTwelveTimesFasterAboveTheThreshold) {
  for (const bool accenter : {false, true}) {
    SCOPED_TRACE(accenter);
    Voice v;
    v.tones.setAccenter(accenter);
    const float threshold = accenter ? 0.6f : 0.7f;
    v.framesUntil(0.0f, 0);
    // Through the attack, then the fast decay down to the threshold.
    std::vector<float> env = v.envelopeTrace(20000);
    const float rate = v.gen.getDecayRate();
    int crossing = -1;
    for (int i = 1; i < static_cast<int>(env.size()); ++i) {
      if (env[i - 1] > threshold && env[i] <= threshold) crossing = i;
    }
    ASSERT_GT(crossing, 10);
    EXPECT_NEAR(env[crossing - 1] / env[crossing - 2], 1.0f - 12.0f * rate, 1e-6);
    EXPECT_NEAR(env[crossing + 5] / env[crossing + 4], 1.0f - rate, 1e-6);
    EXPECT_GT(env[crossing], threshold * (1.0f - 12.0f * rate) * 0.999f);
  }
}

TEST(PianoNoteGenerator, OrganModHoldsBelowTheThresholdUntilReleased) {
  Voice v;
  v.tones.setOrganMod(true);
  v.render(44100);
  const float held = v.gen.getEnvelope();
  EXPECT_LE(held, 0.7f);
  EXPECT_GT(held, 0.69f);
  v.render(44100);
  EXPECT_EQ(v.gen.getEnvelope(), held);
  // With the pedal down a released note keeps holding; lifted, it ends.
  v.tones.setSustainPedal(true);
  v.released = true;
  v.render(4410);
  EXPECT_EQ(v.gen.getEnvelope(), held);
  EXPECT_EQ(v.gen.getState(), PianoNoteGenerator::kRelease);
  v.tones.setSustainPedal(false);
  bool finished = false;
  for (int i = 0; i < 100 && !finished; ++i) finished = v.render(1024);
  EXPECT_TRUE(finished);
}

TEST(PianoNoteGenerator, ThePedalTurnsTheReleaseIntoTheHeldDecay) {
  Voice pedal, free;
  pedal.tones.setSustainPedal(true);
  for (Voice* v : {&pedal, &free}) {
    v->render(4410);
    v->released = true;
    v->render(22050);
  }
  EXPECT_EQ(pedal.gen.getState(), PianoNoteGenerator::kRelease);
  EXPECT_GT(pedal.gen.getEnvelope(), 0.15f);  // decaying at the held-note rate
  EXPECT_LT(free.gen.getEnvelope(), 0.001f);  // released at the release rate
}

TEST(PianoNoteGenerator, ReleaseWaitsForItsOffsetAndMayComeDuringTheAttack) {
  Voice v;
  v.released = true;
  v.releaseDelta = 10;
  v.delta = 4;
  v.render(20);
  // Started at frame 4, released at frame 10 (still in the attack): the
  // envelope then falls.
  EXPECT_EQ(v.gen.getState(), PianoNoteGenerator::kRelease);
  EXPECT_EQ(v.releaseDelta, 0);
  const float attackPeak = 1.0f - std::pow(0.98f, 7.0f);
  const float releaseRate = v.gen.getReleaseRate();
  EXPECT_NEAR(v.gen.getEnvelope(), attackPeak * std::pow(1.0f - releaseRate, 9.0f), 1e-6);
}

TEST(PianoNoteGenerator, AFinishedNoteLeavesTheRestOfTheBlockSilent) {
  Voice v;
  v.render(2000);
  v.released = true;
  bool finished = false;
  int blocks = 0;
  while (!finished && blocks < 1000) {
    finished = v.render(512);
    ++blocks;
  }
  ASSERT_TRUE(finished);
  EXPECT_EQ(v.level, 0.0f);
  EXPECT_EQ(v.gen.getState(), PianoNoteGenerator::kStart);
  EXPECT_EQ(v.left.back(), 0.0f);
  // The next note starts normally.
  v.released = false;
  v.delta = 3;
  EXPECT_FALSE(v.render(8));
  EXPECT_EQ(v.left[2], 0.0f);
  EXPECT_NE(v.left[3], 0.0f);
}

TEST(PianoNoteGenerator, ResetSilencesAndTheNextCallWaitsForTheOffset) {
  Voice v;
  v.render(1000);
  v.gen.reset();
  EXPECT_EQ(v.gen.getEnvelope(), 0.0f);
  EXPECT_EQ(v.gen.getAccent(), 0.0f);
  v.delta = 2;
  v.render(4);
  EXPECT_EQ(v.left[0], 0.0f);
  EXPECT_EQ(v.left[1], 0.0f);
  EXPECT_NEAR(v.gen.getEnvelope(), 1.0f - 0.98f * 0.98f, 1e-6);
}

TEST(PianoNoteGenerator, SilentVoicingsAndVelocityZeroStillRunTheEnvelope) {
  Voice off;
  off.tones.setPiano(false);
  Voice still;
  still.velocity = 0.0f;
  for (Voice* v : {&off, &still}) {
    v->render(3000);
    for (float x : v->left) EXPECT_EQ(x, 0.0f);
    EXPECT_GT(v->gen.getEnvelope(), 0.5f);
    v->released = true;
    bool finished = false;
    for (int i = 0; i < 1000 && !finished; ++i) finished = v->render(256);
    EXPECT_TRUE(finished);
  }
}

TEST(PianoNoteGenerator, EachVoicingSoundsAndStaysWithinItsLevel) {
  using Set = void (PianoToneGenerator::*)(bool);
  const Set voicings[] = {&PianoToneGenerator::setPiano,  &PianoToneGenerator::setPianoPP,
                          &PianoToneGenerator::setHarpsi, &PianoToneGenerator::setHarpsiPP,
                          &PianoToneGenerator::setLute,   &PianoToneGenerator::setAccenter};
  for (const Set set : voicings) {
    for (const int note : {30, 60, 100}) {
      Voice v;
      v.tones.setPiano(false);
      (v.tones.*set)(true);
      v.note = note;
      v.render(4096);
      float peak = 0.0f;
      for (float x : v.left) peak = std::max(peak, std::fabs(x));
      EXPECT_GT(peak, 0.05f) << note;
      EXPECT_LT(peak, 4.0f) << note;
    }
  }
}

TEST(PianoNoteGenerator, PianoPlaysTwiceWhatPianoPPPlays) {
  Voice loud, soft;
  soft.tones.setPiano(false);
  soft.tones.setPianoPP(true);
  loud.render(1000);
  soft.render(1000);
  for (int i = 0; i < 1000; ++i) EXPECT_FLOAT_EQ(loud.left[i], 2.0f * soft.left[i]) << i;
}

TEST(PianoNoteGenerator, APitchChangeKeepsTheReadPositionInsideTheTables) {
  // A low note taken over for a high one (the framework gives a stolen voice
  // a new note and pitch): the generator starts the new note afresh.
  Voice v;
  v.note = 30;
  v.render(5000);
  v.note = 90;
  v.gen.restart();
  v.render(256);
  EXPECT_EQ(v.gen.getLowerSlot(), 4);
  for (float x : v.left) EXPECT_TRUE(std::isfinite(x));
  // At the new note's pitch: its step per frame.
  for (int i = 0; i < 4; ++i) {
    const double before = v.gen.getPhase();
    v.render(1);
    const double step = std::fmod(v.gen.getPhase() - before + 1.0, 1.0);
    EXPECT_NEAR(step, Voice::noteFrequency(90, v.rate), 1e-7) << i;
  }
  // Any pitch at all, even beyond one cycle per sample or not a number,
  // keeps the phase within the period.
  for (const double f : {0.9, 1.0, 3.7, 1e9, -0.2, 0.0, static_cast<double>(NAN)}) {
    v.render(300, true, f);
    EXPECT_GE(v.gen.getPhase(), 0.0) << f;
    EXPECT_LT(v.gen.getPhase(), 1.0) << f;
    for (float x : v.left) EXPECT_TRUE(std::isfinite(x)) << f;
  }
}

TEST(PianoNoteGenerator, AStolenVoicePlaysItsOldNoteUntilTheNewNoteStarts) {
  // The framework hands a taken voice its new note, velocity and offset at
  // once. Until the offset the old note must go on as it was (its state,
  // tables, pitch and velocity); then the new note starts from the level the
  // old one has reached. The expected output comes from a twin that plays
  // the old note up to the offset and only then gets the new note.
  struct Case {
    const char* what;
    int oldNote;
    bool releasedFirst;  // the old note in its release, ending before the offset
    int offset, block;
  };
  const Case cases[] = {
      {"held, offset inside the block", 40, false, 300, 1024},
      {"held, offset two blocks on", 40, false, 600, 256},
      {"released, ends while waiting", 100, true, 3000, 4096},
  };
  for (const Case& c : cases) {
    Voice stolen, twin;
    for (Voice* v : {&stolen, &twin}) {
      v->note = c.oldNote;
      v->velocity = 1.0f;
      v->render(2000);
      if (c.releasedFirst) {
        v->released = true;
        v->framesUntil(0.0003f, 1 << 20);
      } else {
        v->render(3000);
      }
    }
    ASSERT_GT(stolen.gen.getEnvelope(), 0.0f) << c.what;
    stolen.note = 76;
    stolen.velocity = 0.5f;
    stolen.released = false;
    stolen.delta = c.offset;
    stolen.gen.restart();

    const int total = c.offset + 2048;
    std::vector<float> got, expected;
    for (int done = 0; done < total; done += c.block) {
      const int n = std::min(c.block, total - done);
      EXPECT_FALSE(stolen.render(n)) << c.what;
      got.insert(got.end(), stolen.left.begin(), stolen.left.end());
      // The twin splits its blocks at the offset.
      for (int from = done; from < done + n;) {
        const int to = from < c.offset ? std::min(done + n, c.offset) : done + n;
        if (from == c.offset) {
          twin.note = 76;
          twin.velocity = 0.5f;
          twin.released = false;
          twin.delta = 0;
          twin.gen.restart();
        }
        twin.render(to - from);
        expected.insert(expected.end(), twin.left.begin(), twin.left.end());
        from = to;
      }
    }
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_FLOAT_EQ(got[i], expected[i]) << c.what << " frame " << i;
    float before = 0.0f;
    for (int i = 0; i < c.offset; ++i) before = std::max(before, std::fabs(got[i]));
    EXPECT_GT(before, 0.0f) << c.what;
    EXPECT_EQ(stolen.gen.getLowerSlot(), 2) << c.what;  // note 76's tables
  }
}

TEST(PianoNoteGenerator, NoFramesWriteOnlyTheLevel) {
  Voice v;
  v.render(100);
  const float env = v.gen.getEnvelope();
  v.level = -1.0f;
  EXPECT_FALSE(v.render(0));
  EXPECT_EQ(v.level, env);
  EXPECT_EQ(v.gen.getEnvelope(), env);
}

}  // namespace
