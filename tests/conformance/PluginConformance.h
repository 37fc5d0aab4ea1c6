#pragma once

// Fixture of every conformance test: one plug-in library (the test's
// parameter), a host for it, and the helpers the checks share.
//
//   QNL_CONFORMANCE_SUITE(Audio);
//   TEST_P(Audio, SomeCheck) { auto plugin = start(44100.0, 512); ... }
//
// Every test also checks, when it ends, that each automation notice the
// plug-in sent to the host named one of its parameters.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "PluginFile.h"
#include "PluginHost.h"
#include "SignalStats.h"

namespace qnl::conformance {

using qnl::host::LoadedPlugin;
using qnl::host::MidiEventList;
using qnl::host::PluginHost;

class PluginConformance : public ::testing::TestWithParam<PluginFile> {
 protected:
  static constexpr uint32_t kSeed = 20061219u;

  void TearDown() override;

  // Every automation notice so far names a parameter the plug-in has;
  // returns how many notices there were.
  std::size_t expectNoticesNameParameters();

  const PluginFile& pluginFile() const { return GetParam(); }

  // A new instance from this test's host; null (with a failure) when the
  // library does not load.
  std::unique_ptr<LoadedPlugin> load();
  // load() and start() (open, rate, block size, resume, buffers).
  std::unique_ptr<LoadedPlugin> start(double sampleRate, int32_t blockSize);

  // Renders `frames` frames through processReplacing in blocks of at most the
  // prepared size; `events`, when given, go to the plug-in before the first
  // block. Every output sample is first set to SignalStats::unwritten().
  SignalStats renderReplacing(LoadedPlugin& plugin, int64_t frames,
                              MidiEventList* events = nullptr);
  SignalStats renderBlock(LoadedPlugin& plugin, int32_t frames);

  // Renders until a whole `windowSeconds` stretch stays below
  // SignalStats::kSilent, at most `maxSeconds`. Returns whether it did.
  bool renderUntilSilent(LoadedPlugin& plugin, double sampleRate, double maxSeconds,
                         SignalStats& stats, double windowSeconds = 0.1);

  // Sustain off and all-notes-off on every channel, then a tail that must
  // turn silent within 10 s, with clean samples all the way.
  void expectSilentAfterAllNotesOff(LoadedPlugin& plugin, double sampleRate,
                                    const std::string& what);

  // The channels (0 to 15) on which a note makes this plug-in sound, found
  // by playing middle C on each; bit n for channel n.
  uint32_t listenedChannels();
  // The lowest of those channels; 0 when there is none.
  int firstListenedChannel();

  // Note-on/off helpers (channel 0 to 15).
  static void noteOn(MidiEventList& events, int32_t delta, int channel, int note,
                     int velocity = 100);
  static void noteOff(MidiEventList& events, int32_t delta, int channel, int note);
  // Sustain off and all-notes-off on every channel.
  static void releaseEverything(MidiEventList& events, int32_t delta = 0);

  // Tells which plug-in and what was being done in a failure message.
  std::string where(const std::string& what) const { return pluginFile().name + ": " + what; }

  PluginHost host_;
  std::mt19937 random_{kSeed};
  int32_t numParams_ = -1;
};

std::string pluginTestName(const ::testing::TestParamInfo<PluginFile>& info);

}  // namespace qnl::conformance

#define QNL_CONFORMANCE_SUITE(Suite)                                                               \
  class Suite : public ::qnl::conformance::PluginConformance {};                                   \
  INSTANTIATE_TEST_SUITE_P(Plugins, Suite, ::testing::ValuesIn(::qnl::conformance::pluginFiles()), \
                           ::qnl::conformance::pluginTestName)
