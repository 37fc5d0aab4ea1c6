#pragma once

#include <cmath>
#include <cstdint>

// Lets an output section stop running its effects while nothing sounds.
// Once the section's input has been exactly silent and its output below
// -140 dB for longer than its longest echo path, the gate is idle: the
// section writes silence without running the effects, until input sounds
// again. Real-time safe; one per output section.
//
//   const bool silentInput = SilenceGate::isSilent(in, frames);
//   if (gate.skip(silentInput)) { ...write silence...; return; }
//   ...run the effects...
//   gate.observe(silentInput, outLeft, outRight, frames);
class SilenceGate {
 public:
  // Output below this counts as quiet.
  static constexpr float kQuietLevel = 1e-7f;

  explicit constexpr SilenceGate(int64_t idleAfterFrames) : idleAfter(idleAfterFrames) {}

  // Every sample exactly zero.
  static bool isSilent(const float* x, int frames) {
    for (int i = 0; i < frames; ++i)
      if (x[i] != 0.0f) return false;
    return true;
  }

  // Before a block: true when its effects may be skipped. Input that sounds
  // wakes the gate.
  bool skip(bool silentInput) {
    if (!silentInput) {
      idle = false;
      quietFrames = 0;
    }
    return idle;
  }

  // After a block whose effects ran: whether its input was silent, and the
  // effects' output.
  void observe(bool silentInput, const float* left, const float* right, int frames) {
    if (!silentInput) {
      quietFrames = 0;
      return;
    }
    for (int i = 0; i < frames; ++i) {
      if (!(std::fabs(left[i]) < kQuietLevel && std::fabs(right[i]) < kQuietLevel)) {
        quietFrames = 0;
        return;
      }
    }
    quietFrames += frames;
    if (quietFrames >= idleAfter) idle = true;
  }

  bool isIdle() const { return idle; }

 private:
  int64_t idleAfter;
  int64_t quietFrames = 0;
  bool idle = false;
};
