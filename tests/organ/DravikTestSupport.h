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

namespace dravik_test {

using qnl::host::AutomationNotice;
using qnl::host::LoadedPlugin;
using qnl::host::MidiEventList;
using qnl::host::PluginHost;

inline constexpr const char* kModule = DRAVIK_MODULE;
inline constexpr int kBlock = 256;

struct Stereo {
  std::vector<float> left, right;
};

// One loaded, started instance of the module in its own host.
class Instance {
 public:
  explicit Instance(double rate = 44100.0, int32_t block = kBlock) : rate(rate) {
    std::string error;
    plugin = host.load(kModule, error);
    if (!plugin) {
      ADD_FAILURE() << error;
      return;
    }
    plugin->start(rate, block);
  }

  bool ok() const { return plugin != nullptr; }
  LoadedPlugin* operator->() { return plugin.get(); }

  intptr_t midi(int32_t delta, uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0) {
    MidiEventList list(4);
    list.addMidi(delta, status, d1, d2);
    return plugin->processEvents(list);
  }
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

  // Renders `frames` samples with processReplacing in host-sized blocks.
  Stereo render(int frames, int32_t block = kBlock) {
    Stereo out;
    if (plugin->preparedFrames() < block) plugin->prepareBuffers(block);
    while (frames > 0) {
      const int32_t n = frames < block ? frames : block;
      plugin->renderReplacing(n);
      out.left.insert(out.left.end(), plugin->output(0), plugin->output(0) + n);
      out.right.insert(out.right.end(), plugin->output(1), plugin->output(1) + n);
      frames -= n;
    }
    return out;
  }

  double rate;
  PluginHost host;
  std::unique_ptr<LoadedPlugin> plugin;
};

inline float peak(const std::vector<float>& v, std::size_t from = 0) {
  float m = 0.0f;
  for (std::size_t i = from; i < v.size(); ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

// Frequency of a near-sine signal from its upward zero crossings.
inline double frequency(const std::vector<float>& x, double rate, std::size_t from = 0) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t i = from + 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

inline double noteHz(int note) {
  return 8.175798915636872 * std::pow(1.059463094359, note);
}

inline double cents(double measured, double expected) {
  return 1200.0 * std::log2(measured / expected);
}

// The value a key-limit parameter needs for note n.
inline float noteValue(int n) {
  return static_cast<float>(n) * (1.0f / 127.0f);
}

}  // namespace dravik_test
