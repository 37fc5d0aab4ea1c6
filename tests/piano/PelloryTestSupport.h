#pragma once

// Shared helpers of the Pellory integration tests: loading the module
// through the test host, sending MIDI and rendering into vectors, and
// measuring what comes out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "PluginInstance.h"
#include "SignalMeasures.h"

namespace pellory_test {

using qnl::host::AutomationNotice;
using qnl::host::HostConfig;
using qnl::host::LoadedPlugin;
using qnl::host::MidiEventList;
using qnl::host::PluginHost;

inline constexpr const char* kModule = PELLORY_MODULE;
using qnl::test::kBlock;
using qnl::test::peak;
using qnl::test::Stereo;

// A new program's values, in parameter order.
inline constexpr float kDefaults[21] = {1.0f, 0, 0,    0,    0, 0,    0,    0.7f, 0.5f, 0,   0.6f,
                                        0.6f, 0, 0.3f, 0.7f, 0, 0.5f, 0.5f, 0.5f, 0,    1.0f};

inline const char* const kNames[21] = {
    "Piano",   "PianoPP", "Harpsi",   "HarpsiPP", "Lute",     "OrganMod", "Accenter",
    "Vol",     "Bass",    "Chorus",   "ChSpeed",  "ChDepth",  "Phaser",   "PhSpeed",
    "PhDepth", "Reverb",  "RevDepth", "RevSize",  "RevFilte", "VelOff",   "VelySens"};

// One loaded, started instance of the module in its own host.
class Instance : public qnl::test::PluginInstance {
 public:
  explicit Instance(double rate = 44100.0, int32_t block = kBlock)
      : PluginInstance(kModule, rate, block) {}

  void noteOn(uint8_t note, uint8_t velocity = 100, int32_t delta = 0, uint8_t channel = 0) {
    midi(delta, static_cast<uint8_t>(0x90 | channel), note, velocity);
  }
  void noteOff(uint8_t note, int32_t delta = 0) { midi(delta, 0x80, note, 0); }
  void controller(uint8_t number, uint8_t value, uint8_t channel = 0) {
    midi(0, static_cast<uint8_t>(0xB0 | channel), number, value);
  }
};

using qnl::test::rms;

// The fundamental of a stretch from its normalised autocorrelation (so a
// decaying level does not pull the estimate): the first lag after zero
// whose correlation is a local maximum above 0.8, refined by a parabola
// through its neighbours. Searches periods for frequencies from fmin to fmax.
inline double fundamental(const std::vector<float>& v, std::size_t from, std::size_t n, double rate,
                          double fmin, double fmax) {
  const auto lagMin = std::max<std::size_t>(2, static_cast<std::size_t>(rate / fmax));
  const auto lagMax = static_cast<std::size_t>(rate / fmin) + 2;
  if (from + n + lagMax + 1 > v.size()) return 0.0;
  auto corr = [&](std::size_t lag) {
    double s = 0.0, e0 = 0.0, e1 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double a = v[from + i], b = v[from + i + lag];
      s += a * b;
      e0 += a * a;
      e1 += b * b;
    }
    return e0 > 0.0 && e1 > 0.0 ? s / std::sqrt(e0 * e1) : 0.0;
  };
  std::vector<double> c(lagMax + 2, 0.0);
  for (std::size_t lag = lagMin - 1; lag <= lagMax + 1; ++lag) c[lag] = corr(lag);
  for (std::size_t lag = lagMin; lag <= lagMax; ++lag) {
    if (c[lag] > 0.8 && c[lag] >= c[lag - 1] && c[lag] >= c[lag + 1]) {
      const double a = c[lag - 1], b = c[lag], d = c[lag + 1];
      const double denom = a - 2.0 * b + d;
      const double shift = denom != 0.0 ? 0.5 * (a - d) / denom : 0.0;
      return rate / (static_cast<double>(lag) + shift);
    }
  }
  return 0.0;
}

using qnl::test::noteHz;

using qnl::test::cents;

}  // namespace pellory_test
