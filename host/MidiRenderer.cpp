#include "MidiRenderer.h"

#include <algorithm>
#include <cmath>

namespace qnl::host {

int64_t secondsToSample(double seconds, double sampleRate) {
  if (!(seconds > 0.0) || !(sampleRate > 0.0)) return 0;
  return static_cast<int64_t>(std::llround(seconds * sampleRate));
}

int64_t renderLength(const MidiTimeline& timeline, double sampleRate, double tailSeconds) {
  return secondsToSample(timeline.endSeconds + std::max(tailSeconds, 0.0), sampleRate);
}

std::vector<ScheduledEvent> scheduleEvents(const MidiTimeline& timeline, double sampleRate,
                                           int64_t totalFrames) {
  std::vector<ScheduledEvent> out;
  out.reserve(timeline.events.size());
  const int64_t last = std::max<int64_t>(totalFrames - 1, 0);
  for (const auto& e : timeline.events)
    out.push_back(
        {std::min(secondsToSample(e.seconds, sampleRate), last), e.status, e.data1, e.data2});
  return out;
}

bool MidiRenderer::render(LoadedPlugin& plugin, const MidiTimeline& timeline,
                          const RenderSettings& settings, const Sink& sink, std::string& error) {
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
  for (const auto& [index, value] : settings.parameters) {
    if (index < 0 || index >= plugin.numParams()) {
      error = "parameter " + std::to_string(index) + " out of range (the plug-in has " +
              std::to_string(plugin.numParams()) + " parameters)";
      return false;
    }
  }

  const int64_t total = renderLength(timeline, settings.sampleRate, settings.tailSeconds);
  const std::vector<ScheduledEvent> events = scheduleEvents(timeline, settings.sampleRate, total);

  plugin.start(settings.sampleRate, settings.blockSize);
  if (settings.program) plugin.setProgram(*settings.program);
  for (const auto& [index, value] : settings.parameters) plugin.setParameter(index, value);
  return renderEvents(plugin, events, total, settings.blockSize, sink, error);
}

bool MidiRenderer::renderEvents(LoadedPlugin& plugin, const std::vector<ScheduledEvent>& given,
                                int64_t total, int32_t blockSize, const Sink& sink,
                                std::string& error) {
  const auto bySample = [](const ScheduledEvent& a, const ScheduledEvent& b) {
    return a.sample < b.sample;
  };
  std::vector<ScheduledEvent> sorted;
  if (!std::is_sorted(given.begin(), given.end(), bySample)) {
    sorted = given;
    std::stable_sort(sorted.begin(), sorted.end(), bySample);
  }
  const std::vector<ScheduledEvent>& events = sorted.empty() ? given : sorted;
  const int32_t channels = plugin.numOutputs();
  if (blockSize < 1 || blockSize > plugin.preparedFrames() || channels < 1) {
    error = "the plug-in's buffers are not prepared for blocks of " + std::to_string(blockSize) +
            " frames";
    return false;
  }
  const int64_t block = blockSize;

  // The busiest block decides the event list's size.
  std::size_t busiest = 0;
  for (std::size_t i = 0; i < events.size();) {
    const int64_t b = events[i].sample / block;
    std::size_t j = i;
    while (j < events.size() && events[j].sample / block == b) ++j;
    busiest = std::max(busiest, j - i);
    i = j;
  }
  MidiEventList list(std::max<std::size_t>(busiest, 1));
  std::vector<float> interleaved(static_cast<std::size_t>(block) *
                                 static_cast<std::size_t>(channels));

  std::size_t next = 0;
  while (next < events.size() && events[next].sample < 0) ++next;  // before the render: not sent
  for (int64_t pos = 0; pos < total; pos += block) {
    const auto frames = static_cast<int32_t>(std::min(block, total - pos));
    list.clear();
    while (next < events.size() && events[next].sample < pos + frames) {
      const ScheduledEvent& e = events[next++];
      list.addMidi(static_cast<int32_t>(e.sample - pos), e.status, e.data1, e.data2);
    }
    if (!list.empty()) plugin.processEvents(list);
    if (!plugin.renderReplacing(frames)) {
      error = "plug-in has no replacing process call";
      return false;
    }
    for (int32_t c = 0; c < channels; ++c) {
      const float* src = plugin.output(c);
      for (int32_t f = 0; f < frames; ++f)
        interleaved[static_cast<std::size_t>(f) * static_cast<std::size_t>(channels) +
                    static_cast<std::size_t>(c)] = src[f];
    }
    if (!sink(interleaved.data(), static_cast<std::size_t>(frames), error)) return false;
  }
  return true;
}

}  // namespace qnl::host
