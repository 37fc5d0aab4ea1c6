// Every rate a host may set, from far below the usual ones to far above them:
// the same notes stay finite and about as loud as at 44100 Hz.

#include <algorithm>
#include <string>
#include <vector>

#include "PluginConformance.h"

namespace qnl::conformance {
namespace {

QNL_CONFORMANCE_SUITE(SampleRates);

constexpr double kRates[] = {800.0,   1000.0,  1200.0,  1500.0,   2000.0,   3000.0,
                             4000.0,  8000.0,  11025.0, 16000.0,  22050.0,  32000.0,
                             48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0};
constexpr int kChord[] = {36, 48, 60, 64, 67, 72, 84, 96};
constexpr int32_t kBlock = 256;

TEST_P(SampleRates, EveryRateRendersAsBoundedAsTheUsualOne) {
  const uint32_t listened = listenedChannels();
  ASSERT_NE(listened, 0u) << where("a note on any of the 16 channels stays silent");
  const int channel = firstListenedChannel();
  // A chord held for a second and released for half a second, with program
  // `program`; every sample at `rate` goes into the result.
  auto chord = [&](double rate, int32_t program) {
    auto plugin = start(rate, kBlock);
    SignalStats stats;
    if (!plugin) return stats;
    plugin->setProgram(program);
    MidiEventList events(16);
    for (const int note : kChord) noteOn(events, 0, channel, note, 127);
    stats.merge(renderReplacing(*plugin, static_cast<int64_t>(rate), &events));
    events.clear();
    for (const int note : kChord) noteOff(events, 0, channel, note);
    stats.merge(renderReplacing(*plugin, static_cast<int64_t>(rate / 2), &events));
    return stats;
  };
  // The first programs, each as a new instance; one that repeats an earlier
  // program's name is taken to sound the same.
  auto probe = load();
  ASSERT_TRUE(probe);
  std::vector<std::string> names;
  for (int32_t program = 0; program < std::min<int32_t>(3, probe->numPrograms()); ++program) {
    const std::string name = probe->programNameIndexed(program).value_or("");
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    const SignalStats usual = chord(44100.0, program);
    ASSERT_TRUE(usual.sane()) << where("44100 Hz: " + usual.describe());
    ASSERT_GT(usual.peak(), SignalStats::kAudible) << where("44100 Hz: the chord is silent");
    for (const double rate : kRates) {
      const std::string at = std::to_string(static_cast<int>(rate)) + " Hz, program " +
                             std::to_string(program) + " (" + name + ")";
      const SignalStats stats = chord(rate, program);
      EXPECT_TRUE(stats.sane()) << where(at + ": " + stats.describe());
      EXPECT_LT(stats.peak(), 4.0f * usual.peak())
          << where(at + ": peak " + std::to_string(stats.peak()) + " against " +
                   std::to_string(usual.peak()) + " at 44100 Hz");
    }
  }
}

}  // namespace
}  // namespace qnl::conformance
