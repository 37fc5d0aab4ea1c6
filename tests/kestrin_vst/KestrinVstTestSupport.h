#pragma once

// Shared helpers of the KestrinVst integration tests: loading the module
// through the test host, sending MIDI and rendering into vectors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "PluginInstance.h"
#include "SignalMeasures.h"

namespace kestrin_test {

using qnl::host::AutomationNotice;
using qnl::host::HostConfig;
using qnl::host::LoadedPlugin;
using qnl::host::MidiEventList;
using qnl::host::PluginHost;

inline constexpr const char* kModule = KESTRIN_VST_MODULE;
using qnl::test::kBlock;
using qnl::test::peak;
using qnl::test::Stereo;

// The defaults of a new program, in parameter order.
inline constexpr float kDefaults[18] = {0.8f, 1.0f, 0.7f, 0.5f, 0.2f, 0.6f, 0,    0,    0,
                                        0,    0,    0,    0,    0,    0,    1.0f, 0.5f, 0};

inline const char* const kVoiceNames[30] = {
    "Bassoon",  "EnglHorn", "Oboe",     "Clarinet", "Flute",    "Tuba",   "Trombone", "FrchHorn",
    "Trumpet",  "Cello",    "Violin",   "Bass",     "Piano",    "Banjo",  "FuzGtr1",  "BuzBassn",
    "Sax",      "SpaceRd",  "Telstar",  "SngWhstl", "Noze",     "Pulsar", "ComicWow", "MutTrump",
    "SteelGtr", "Harpsich", "SpaceBas", "SteelDrm", "CntryGtr", "FuzGtr2"};

// One loaded, started instance of the module in its own host.
class Instance : public qnl::test::PluginInstance {
 public:
  explicit Instance(double rate = 44100.0, int32_t block = kBlock)
      : PluginInstance(kModule, rate, block) {}

  void noteOn(uint8_t note, uint8_t velocity = 100, int32_t delta = 0) {
    midi(delta, 0x90, note, velocity);
  }
  void noteOff(uint8_t note, int32_t delta = 0) { midi(delta, 0x80, note, 0); }
  void controller(uint8_t number, uint8_t value) { midi(0, 0xB0, number, value); }
};

using qnl::test::allFinite;

inline float maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  float m = 0.0f;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    m = std::max(m, std::fabs(a[i] - b[i]));
  return m;
}

// Sign changes per second from sample `from` on. For a steady note it is
// proportional to the pitch, so two renders' rates give their pitch ratio.
inline double crossingRate(const std::vector<float>& v, std::size_t from, double rate) {
  if (from + 1 >= v.size()) return 0.0;
  int crossings = 0;
  for (std::size_t i = from + 1; i < v.size(); ++i)
    if ((v[i - 1] < 0.0f) != (v[i] < 0.0f)) ++crossings;
  return crossings * rate / static_cast<double>(v.size() - from);
}

}  // namespace kestrin_test
