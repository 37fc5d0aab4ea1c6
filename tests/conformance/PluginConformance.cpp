/*
 * Loads a plug-in through the fixture's host, drives it with MIDI and blocks of audio, and gathers
 * what came out as SignalStats. start() builds on load(), and every render comes down to
 * renderBlock(), which marks the outputs, renders once and scans them; longer renders merge those
 * results in order. A successful load also records the parameter count, which TearDown() needs to
 * judge the automation notices. Failure messages go through where(), so each one names the
 * plug-in.
 */
#include "PluginConformance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace qnl::conformance {

std::string pluginTestName(const ::testing::TestParamInfo<PluginFile>& info) {
  return info.param.name;
}

void PluginConformance::TearDown() {
  // numParams_ stays -1 until a load succeeds, so a test that loaded nothing has no range to check
  // against.
  if (numParams_ >= 0) expectNoticesNameParameters();
}

std::size_t PluginConformance::expectNoticesNameParameters() {
  const auto notices = host_.automation();
  std::size_t bad = 0;
  std::string first;
  for (const auto& notice : notices) {
    if (notice.index >= 0 && notice.index < numParams_) continue;
    // Every bad notice is counted, but only the first five indices go into the message.
    if (bad++ < 5) first += " " + std::to_string(notice.index);
  }
  EXPECT_EQ(bad, 0u) << where("sent " + std::to_string(bad) +
                              " automation notice(s) for indices outside 0 to " +
                              std::to_string(numParams_ - 1) + ", first:" + first);
  return notices.size();
}

std::unique_ptr<LoadedPlugin> PluginConformance::load() {
  std::string error;
  auto plugin = host_.load(pluginFile().path, error);
  if (!plugin) {
    ADD_FAILURE() << where("cannot be loaded: " + error);
    return nullptr;
  }
  // Each successful load overwrites this, so notices are judged by the parameter count of the
  // latest instance.
  numParams_ = plugin->numParams();
  return plugin;
}

std::unique_ptr<LoadedPlugin> PluginConformance::start(double sampleRate, int32_t blockSize) {
  auto plugin = load();
  if (plugin) plugin->start(sampleRate, blockSize);
  return plugin;
}

SignalStats PluginConformance::renderBlock(LoadedPlugin& plugin, int32_t frames) {
  SignalStats stats;
  // Must come before each render: a sample the plug-in skips would otherwise keep the previous
  // block's value and pass as fresh output.
  plugin.fillOutputs(SignalStats::unwritten());
  if (!plugin.renderReplacing(frames)) {
    ADD_FAILURE() << where("cannot render " + std::to_string(frames) + " frames");
    // These empty stats read as sane with peak 0, so the failure added above is the only sign that
    // the render failed.
    return stats;
  }
  stats.scan(plugin.outputPointers(), plugin.numOutputs(), frames);
  return stats;
}

SignalStats PluginConformance::renderReplacing(LoadedPlugin& plugin, int64_t frames,
                                               MidiEventList* events) {
  SignalStats stats;
  // At least 1: with a block of 0 the loop below would never advance.
  const int64_t block = std::max<int32_t>(plugin.preparedFrames(), 1);
  for (int64_t done = 0; done < frames;) {
    // The last block may be shorter: 11025 frames in blocks of 512 make 21 full blocks and one of
    // 273.
    const auto n = static_cast<int32_t>(std::min(block, frames - done));
    if (events != nullptr && done == 0) plugin.processEvents(*events);
    stats.merge(renderBlock(plugin, n));
    done += n;
  }
  return stats;
}

bool PluginConformance::renderUntilSilent(LoadedPlugin& plugin, double sampleRate,
                                          double maxSeconds, SignalStats& stats,
                                          double windowSeconds) {
  const auto window = static_cast<int64_t>(std::ceil(windowSeconds * sampleRate));
  const auto limit = static_cast<int64_t>(std::ceil(maxSeconds * sampleRate));
  // At 44100 Hz the default window is 4410 frames, so a 10 s limit allows 100 windows.
  for (int64_t done = 0; done < limit; done += window) {
    SignalStats part = renderReplacing(plugin, window);
    stats.merge(part);
    // Judged on this window alone, since the peak merged into stats never falls. sane() is needed
    // too: bad samples are left out of the peak, so a window full of NaN would look silent.
    if (part.sane() && part.peak() < SignalStats::kSilent) return true;
  }
  return false;
}

void PluginConformance::expectSilentAfterAllNotesOff(LoadedPlugin& plugin, double sampleRate,
                                                     const std::string& what) {
  MidiEventList release(64);
  releaseEverything(release);
  plugin.processEvents(release);
  SignalStats tail;
  const bool silent = renderUntilSilent(plugin, sampleRate, 10.0, tail);
  EXPECT_TRUE(tail.sane()) << where(what + ", tail after all-notes-off: " + tail.describe());
  EXPECT_TRUE(silent) << where(what + ": still sounding 10 s after all-notes-off (peak " +
                               std::to_string(tail.peak()) + ")");
}

uint32_t PluginConformance::listenedChannels() {
  // A property of the library: found once per process.
  static std::map<std::string, uint32_t> known;
  if (const auto it = known.find(pluginFile().path); it != known.end()) return it->second;
  uint32_t mask = 0;
  for (int channel = 0; channel < 16; ++channel) {
    // A new instance for each channel, so that a note still ringing from one cannot be credited to
    // the next.
    auto plugin = start(44100.0, 512);
    // Returns without storing the mask, so a failed load is not remembered as "no channels".
    if (!plugin) return 0;
    MidiEventList events(4);
    noteOn(events, 0, channel, 60);
    const SignalStats stats = renderReplacing(*plugin, 44100 / 4, &events);
    if (stats.sane() && stats.peak() > SignalStats::kAudible) mask |= 1u << channel;
  }
  known[pluginFile().path] = mask;
  return mask;
}

int PluginConformance::firstListenedChannel() {
  const uint32_t mask = listenedChannels();
  // countr_zero gives 32 for an empty mask, which is no channel, hence the test. A mask with bits
  // 2 and 3 set gives 2.
  return mask == 0 ? 0 : std::countr_zero(mask);
}

void PluginConformance::noteOn(MidiEventList& events, int32_t delta, int channel, int note,
                               int velocity) {
  // The mask keeps the channel out of the status bits: channel 9 gives 0x99.
  events.addMidi(delta, static_cast<uint8_t>(0x90 | (channel & 15)), static_cast<uint8_t>(note),
                 static_cast<uint8_t>(velocity));
}

void PluginConformance::noteOff(MidiEventList& events, int32_t delta, int channel, int note) {
  events.addMidi(delta, static_cast<uint8_t>(0x80 | (channel & 15)), static_cast<uint8_t>(note), 0);
}

void PluginConformance::releaseEverything(MidiEventList& events, int32_t delta) {
  for (int channel = 0; channel < 16; ++channel) {
    const auto status = static_cast<uint8_t>(0xB0 | channel);
    // The pedal goes first because a held pedal can keep notes sounding through all-notes-off.
    events.addMidi(delta, status, 64, 0);   // sustain pedal up
    events.addMidi(delta, status, 123, 0);  // all notes off
  }
}

}  // namespace qnl::conformance
