/*
 * Sorts rendered samples into clean ones, which set the peak, and five kinds of bad ones, and
 * remembers the first bad sample for the failure message. scan() adds a block and merge() appends
 * a later stretch; both count frames from the start of the whole, so stretches must be added in
 * the order they were rendered.
 */
#include "SignalStats.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace qnl::conformance {

namespace {
// The quiet bit is already set; arithmetic would set it in a signalling NaN and so change the
// pattern.
constexpr uint32_t kUnwrittenBits = 0x7FC0DEADu;
}

float SignalStats::unwritten() {
  return std::bit_cast<float>(kUnwrittenBits);
}

bool SignalStats::isUnwritten(float x) {
  // Adding a number to a NaN keeps its payload, so both "left alone" and
  // "added to" show this pattern (sign aside).
  return (std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu) == kUnwrittenBits;
}

void SignalStats::scan(float* const* channels, int32_t numChannels, int32_t frames) {
  for (int32_t c = 0; c < numChannels; ++c) {
    const float* x = channels[c];
    for (int32_t i = 0; i < frames; ++i) {
      const float v = x[i];
      const float a = std::fabs(v);
      bool bad = true;
      // Tested before isnan(), because the marker is itself a NaN and would be counted as one.
      if (isUnwritten(v)) {
        ++unwritten_;
      } else if (std::isnan(v)) {
        ++nan_;
      } else if (std::isinf(v)) {
        ++infinite_;
      } else if (std::fpclassify(v) == FP_SUBNORMAL) {
        ++subnormal_;
      } else if (a > kCeiling) {
        // Exactly 8.0 still passes, as does -8.0.
        ++loud_;
      } else {
        bad = false;
        if (a > peak_) peak_ = a;
      }
      // Channels are scanned one after another, so within a block a bad sample at frame 90 of
      // channel 0 is kept over one at frame 5 of channel 1.
      if (bad && bad_++ == 0) {
        firstBadFrame_ = frames_ + static_cast<std::size_t>(i);
        firstBadChannel_ = c;
        firstBadValue_ = v;
      }
    }
  }
  // Counts frames, not samples, and only after the loops, which use the old total as the block's
  // offset.
  frames_ += static_cast<std::size_t>(frames);
}

void SignalStats::merge(const SignalStats& other) {
  if (bad_ == 0 && other.bad_ != 0) {
    // Must run before the totals below change: after 512 frames, the other stretch's frame 10
    // becomes 522.
    firstBadFrame_ = frames_ + other.firstBadFrame_;
    firstBadChannel_ = other.firstBadChannel_;
    firstBadValue_ = other.firstBadValue_;
  }
  frames_ += other.frames_;
  bad_ += other.bad_;
  nan_ += other.nan_;
  unwritten_ += other.unwritten_;
  infinite_ += other.infinite_;
  subnormal_ += other.subnormal_;
  loud_ += other.loud_;
  if (other.peak_ > peak_) peak_ = other.peak_;
}

std::string SignalStats::describe() const {
  char text[320];
  if (bad_ == 0) {
    std::snprintf(text, sizeof text, "clean, peak %g over %zu frames", double(peak_), frames_);
    return text;
  }
  // Tests in the same order as scan(), so the wording matches the counter that was raised.
  const char* what = isUnwritten(firstBadValue_) ? "not written (or added to) by a replacing render"
                     : std::isnan(firstBadValue_)                      ? "NaN"
                     : std::isinf(firstBadValue_)                      ? "infinite"
                     : std::fpclassify(firstBadValue_) == FP_SUBNORMAL ? "subnormal"
                                                                       : "above the ceiling";
  std::snprintf(
      text, sizeof text,
      "frame %zu of channel %d is %s (%g); over %zu frames: %zu NaN, %zu unwritten, %zu infinite, "
      "%zu subnormal, %zu above %g",
      firstBadFrame_, firstBadChannel_, what, double(firstBadValue_), frames_, nan_, unwritten_,
      infinite_, subnormal_, loud_, double(kCeiling));
  return text;
}

}  // namespace qnl::conformance
