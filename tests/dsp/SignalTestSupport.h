#pragma once

// Signals and checks shared by the effect tests: test tones, noise, a block
// runner, and the burst-then-silence feed used to look for denormals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace signal_test {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

struct Stereo {
  std::vector<float> l, r;
};

// Uniform noise in [-1, 1) from a linear congruential generator.
inline float noise(unsigned& seed) {
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
}

inline std::vector<float> noiseBlock(int n, unsigned seed) {
  std::vector<float> x(n);
  for (float& v : x) v = noise(seed);
  return x;
}

// amp * sin(2 pi freq i / sampleRate); with freq 1 the last argument is the
// period in samples.
inline std::vector<float> sine(int n, double freq, double sampleRate, double amp = 1.0) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i)
    x[i] = static_cast<float>(amp * std::sin(2.0 * kPi * freq * i / sampleRate));
  return x;
}

// A slow sawtooth from 0 rising by 1 / period per sample. Linear
// interpolation on it is exact, so a delayed read reveals its delay as
// (input - output) / slope.
inline std::vector<float> sawtooth(int n, int period) {
  const float slope = 1.0f / static_cast<float>(period);
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) x[i] = static_cast<float>(i % period) * slope;
  return x;
}

// Neither finite-and-normal nor exactly zero.
inline bool abnormal(float v) {
  return !(std::isnormal(v) || v == 0.0f);
}
inline bool abnormal(double v) {
  return !(std::isnormal(v) || v == 0.0);
}

inline int countAbnormal(const std::vector<float>& v) {
  int bad = 0;
  for (float x : v) bad += abnormal(x);
  return bad;
}

// Runs process(in, out, frames) over the two inputs in blocks of `block`
// frames into separate output buffers, which start at zero.
template <class Process>
Stereo runBlocks(const std::vector<float>& left, const std::vector<float>& right, int block,
                 Process process) {
  const int n = static_cast<int>(left.size());
  std::vector<float> inL = left, inR = right;
  Stereo s{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
  for (int pos = 0; pos < n; pos += block) {
    float* in[2] = {inL.data() + pos, inR.data() + pos};
    float* out[2] = {s.l.data() + pos, s.r.data() + pos};
    process(in, out, std::min(block, n - pos));
  }
  return s;
}

// What the right input carries during a burst.
enum class RightInput { Silent, SameAsLeft, Negated, OwnNoise };

// Feeds an effect block by block, in place: loud noise for the first half
// second, then silence, for `seconds` in all.
//
//   for (BurstThenSilence feed(sr, 60, 512, 4.0f, 7, RightInput::Negated); feed.next();) {
//       fx.Process(feed.io(), feed.io(), feed.block());
//       ASSERT_EQ(feed.abnormalOutputs(), 0) << "at " << feed.time() << " s";
//   }
class BurstThenSilence {
 public:
  BurstThenSilence(float sampleRate, long seconds, int block, float amplitude, unsigned seed,
                   RightInput right)
      : l(block),
        r(block),
        sampleRate_(sampleRate),
        total_(static_cast<long>(sampleRate) * seconds),
        burstEnd_(static_cast<long>(sampleRate / 2)),
        block_(block),
        amplitude_(amplitude),
        seed_(seed),
        right_(right),
        io_{l.data(), r.data()} {}

  // Fills the next block; false once the whole time has been fed.
  bool next() {
    if (started_) done_ += block_;
    started_ = true;
    if (done_ >= total_) return false;
    const bool loud = inBurst();
    for (int i = 0; i < block_; ++i) {
      l[i] = loud ? noise(seed_) * amplitude_ : 0.0f;
      switch (right_) {
        case RightInput::Silent:
          r[i] = 0.0f;
          break;
        case RightInput::SameAsLeft:
          r[i] = l[i];
          break;
        case RightInput::Negated:
          r[i] = -l[i];
          break;
        case RightInput::OwnNoise:
          r[i] = loud ? noise(seed_) * amplitude_ : 0.0f;
          break;
      }
    }
    return true;
  }

  float** io() { return io_; }
  int block() const { return block_; }
  long done() const { return done_; }  // frames fed before this block
  bool inBurst() const { return done_ < burstEnd_; }
  double time() const { return done_ / static_cast<double>(sampleRate_); }
  // Output samples of the block just processed that are denormal or not finite.
  int abnormalOutputs() const { return countAbnormal(l) + countAbnormal(r); }

  std::vector<float> l, r;

 private:
  float sampleRate_;
  long total_;
  long burstEnd_;
  int block_;
  float amplitude_;
  unsigned seed_;
  RightInput right_;
  float* io_[2];
  long done_ = 0;
  bool started_ = false;
};

}  // namespace signal_test
