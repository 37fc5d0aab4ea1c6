/*
 * Checks offline MIDI rendering, from the arithmetic that places events to the audio handed to the
 * sink. A MidiWriter builds a song in memory, timelineOf parses it into a MidiTimeline, and
 * scheduleEvents and renderLength turn that into sample positions and a frame count. The later
 * tests run the impulse instrument, whose left channel carries velocity / 127 and right channel
 * note / 127, so a non-zero frame tells which note sounded there.
 */
#include "MidiRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MidiWriter.h"
#include "TestSupport.h"

namespace qnl::host {
namespace {

// Parses the written bytes, so the tests see what the parser makes of a song. ASSERT macros need a
// void function, hence EXPECT_TRUE: a parse failure marks the test failed and carries on with an
// empty timeline.
MidiTimeline timelineOf(const MidiWriter& w) {
  std::string error;
  auto file = MidiFile::parse(w.bytes(), error);
  EXPECT_TRUE(file) << error;
  return file ? file->timeline() : MidiTimeline{};
}

// Renders tl through the plug-in, appending the interleaved frames to out and
// the frame count of every block the sink receives to blocks.
bool renderCapturing(LoadedPlugin& plugin, const MidiTimeline& tl, const RenderSettings& settings,
                     std::vector<float>& out, std::vector<std::size_t>& blocks,
                     std::string& error) {
  return MidiRenderer::render(
      plugin, tl, settings,
      [&](const float* frames, std::size_t n, std::string&) {
        out.insert(out.end(), frames, frames + 2 * n);
        blocks.push_back(n);
        return true;
      },
      error);
}

// Halves go up and negative times are held at 0: 2.25 s at 22050 Hz is sample 49612.5 and gives
// 49613. The 0.49 and 0.51 rows lie on either side of the first halfway point.
TEST(MidiRenderer, SecondsRoundToTheNearestSample) {
  const struct {
    double seconds, rate;
    std::int64_t sample;
  } cases[] = {{0.0, 44100, 0},
               {0.5, 44100, 22050},
               {1.0 / 3.0, 48000, 16000},
               {0.25, 96000, 24000},
               {1.0 / 44100 * 0.49, 44100, 0},
               {1.0 / 44100 * 0.51, 44100, 1},
               {-1.0, 44100, 0},
               {2.25, 22050, 49613}};
  for (const auto& c : cases)
    EXPECT_EQ(secondsToSample(c.seconds, c.rate), c.sample) << c.seconds << " " << c.rate;
}

TEST(MidiRenderer, TicksBecomeSamplesThroughTheTempoMap) {
  MidiWriter w(1, 480);
  const int conductor = w.addTrack();
  const int notes = w.addTrack();
  w.tempo(conductor, 0, 500000);
  w.tempo(conductor, 960, 250000);
  w.tempo(conductor, 1440, 1000000);
  // Tick 960 is at 1.0 s, the next 480 ticks take 0.25 s and the 480 after them 1 s, so tick 1920
  // is at 2.25 s, or sample 99225 at 44100 Hz.
  for (std::uint64_t tick : {480u, 960u, 1440u, 1920u, 1921u}) w.noteOn(notes, tick, 0, 60, 100);
  const MidiTimeline tl = timelineOf(w);

  const std::int64_t at44100[] = {22050, 44100, 55125, 99225, 99317};  // 1921: 2.25 + 1/480 s
  const std::int64_t at48000[] = {24000, 48000, 60000, 108000, 108100};
  const auto s1 = scheduleEvents(tl, 44100, renderLength(tl, 44100, 1.0));
  const auto s2 = scheduleEvents(tl, 48000, renderLength(tl, 48000, 1.0));
  ASSERT_EQ(s1.size(), 5u);
  ASSERT_EQ(s2.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(s1[i].sample, at44100[i]) << i;
    EXPECT_EQ(s2[i].sample, at48000[i]) << i;
  }
  EXPECT_EQ(renderLength(tl, 44100, 1.0), secondsToSample(2.25 + 1.0 / 480 + 1.0, 44100));
}

TEST(MidiRenderer, WithoutTailTheLastEventLandsOnTheLastFrame) {
  MidiWriter w(0, 480);
  const int t = w.addTrack();
  w.noteOn(t, 0, 0, 60, 100);
  w.noteOff(t, 480, 0, 60);
  const MidiTimeline tl = timelineOf(w);
  // The default tempo makes 480 ticks last 0.5 s, so the frames run from 0 to 22049. The note-off
  // belongs at 22050, one past the end, and is pulled back to the last frame instead of being
  // lost.
  const std::int64_t total = renderLength(tl, 44100, 0.0);
  EXPECT_EQ(total, 22050);
  const auto s = scheduleEvents(tl, 44100, total);
  EXPECT_EQ(s.back().sample, 22049);
}

class MidiRendererThroughPlugin : public ::testing::TestWithParam<int> {};

// Renders through the test instrument, which writes an impulse at every
// note-on's deltaFrames, and checks that each impulse lands on the note's
// sample whatever the block size.
TEST_P(MidiRendererThroughPlugin, NotesSoundAtTheirSamplesWithAnyBlockSize) {
  const int block = GetParam();
  MidiWriter w(1, 96);
  const int conductor = w.addTrack();
  const int notes = w.addTrack();
  w.tempo(conductor, 0, 500000);
  w.tempo(conductor, 192, 300000);
  // Distinct notes and velocities identify each impulse, and the velocities start above 0 because
  // the scan below takes a zero sample for silence. The ticks lie on both sides of the tempo
  // change at 192.
  const std::uint64_t ticks[] = {0, 1, 95, 96, 97, 200, 383, 384};
  for (std::size_t i = 0; i < std::size(ticks); ++i)
    w.noteOn(notes, ticks[i], 0, static_cast<int>(40 + i), static_cast<int>(10 + i));
  w.controller(notes, 100, 0, 7, 127);
  w.controller(notes, 101, 0, 11, 0);
  const MidiTimeline tl = timelineOf(w);

  PluginHost host;
  auto plugin = test::loadImpulse(host);
  ASSERT_TRUE(plugin);
  std::string error;

  RenderSettings settings;
  settings.sampleRate = 44100;
  settings.blockSize = block;
  settings.tailSeconds = 0.1;
  std::vector<float> out;
  std::vector<std::size_t> blocks;
  ASSERT_TRUE(renderCapturing(*plugin, tl, settings, out, blocks, error)) << error;
  for (std::size_t n : blocks) EXPECT_LE(n, static_cast<std::size_t>(block));

  const std::int64_t total = renderLength(tl, 44100, 0.1);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(2 * total));
  // Division rounded up: the last event is at 1.6 s, so the render has 1.7 * 44100 = 74970 frames,
  // which makes 1172 blocks of 64, the last one short, but exactly 170 of 441.
  EXPECT_EQ(blocks.size(), static_cast<std::size_t>((total + block - 1) / block));
  // 0.5 s per 96 ticks up to tick 192, then 0.3 s.
  std::vector<std::int64_t> expectedSamples;
  for (std::uint64_t tick : ticks) {
    const double t = static_cast<double>(tick);
    expectedSamples.push_back(
        secondsToSample(t <= 192 ? t / 96 * 0.5 : 1.0 + (t - 192) / 96 * 0.3, 44100));
  }
  std::size_t hits = 0;
  for (std::int64_t f = 0; f < total; ++f) {
    const float left = out[static_cast<std::size_t>(2 * f)];
    if (left == 0.0f) continue;
    // Without this stop a surplus impulse would index past the end of expectedSamples.
    ASSERT_LT(hits, std::size(ticks)) << "impulse at " << f;
    EXPECT_EQ(f, expectedSamples[hits]) << hits;
    EXPECT_FLOAT_EQ(left, static_cast<float>(10 + hits) / 127.0f);
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * f + 1)],
                    static_cast<float>(40 + hits) / 127.0f);
    ++hits;
  }
  EXPECT_EQ(hits, std::size(ticks));

  // The controllers came back as automation notices, after the one sent
  // while the plug-in was being constructed.
  const auto notices = host.automation();
  // A controller's number comes back as the index and its value divided by 127, so 127 gives 1.0
  // and 0 gives 0.0.
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0], (AutomationNotice{99, 0.25f}));
  EXPECT_EQ(notices[1], (AutomationNotice{7, 1.0f}));
  EXPECT_EQ(notices[2], (AutomationNotice{11, 0.0f}));
}

// Size 1 puts each frame in a block of its own, 441 divides the 74970 frames evenly, and 100000 is
// longer than the render, which then arrives as a single short block.
INSTANTIATE_TEST_SUITE_P(BlockSizes, MidiRendererThroughPlugin,
                         ::testing::Values(1, 3, 64, 441, 512, 100000));

TEST(MidiRenderer, ABusyBlockGetsAllItsEvents) {
  MidiWriter w(0, 96);
  const int t = w.addTrack();
  // These notes share sample 0, so their impulses add up to 3000 / 127 in the first frame; a limit
  // on events per block would show as a smaller sum.
  for (int i = 0; i < 3000; ++i) w.noteOn(t, 0, 0, 60, 1);
  w.noteOn(t, 10, 0, 61, 127);
  const MidiTimeline tl = timelineOf(w);

  PluginHost host;
  auto plugin = test::loadImpulse(host);
  ASSERT_TRUE(plugin);
  std::string error;
  RenderSettings settings;
  settings.blockSize = 256;
  settings.tailSeconds = 0.0;
  std::vector<float> out;
  std::vector<std::size_t> blocks;
  ASSERT_TRUE(renderCapturing(*plugin, tl, settings, out, blocks, error)) << error;
  ASSERT_FALSE(out.empty());
  EXPECT_NEAR(out[0], 3000.0f / 127.0f, 1e-3);
  EXPECT_FLOAT_EQ(out[out.size() - 2], 1.0f);  // the last note, clamped to the last frame
}

TEST(MidiRenderer, ScheduledEventsMeetBlockBoundariesExactly) {
  PluginHost host;
  auto plugin = test::loadImpulse(host);
  ASSERT_TRUE(plugin);
  std::string error;
  plugin->start(44100, 64);
  // Given out of order; -1 and 200 lie outside the render and are not sent.
  const std::vector<ScheduledEvent> events = {
      {128, 0x90, 4, 40}, {63, 0x90, 1, 10},  {-1, 0x90, 9, 90}, {64, 0x90, 2, 20},
      {127, 0x90, 3, 30}, {199, 0x90, 5, 50}, {200, 0x90, 6, 60}};
  std::vector<float> left;
  std::vector<std::size_t> blocks;
  ASSERT_TRUE(MidiRenderer::renderEvents(
      *plugin, events, 200, 64,
      [&](const float* frames, std::size_t n, std::string&) {
        blocks.push_back(n);
        for (std::size_t f = 0; f < n; ++f) left.push_back(frames[2 * f]);
        return true;
      },
      error))
      << error;
  // 200 frames are 3 * 64 + 8. Samples 63 and 64, like 127 and 128, are the last frame of one
  // block and the first of the next, and 199 is the end of the short block.
  EXPECT_EQ(blocks, (std::vector<std::size_t>{64, 64, 64, 8}));
  ASSERT_EQ(left.size(), 200u);
  for (std::size_t f = 0; f < left.size(); ++f) {
    float expected = 0.0f;
    for (const auto& e : events)
      if (e.sample == static_cast<std::int64_t>(f) && e.sample < 200) expected = e.data2 / 127.0f;
    EXPECT_FLOAT_EQ(left[f], expected) << f;
  }
  // The plug-in was started for 64 frames, so a block of 65 is refused; this sink accepts
  // everything and cannot be the cause.
  EXPECT_FALSE(MidiRenderer::renderEvents(
      *plugin, events, 200, 65, [](const float*, std::size_t, std::string&) { return true; },
      error));
}

TEST(MidiRenderer, ProgramAndParametersApplyBeforeTheFirstBlock) {
  MidiWriter w(0, 96);
  // An empty track gives no events, so the tail alone provides the frames that make the sink run;
  // checked proves that it did.
  w.addTrack();
  const MidiTimeline tl = timelineOf(w);
  PluginHost host;
  auto plugin = test::loadImpulse(host);
  ASSERT_TRUE(plugin);
  std::string error;

  RenderSettings settings;
  settings.tailSeconds = 0.01;
  settings.program = 2;
  settings.parameters = {{1, 0.75f}, {1, 0.5f}};
  bool checked = false;
  ASSERT_TRUE(MidiRenderer::render(
      *plugin, tl, settings,
      [&](const float*, std::size_t, std::string&) {
        if (!checked) {
          EXPECT_EQ(plugin->program(), 2);
          EXPECT_EQ(plugin->getParameter(1), 0.5f);  // the later setting wins
          checked = true;
        }
        return true;
      },
      error));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(host.midiRequested());
}

TEST(MidiRenderer, RefusesIndicesOutsideThePluginsCountsAndStopsWhenTheSinkFails) {
  MidiWriter w(0, 96);
  w.addTrack();
  const MidiTimeline tl = timelineOf(w);
  PluginHost host;
  auto plugin = test::loadImpulse(host);
  ASSERT_TRUE(plugin);
  std::string error;
  // The sink fails with its own text, which tells the cases apart: an error naming the program or
  // parameter shows that render refused the index itself.
  const auto sink = [](const float*, std::size_t, std::string& e) {
    e = "disk full";
    return false;
  };
  RenderSettings settings;
  // The instrument has programs 0 to 3 and parameters 0 to 2, so 4 and 3 are the first indices out
  // of range.
  settings.program = 4;
  EXPECT_FALSE(MidiRenderer::render(*plugin, tl, settings, sink, error));
  EXPECT_NE(error.find("program 4"), std::string::npos) << error;
  settings.program.reset();
  settings.parameters = {{3, 0.5f}};
  EXPECT_FALSE(MidiRenderer::render(*plugin, tl, settings, sink, error));
  EXPECT_NE(error.find("parameter 3"), std::string::npos) << error;
  settings.parameters.clear();
  EXPECT_FALSE(MidiRenderer::render(*plugin, tl, settings, sink, error));
  EXPECT_EQ(error, "disk full");
}

}  // namespace
}  // namespace qnl::host
