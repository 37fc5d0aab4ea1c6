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

// Whether every index in `parameters` is one of the plug-in's; false with a
// one-line `error` naming the first that is not.
bool parametersFit(const LoadedPlugin& plugin,
                   const std::vector<std::pair<int32_t, float>>& parameters, std::string& error);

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

// What a render drives: an instrument that takes channel messages at frame
// offsets inside the coming block and renders blocks of frames. The VST and
// the Audio Unit builds each have a small adapter.
class BlockInstrument {
 public:
  virtual ~BlockInstrument() = default;
  // Output channels of each rendered frame.
  virtual int32_t channels() const = 0;
  // Called once before the render: at most `maxEventsPerBlock` messages come
  // before any one block, and no block is longer than `blockSize`. False with
  // `error` when the instrument cannot take that.
  virtual bool prepare(std::size_t maxEventsPerBlock, int32_t blockSize, std::string& error) = 0;
  // A message for the next block, at `offset` frames into it (in time order).
  virtual void midi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) = 0;
  // Renders the next `frames` frames, interleaved, into `interleaved`.
  virtual bool render(int32_t frames, float* interleaved, std::string& error) = 0;
};

// The render loop: `totalFrames` frames in blocks of `blockSize` (the last
// one shorter), each event handed over before the block that holds its
// sample (events of one sample in the given order). Events before 0 or at or
// past `totalFrames` are not sent. Allocates only before the first block.
bool renderBlocks(BlockInstrument& instrument, const std::vector<ScheduledEvent>& events,
                  int64_t totalFrames, int32_t blockSize,
                  const std::function<bool(const float* interleaved, std::size_t frames,
                                           std::string& error)>& sink,
                  std::string& error);

// A loaded VST plug-in as a BlockInstrument (on a plug-in the caller has
// started). Each block's messages reach it in one processEvents call.
class VstInstrument final : public BlockInstrument {
 public:
  explicit VstInstrument(LoadedPlugin& plugin) : plugin_(plugin) {}
  int32_t channels() const override { return plugin_.numOutputs(); }
  bool prepare(std::size_t maxEventsPerBlock, int32_t blockSize, std::string& error) override;
  void midi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) override;
  bool render(int32_t frames, float* interleaved, std::string& error) override;

 private:
  LoadedPlugin& plugin_;
  std::optional<MidiEventList> list_;
};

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

  // Checks the settings against the plug-in (outputs, program and parameter
  // indices), starts it and applies the program and parameters. False with a
  // one-line `error` when they do not fit.
  static bool start(LoadedPlugin& plugin, const RenderSettings& settings, std::string& error);

  // renderBlocks() through a VstInstrument, on a plug-in the caller has
  // started (with at least `blockSize` frames prepared).
  static bool renderEvents(LoadedPlugin& plugin, const std::vector<ScheduledEvent>& events,
                           int64_t totalFrames, int32_t blockSize, const Sink& sink,
                           std::string& error);
};

}  // namespace qnl::host
