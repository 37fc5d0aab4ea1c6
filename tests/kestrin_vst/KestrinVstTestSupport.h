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

namespace kestrin_test {

using qnl::host::AutomationNotice;
using qnl::host::HostConfig;
using qnl::host::LoadedPlugin;
using qnl::host::MidiEventList;
using qnl::host::PluginHost;

inline constexpr const char* kModule = KESTRIN_VST_MODULE;
inline constexpr int kBlock = 256;

// The defaults of a new program, in parameter order.
inline constexpr float kDefaults[18] = {0.8f, 1.0f, 0.7f, 0.5f, 0.2f, 0.6f, 0,    0,    0,
                                        0,    0,    0,    0,    0,    0,    1.0f, 0.5f, 0};

inline const char* const kVoiceNames[30] = {
    "Bassoon",  "EnglHorn", "Oboe",     "Clarinet", "Flute",    "Tuba",   "Trombone", "FrchHorn",
    "Trumpet",  "Cello",    "Violin",   "Bass",     "Piano",    "Banjo",  "FuzGtr1",  "BuzBassn",
    "Sax",      "SpaceRd",  "Telstar",  "SngWhstl", "Noze",     "Pulsar", "ComicWow", "MutTrump",
    "SteelGtr", "Harpsich", "SpaceBas", "SteelDrm", "CntryGtr", "FuzGtr2"};

struct Stereo {
  std::vector<float> left, right;
};

// One loaded, started instance of the module in its own host.
class Instance {
 public:
  explicit Instance(double rate = 44100.0, int32_t block = kBlock) {
    std::string error;
    plugin = host.load(kModule, error);
    if (!plugin) {
      ADD_FAILURE() << error;
      return;
    }
    plugin->start(rate, block);
  }

  bool ok() const { return plugin != nullptr; }
  LoadedPlugin& operator*() { return *plugin; }
  LoadedPlugin* operator->() { return plugin.get(); }

  void midi(int32_t delta, uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0) {
    MidiEventList list(4);
    list.addMidi(delta, status, d1, d2);
    plugin->processEvents(list);
  }
  void noteOn(uint8_t note, uint8_t velocity = 100, int32_t delta = 0) {
    midi(delta, 0x90, note, velocity);
  }
  void noteOff(uint8_t note, int32_t delta = 0) { midi(delta, 0x80, note, 0); }
  void controller(uint8_t number, uint8_t value) { midi(0, 0xB0, number, value); }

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

  PluginHost host;
  std::unique_ptr<LoadedPlugin> plugin;
};

inline float peak(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float m = 0.0f;
  for (std::size_t i = from; i < v.size() && i < to; ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

inline bool allFinite(const std::vector<float>& v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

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
