/*
 * Formats durations and draws a one-line progress meter from a running frame count and a steady
 * clock. advance() adds the frames, decides by elapsed time whether to draw, and writes the text
 * built by line(). finish() ends that line; a second call, such as the destructor's, does nothing.
 */
#include "RenderProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qnl::host {

std::string formatDuration(double seconds) {
  // Fractions are dropped, and negative, infinite or NaN input gives 0:00; 3725.9 becomes 1:02:05.
  const long long s = std::isfinite(seconds) && seconds > 0 ? std::llround(std::floor(seconds)) : 0;
  char text[48];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

RenderProgress::RenderProgress(std::ostream& out, bool enabled, std::int64_t totalFrames,
                               std::int64_t midiFrames, double sampleRate)
    : out_(out),
      enabled_(enabled),
      total_(totalFrames),
      midi_(midiFrames),
      rate_(sampleRate > 0 ? sampleRate : 1.0),
      start_(Clock::now()),
      lastDraw_(start_) {}

std::string RenderProgress::line(std::int64_t done, double wallSeconds) const {
  // Capped because `done` runs on through the tail: 150 frames done of 100 MIDI frames still shows
  // 100. Without MIDI frames it is 100 from the start.
  const double percent =
      midi_ > 0 ? std::min(100.0, 100.0 * static_cast<double>(done) / static_cast<double>(midi_))
                : 100.0;
  const double audio = static_cast<double>(done) / rate_;
  char speed[32];
  if (wallSeconds > 0)
    std::snprintf(speed, sizeof speed, "%.1fx", audio / wallSeconds);
  else
    std::snprintf(speed, sizeof speed, "-");
  return "qnl-host: " + std::to_string(static_cast<int>(percent)) + "% of the MIDI file, " +
         formatDuration(audio) + " of " + formatDuration(static_cast<double>(total_) / rate_) +
         " audio, " + speed + " real time";
}

void RenderProgress::advance(std::int64_t frames) {
  done_ += frames;
  if (!enabled_) return;
  const auto now = Clock::now();
  const double wall = std::chrono::duration<double>(now - start_).count();
  if (wall < kDelaySeconds) return;
  // The interval does not hold back the first draw, nor the one that reaches the total, so a
  // visible line ends on the final figures.
  if (shown_ && std::chrono::duration<double>(now - lastDraw_).count() < kIntervalSeconds &&
      done_ < total_)
    return;
  lastDraw_ = now;
  shown_ = true;
  // The escape sequence erases what a longer previous text left to the right.
  out_ << '\r' << line(done_, wall) << "\033[K" << std::flush;
}

void RenderProgress::finish() {
  if (!shown_) return;
  shown_ = false;
  out_ << '\n' << std::flush;
}

}  // namespace qnl::host
