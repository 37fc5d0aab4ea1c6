#pragma once

// The progress line of a long render on a terminal:
//
//   qnl-host: 42% of the MIDI file, 12:34 of 29:52 audio, 183.5x real time
//
// Nothing is shown during the first kDelaySeconds of wall time (a short
// render stays silent), then the line is redrawn in place at most every
// kIntervalSeconds. finish() ends the line, if one was shown, so that what
// follows starts on a line of its own.

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace qnl::host {

// "m:ss", or "h:mm:ss" from an hour on.
std::string formatDuration(double seconds);

class RenderProgress {
 public:
  static constexpr double kDelaySeconds = 2.0;
  static constexpr double kIntervalSeconds = 0.25;

  // `midiFrames` of the `totalFrames` belong to the MIDI file (the rest is
  // the tail). A disabled meter never writes.
  RenderProgress(std::ostream& out, bool enabled, std::int64_t totalFrames, std::int64_t midiFrames,
                 double sampleRate);
  ~RenderProgress() { finish(); }
  RenderProgress(const RenderProgress&) = delete;
  RenderProgress& operator=(const RenderProgress&) = delete;

  // `frames` more frames are done.
  void advance(std::int64_t frames);
  void finish();

  // The line's text for `doneFrames` after `wallSeconds`.
  std::string line(std::int64_t doneFrames, double wallSeconds) const;

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& out_;
  bool enabled_;
  bool shown_ = false;
  std::int64_t total_;
  std::int64_t midi_;
  double rate_;
  std::int64_t done_ = 0;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
};

}  // namespace qnl::host
