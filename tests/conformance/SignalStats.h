#pragma once

// What a stretch of rendered audio looked like: peak level and the samples a
// plug-in must never produce (NaN, infinities, subnormals, runaway levels).
// Output buffers are filled with kUnwritten before each replacing render, so
// a sample the plug-in left alone (or added to) shows up as that NaN.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qnl::conformance {

class SignalStats {
 public:
  static constexpr float kCeiling = 8.0f;
  // Peak above which a stretch counts as sounding.
  static constexpr float kAudible = 1.0e-3f;
  // Peak below which a stretch counts as silent.
  static constexpr float kSilent = 1.0e-4f;

  // A quiet NaN with a payload of its own.
  static float unwritten();
  static bool isUnwritten(float x);

  // Adds `frames` frames of each channel.
  void scan(float* const* channels, int32_t numChannels, int32_t frames);
  // Adds another stretch.
  void merge(const SignalStats& other);

  bool sane() const { return bad_ == 0; }
  float peak() const { return peak_; }
  std::size_t frames() const { return frames_; }
  std::size_t badSamples() const { return bad_; }
  // "frame 1234 of channel 1 is NaN", plus counts; "clean" when sane.
  std::string describe() const;

 private:
  std::size_t frames_ = 0;
  std::size_t bad_ = 0;
  std::size_t nan_ = 0, unwritten_ = 0, infinite_ = 0, subnormal_ = 0, loud_ = 0;
  float peak_ = 0.0f;
  std::size_t firstBadFrame_ = 0;
  int32_t firstBadChannel_ = 0;
  float firstBadValue_ = 0.0f;
};

}  // namespace qnl::conformance
