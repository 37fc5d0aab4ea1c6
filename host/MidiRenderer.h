#pragma once

// Offline render of a MIDI timeline through a loaded plug-in.
//
// Every channel message is placed at sample round(seconds × rate) of the
// render and delivered through processEvents before the processReplacing call
// of the block that holds that sample, with the offset inside the block as
// its deltaFrames. The render lasts round((end of file + tail) × rate)
// frames; an event at or past the last frame (possible only with no tail) is
// delivered at the last frame. The event list is sized before the render for
// the busiest block, so the render loop allocates nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MidiFile.h"
#include "PluginHost.h"

namespace qnl::host {

struct RenderSettings {
  double sampleRate = 44100.0;
  int32_t blockSize = 512;
  double tailSeconds = 2.0;
  std::optional<int32_t> program;                     // selected first
  std::vector<std::pair<int32_t, float>> parameters;  // then these, in order
};

// A channel message at a sample position of the render.
struct ScheduledEvent {
  int64_t sample = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

// Sample position of a time in seconds (rounded to the nearest sample).
int64_t secondsToSample(double seconds, double sampleRate);

// Frames a render of `timeline` with `tailSeconds` after its end lasts.
int64_t renderLength(const MidiTimeline& timeline, double sampleRate, double tailSeconds);

// The timeline's channel messages at their samples, in time order, clamped
// to the last frame of a render of `totalFrames` frames.
std::vector<ScheduledEvent> scheduleEvents(const MidiTimeline& timeline, double sampleRate,
                                           int64_t totalFrames);

class MidiRenderer {
 public:
  // The most output channels a render takes.
  static constexpr int32_t kMaxOutputs = 64;

  // Receives each rendered block as interleaved frames (numOutputs channels).
  // Returning false stops the render with that sink's `error`.
  using Sink =
      std::function<bool(const float* interleaved, std::size_t frames, std::string& error)>;

  // Starts the plug-in (open, rate, block size, resume), applies the program
  // and parameters (an index outside the plug-in's counts is an error), then
  // renders the whole timeline plus tail into `sink`. Returns false with a
  // one-line `error` on failure.
  static bool render(LoadedPlugin& plugin, const MidiTimeline& timeline,
                     const RenderSettings& settings, const Sink& sink, std::string& error);

  // The render loop alone, on a plug-in the caller has started (with at
  // least `blockSize` frames prepared): `totalFrames` frames in blocks of
  // `blockSize` (the last one shorter), each event sent before the block
  // that holds its sample (events of one sample in the given order). Events
  // before 0 or at or past `totalFrames` are not sent.
  static bool renderEvents(LoadedPlugin& plugin, const std::vector<ScheduledEvent>& events,
                           int64_t totalFrames, int32_t blockSize, const Sink& sink,
                           std::string& error);
};

}  // namespace qnl::host
