#pragma once

// One loaded, started plug-in module in a test host of its own, for the
// products' integration tests: MIDI sent as single events, renders into
// vectors in host-sized blocks, and the peak of what came out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PluginHost.h"

namespace qnl::test {

inline constexpr int kBlock = 256;

struct Stereo {
  std::vector<float> left, right;
};

class PluginInstance {
 public:
  // Loads `module` and starts it; a module that does not load is a failure
  // of the test, and ok() is false.
  PluginInstance(const char* module, double rate, int32_t block) : rate(rate) {
    std::string error;
    plugin = host.load(module, error);
    if (!plugin) {
      ADD_FAILURE() << error;
      return;
    }
    plugin->start(rate, block);
  }

  bool ok() const { return plugin != nullptr; }
  qnl::host::LoadedPlugin& operator*() { return *plugin; }
  qnl::host::LoadedPlugin* operator->() { return plugin.get(); }

  // One MIDI event `delta` frames into the next block; the plug-in's answer.
  intptr_t midi(int32_t delta, uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0) {
    qnl::host::MidiEventList list(4);
    list.addMidi(delta, status, d1, d2);
    return plugin->processEvents(list);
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
  qnl::host::PluginHost host;
  std::unique_ptr<qnl::host::LoadedPlugin> plugin;
};

// The largest magnitude of v[from, to).
inline float peak(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float m = 0.0f;
  for (std::size_t i = from; i < v.size() && i < to; ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

}  // namespace qnl::test
