#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineProbe.h"

namespace {

struct Event {
  int at;  // sample position from the start of the render
  bool on;
  int note;
};

// Renders `total` samples with every event passed before one call, carrying
// its position as the sample offset.
std::vector<float> renderWithOffsets(const std::vector<Event>& events, int total, int voice,
                                     int block) {
  KestrinXtproc e;
  playable(e);
  e.setVoice(voice);
  e.setNotePriority(2);
  std::vector<float> l(total), r(total);
  for (int start = 0; start < total; start += block) {
    const int n = std::min(block, total - start);
    for (const Event& ev : events) {
      if (ev.at < start || ev.at >= start + n) continue;
      if (ev.on)
        e.noteOn(static_cast<unsigned char>(ev.note), 100, ev.at - start);
      else
        e.noteOff(static_cast<unsigned char>(ev.note), ev.at - start);
    }
    e.doProcess(l.data() + start, r.data() + start, n, 1);
  }
  EXPECT_EQ(l, r);
  return l;
}

// The same events, each delivered at a block boundary with offset 0.
std::vector<float> renderSplitAtEvents(const std::vector<Event>& events, int total, int voice) {
  KestrinXtproc e;
  playable(e);
  e.setVoice(voice);
  e.setNotePriority(2);
  std::vector<float> l(total), r(total);
  int pos = 0;
  for (const Event& ev : events) {
    if (ev.at > pos) {
      e.doProcess(l.data() + pos, r.data() + pos, ev.at - pos, 1);
      pos = ev.at;
    }
    if (ev.on)
      e.noteOn(static_cast<unsigned char>(ev.note), 100, 0);
    else
      e.noteOff(static_cast<unsigned char>(ev.note), 0);
  }
  e.doProcess(l.data() + pos, r.data() + pos, total - pos, 1);
  return l;
}

struct OffsetCase {
  const char* name;
  std::vector<Event> events;
};

const std::vector<OffsetCase> kOffsetCases = {
    {"NoteOnMidBlock", {{100, true, 60}}},
    {"NoteOnAndOffInOneBlock", {{100, true, 60}, {1500, false, 60}}},
    {"ShortNoteInLargeBlock", {{3000, true, 60}, {3100, false, 60}}},
    {"LegatoChangeAndFallBack",
     {{0, true, 60}, {700, true, 67}, {1900, false, 67}, {2500, false, 60}}},
    {"TwoStartsInOneBlock", {{10, true, 60}, {300, true, 64}}},
    {"ReleaseThenNewNote", {{0, true, 60}, {400, false, 60}, {900, true, 62}}},
};

class SampleOffsets : public ::testing::TestWithParam<OffsetCase> {};

// An event with offset k acts exactly as the same event delivered at sample k,
// whatever the block size.
TEST_P(SampleOffsets, MatchBlockBoundaryDelivery) {
  const OffsetCase& c = GetParam();
  const int total = 6000;
  for (int voice : {0, 19}) {
    SCOPED_TRACE(voice);
    const std::vector<float> reference = renderSplitAtEvents(c.events, total, voice);
    ASSERT_GT(rms(reference), 1e-4);
    for (int block : {total, 4096, 256, 37}) {
      SCOPED_TRACE(block);
      EXPECT_EQ(renderWithOffsets(c.events, total, voice, block), reference);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleOffsets, ::testing::ValuesIn(kOffsetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Render, NothingForEmptyBlocks) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.noteOn(60, 100, 0);
  float l[4] = {0.5f, 0.5f, 0.5f, 0.5f}, r[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  e.doProcess(l, r, 0, 1);
  e.doProcess(l, r, -5, 1);
  e.doProcess(nullptr, r, 4, 1);
  e.doProcess(static_cast<float**>(nullptr), static_cast<float**>(nullptr), 4, 1);
  for (float x : l) EXPECT_EQ(x, 0.5f);
  for (float x : r) EXPECT_EQ(x, 0.5f);
  EXPECT_TRUE(p.changed());  // the note is still waiting
}

TEST(Render, SilenceReplacesOrLeavesBuffers) {
  KestrinXtproc e;
  playable(e);
  std::vector<float> l(512, 0.25f), r(512, 0.25f);
  e.doProcess(l.data(), r.data(), 512, 0);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(l[i], 0.25f);
  float* outs[2] = {l.data(), r.data()};
  e.doProcess(nullptr, outs, 512, 1);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(l[i] + r[i], 0.0f);
}

// In adding mode the note is added from the sample of its offset on: the
// very samples the replacing mode writes, silent before the offset and
// sounding at it.
TEST(Render, AddingModeStartsAtTheOffset) {
  KestrinXtproc e;
  playable(e);
  std::vector<float> l(1024, 0.5f), r(1024, 0.5f);
  e.noteOn(60, 100, 100);
  e.doProcess(l.data(), r.data(), 1024, 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(l[i], 0.5f) << i;
  int changedAt = -1;
  for (int i = 0; i < 1024 && changedAt < 0; ++i)
    if (l[i] != 0.5f) changedAt = i;
  // Exactly 100 unless the first sample is too small to change 0.5.
  EXPECT_GE(changedAt, 100);
  EXPECT_LT(changedAt, 110);
  EXPECT_EQ(l, r);

  KestrinXtproc replacing;
  playable(replacing);
  replacing.noteOn(60, 100, 100);
  const std::vector<float> once = render(replacing, 1024);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(once[i], 0.0f) << i;
  EXPECT_NE(once[100], 0.0f);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(l[i], 0.5f + once[i]) << i;
}

// A note-off may arrive without an offset after a delayed note-on of the same
// block: the release still comes after the start, so the note is heard.
TEST(Render, ReleaseNeverPrecedesTheStart) {
  for (int offset : {0, 1, 2000}) {
    SCOPED_TRACE(offset);
    KestrinXtproc e;
    playable(e);
    e.noteOn(60, 100, offset);
    e.noteOff(60, 0);
    const std::vector<float> out = render(e, 8192);
    for (int i = 0; i < offset; ++i) ASSERT_EQ(out[i], 0.0f);
    double peak = 0.0;
    for (float x : out) peak = std::max(peak, static_cast<double>(std::fabs(x)));
    EXPECT_GT(peak, 0.0);
  }
}

// Offsets reaching past the block are counted down over the following blocks.
TEST(Render, OffsetsBeyondTheBlockCarryOver) {
  KestrinXtproc e;
  playable(e);
  e.noteOn(60, 100, 1000);
  e.noteOff(60, 1500);
  std::vector<float> out;
  for (int b = 0; b < 16; ++b) {
    const std::vector<float> part = render(e, 128);
    out.insert(out.end(), part.begin(), part.end());
  }
  EXPECT_EQ(out, renderSplitAtEvents({{1000, true, 60}, {1500, false, 60}}, 2048, 0));
}

TEST(Render, FallsSilentAfterRelease) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  e.noteOn(60, 100, 0);
  render(e, 4410);
  e.noteOff(60, 0);
  render(e, 44100);
  EXPECT_LT(p.ampEnvSum(), 0.0001f);
  const std::vector<float> tail = render(e, 256);
  for (float x : tail) ASSERT_EQ(x, 0.0f);
}

// With the gate closed, the voice falls silent once the amplifier envelopes
// of the last sounding sample sum to less than 0.0001 (compared in double
// precision: the float nearest 0.0001 lies just below it).
TEST(Render, SilenceThreshold) {
  const struct {
    float sum;
    bool silent;
  } cases[] = {{0.0001f, true}, {std::nextafter(0.0001f, 1.0f), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sum);
    KestrinXtproc e;
    KestrinXtprocProbe p(e);
    playable(e);
    render(e, 1);
    p.setAmpEnvSum(c.sum);
    render(e, 1);
    // A silent sample leaves the sum alone; a sounding one recomputes it
    // from the envelopes.
    if (c.silent)
      EXPECT_EQ(p.ampEnvSum(), c.sum);
    else
      EXPECT_NE(p.ampEnvSum(), c.sum);
  }
}

// Far more events than one block normally holds: nothing is lost or taken
// out of order (every key pressed in the flood is let go again, and a key
// pressed after it and held is the one that sounds), nothing crashes.
TEST(Render, EventFloodStaysConsistent) {
  KestrinXtproc e;
  KestrinXtprocProbe p(e);
  playable(e);
  const auto flood = [&] {
    for (int i = 0; i < 2000; ++i) {
      const unsigned char note = static_cast<unsigned char>(40 + i % 40);
      e.noteOn(note, 100, i);
      e.noteOff(note, i + 1);
    }
  };
  flood();
  const std::vector<float> out = render(e, 4096);
  for (float x : out) ASSERT_TRUE(std::isfinite(x));
  render(e, 4096);
  EXPECT_FALSE(p.gate());

  flood();
  e.noteOn(90, 100, 2001);
  render(e, 4096);
  render(e, 4096);
  EXPECT_EQ(p.stack(), std::vector<int>{90});
  EXPECT_DOUBLE_EQ(p.targetIncrement(), p.octaveFactor() * p.noteIncrement(90));
}

TEST(Render, LargeBlocksAndOutputLimit) {
  KestrinXtproc e;
  playable(e);
  e.setLevel(1.0f);
  e.setVoice(21);
  e.setVolumeEffectSw(1);
  e.setEffectAmount(1.0f);
  e.setModulationWheel(1.0f);
  e.noteOn(36, 100, 0);
  const std::vector<float> out = render(e, 1 << 16);
  for (float x : out) ASSERT_TRUE(std::isfinite(x) && std::fabs(x) <= 1.0f);
}

}  // namespace
