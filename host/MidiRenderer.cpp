/*
 * Renders a MIDI timeline through an instrument, block by block, into a sink that takes
 * interleaved float samples. MidiRenderer::render() checks the settings and starts the plug-in,
 * converts the timeline from seconds to sample positions, and passes the result on through
 * renderEvents(). There a VstInstrument wraps the plug-in, and renderBlocks() drives it: prepare()
 * once, then for each block its midi() calls, one render() and one sink call. Errors come back as
 * false with the message in `error`, and end the render at once.
 */
#include "MidiRenderer.h"

#include <algorithm>
#include <cmath>

namespace qnl::host {

int64_t secondsToSample(double seconds, double sampleRate) {
  // Written as negated comparisons so that NaN also gives 0.
  if (!(seconds > 0.0) || !(sampleRate > 0.0)) return 0;
  return static_cast<int64_t>(std::llround(seconds * sampleRate));
}

// Rounds the sum once, instead of adding two rounded lengths. A negative tail counts as none.
int64_t renderLength(const MidiTimeline& timeline, double sampleRate, double tailSeconds) {
  return secondsToSample(timeline.endSeconds + std::max(tailSeconds, 0.0), sampleRate);
}

std::vector<ScheduledEvent> scheduleEvents(const MidiTimeline& timeline, double sampleRate,
                                           int64_t totalFrames) {
  std::vector<ScheduledEvent> out;
  out.reserve(timeline.events.size());
  // An event at the very end would otherwise fall outside the render and never be sent. With 48000
  // frames at 48 kHz, a note-off at 1.0 s maps to sample 48000 and is moved to 47999.
  const int64_t last = std::max<int64_t>(totalFrames - 1, 0);
  for (const auto& e : timeline.events)
    out.push_back(
        {std::min(secondsToSample(e.seconds, sampleRate), last), e.status, e.data1, e.data2});
  return out;
}

// Checks indices only, not values, and reports the first one that is out of range.
bool parametersFit(const LoadedPlugin& plugin,
                   const std::vector<std::pair<int32_t, float>>& parameters, std::string& error) {
  for (const auto& [index, value] : parameters) {
    if (index < 0 || index >= plugin.numParams()) {
      error = "parameter " + std::to_string(index) + " out of range (the plug-in has " +
              std::to_string(plugin.numParams()) + " parameters)";
      return false;
    }
  }
  return true;
}

// All checks come before plugin.start(), so refused settings leave the plug-in untouched.
bool MidiRenderer::start(LoadedPlugin& plugin, const RenderSettings& settings, std::string& error) {
  if (!(settings.sampleRate > 0.0) || settings.blockSize < 1) {
    error = "invalid sample rate or block size";
    return false;
  }
  const int32_t channels = plugin.numOutputs();
  if (channels < 1 || channels > kMaxOutputs) {
    error = "plug-in declares " + std::to_string(channels) + " outputs";
    return false;
  }
  if (settings.program && (*settings.program < 0 || *settings.program >= plugin.numPrograms())) {
    error = "program " + std::to_string(*settings.program) + " out of range (the plug-in has " +
            std::to_string(plugin.numPrograms()) + " programs)";
    return false;
  }
  if (!parametersFit(plugin, settings.parameters, error)) return false;
  plugin.start(settings.sampleRate, settings.blockSize);
  if (settings.program) plugin.setProgram(*settings.program);
  // Set after the program, because selecting a program can replace parameter values. If an index
  // is listed twice, the later value is set last.
  for (const auto& [index, value] : settings.parameters) plugin.setParameter(index, value);
  return true;
}

bool MidiRenderer::render(LoadedPlugin& plugin, const MidiTimeline& timeline,
                          const RenderSettings& settings, const Sink& sink, std::string& error) {
  if (!start(plugin, settings, error)) return false;
  const int64_t total = renderLength(timeline, settings.sampleRate, settings.tailSeconds);
  const std::vector<ScheduledEvent> events = scheduleEvents(timeline, settings.sampleRate, total);
  return renderEvents(plugin, events, total, settings.blockSize, sink, error);
}

// Expects a plug-in that start() has already set up; prepare() refuses blocks larger than the
// plug-in was prepared for.
bool MidiRenderer::renderEvents(LoadedPlugin& plugin, const std::vector<ScheduledEvent>& events,
                                int64_t total, int32_t blockSize, const Sink& sink,
                                std::string& error) {
  VstInstrument instrument(plugin);
  return renderBlocks(instrument, events, total, blockSize, sink, error);
}

// Must succeed before midi() or render(), as both dereference list_, which is created here.
bool VstInstrument::prepare(std::size_t maxEventsPerBlock, int32_t blockSize, std::string& error) {
  if (blockSize < 1 || blockSize > plugin_.preparedFrames() || channels() < 1) {
    error = "the plug-in's buffers are not prepared for blocks of " + std::to_string(blockSize) +
            " frames";
    return false;
  }
  // Room for at least one message, even when the render has no events.
  list_.emplace(std::max<std::size_t>(maxEventsPerBlock, 1));
  return true;
}

// Only queues the message; the next render() hands it over. `offset` counts frames from the start
// of that block.
void VstInstrument::midi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
  list_->addMidi(offset, status, data1, data2);
}

bool VstInstrument::render(int32_t frames, float* interleaved, std::string& error) {
  // Messages go in before the audio call for the block they belong to, and the list is then
  // emptied so that the next block does not send them again.
  if (!list_->empty()) plugin_.processEvents(*list_);
  list_->clear();
  if (!plugin_.renderReplacing(frames)) {
    error = "plug-in has no replacing process call";
    return false;
  }
  const auto channelCount = static_cast<std::size_t>(plugin_.numOutputs());
  // The plug-in gives one buffer per channel, the sink wants frames together: with 2 channels,
  // frame 3 of channel 1 goes to index 3 * 2 + 1 = 7.
  for (std::size_t c = 0; c < channelCount; ++c) {
    const float* src = plugin_.output(static_cast<int32_t>(c));
    for (int32_t f = 0; f < frames; ++f)
      interleaved[static_cast<std::size_t>(f) * channelCount + c] = src[f];
  }
  return true;
}

bool renderBlocks(BlockInstrument& instrument, const std::vector<ScheduledEvent>& given,
                  int64_t total, int32_t blockSize,
                  const std::function<bool(const float*, std::size_t, std::string&)>& sink,
                  std::string& error) {
  const auto bySample = [](const ScheduledEvent& a, const ScheduledEvent& b) {
    return a.sample < b.sample;
  };
  std::vector<ScheduledEvent> sorted;
  // The block loop walks the events once, forwards, so they must be in order. The copy is made
  // only for unsorted input, and a stable sort keeps simultaneous messages in their given order.
  if (!std::is_sorted(given.begin(), given.end(), bySample)) {
    sorted = given;
    std::stable_sort(sorted.begin(), sorted.end(), bySample);
  }
  // `sorted` is empty exactly when no copy was needed, since an empty `given` counts as sorted.
  const std::vector<ScheduledEvent>& events = sorted.empty() ? given : sorted;
  const int32_t channels = instrument.channels();
  if (blockSize < 1 || channels < 1) {
    error = "cannot render blocks of " + std::to_string(blockSize) + " frames of " +
            std::to_string(channels) + " channels";
    return false;
  }
  const int64_t block = blockSize;

  // The busiest block decides how many messages the instrument must hold.
  std::size_t busiest = 0;
  // Relies on the order above, where events of one block are neighbours. With blocks of 512,
  // samples 0, 100 and 600 fall in blocks 0, 0 and 1, so `busiest` is 2.
  for (std::size_t i = 0; i < events.size();) {
    const int64_t b = events[i].sample / block;
    std::size_t j = i;
    while (j < events.size() && events[j].sample / block == b) ++j;
    busiest = std::max(busiest, j - i);
    i = j;
  }
  if (!instrument.prepare(busiest, blockSize, error)) return false;
  // One buffer serves all blocks, so a sink must copy what it wants to keep beyond its call.
  std::vector<float> interleaved(static_cast<std::size_t>(block) *
                                 static_cast<std::size_t>(channels));

  std::size_t next = 0;
  while (next < events.size() && events[next].sample < 0) ++next;  // before the render: not sent
  for (int64_t pos = 0; pos < total; pos += block) {
    // The last block may be shorter: 1000 frames in blocks of 512 come out as 512 and 488. With a
    // total of 0 the sink is never called.
    const auto frames = static_cast<int32_t>(std::min(block, total - pos));
    // Earlier blocks have used up everything before `pos`, so the offset lies within 0 to frames -
    // 1: sample 600 in the block at 512 gets offset 88. Events at or past `total` are not sent.
    while (next < events.size() && events[next].sample < pos + frames) {
      const ScheduledEvent& e = events[next++];
      instrument.midi(static_cast<int32_t>(e.sample - pos), e.status, e.data1, e.data2);
    }
    if (!instrument.render(frames, interleaved.data(), error)) return false;
    // A sink that returns false stops the render, but blocks it has already taken are not undone
    // here.
    if (!sink(interleaved.data(), static_cast<std::size_t>(frames), error)) return false;
  }
  return true;
}

}  // namespace qnl::host
