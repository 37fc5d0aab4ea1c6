#pragma once

// Shared helpers of the Dravik integration tests: loading Dravik.so through
// the test host, sending MIDI and rendering into vectors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AudioEffect.h"
#include "PluginHost.h"
#include "PluginInstance.h"
#include "SignalMeasures.h"

namespace dravik_test {

using qnl::host::AutomationNotice;
using qnl::host::LoadedPlugin;
using qnl::host::MidiEventList;
using qnl::host::PluginHost;

inline constexpr const char* kModule = DRAVIK_MODULE;
using qnl::test::kBlock;
using qnl::test::peak;
using qnl::test::Stereo;

// One loaded, started instance of the module in its own host.
class Instance : public qnl::test::PluginInstance {
 public:
  explicit Instance(double rate = 44100.0, int32_t block = kBlock)
      : PluginInstance(kModule, rate, block) {}

  void noteOn(int channel, uint8_t note, int32_t delta = 0) {
    midi(delta, static_cast<uint8_t>(0x90 | channel), note, 100);
  }
  void noteOff(int channel, uint8_t note, int32_t delta = 0) {
    midi(delta, static_cast<uint8_t>(0x80 | channel), note, 0);
  }
  void controller(int channel, uint8_t number, uint8_t value) {
    midi(0, static_cast<uint8_t>(0xB0 | channel), number, value);
  }

  // A plain sound for measuring: the upper manual on its 8' drawbar alone,
  // the lower on its 8', the pedal as it is; no vibrato, rotary, reverb
  // or percussion; Level 1.
  void plainRegistration() {
    for (int i = 13; i <= 21; ++i) plugin->setParameter(i, i == 15 ? 1.0f : 0.0f);
    for (int i = 6; i <= 12; ++i) plugin->setParameter(i, i == 6 ? 1.0f : 0.0f);
    for (int i : {22, 23, 24, 25, 28, 29, 30, 31, 32, 52, 62, 67}) plugin->setParameter(i, 0.0f);
    plugin->setParameter(0, 1.0f);
  }
};

using qnl::test::frequency;

using qnl::test::noteHz;

using qnl::test::cents;

// The value a key-limit parameter needs for note n.
inline float noteValue(int n) {
  return static_cast<float>(n) * (1.0f / 127.0f);
}

}  // namespace dravik_test
