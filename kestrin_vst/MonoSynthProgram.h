#pragma once

// One program of the solo synthesizer: a value from 0 to 1 per parameter and
// a name. Every program starts as "Init" with the defaults of the
// parameter table (MonoSynthParameters.h).
//
// The values are written by setParameter on whichever thread the host or a
// MIDI controller uses, and read by program changes on any thread, so they
// are accessed through value() / setValue() (relaxed atomic access; each
// value is one float, there is nothing to keep consistent between them).

#include <atomic>
#include <cstddef>

class MonoSynthProgram {
 public:
  static constexpr int kNumValues = 18;
  static constexpr std::size_t kNameSize = 24;  // 23 characters and the terminator

  MonoSynthProgram();

  float value(int index) const {
    return std::atomic_ref<float>(const_cast<float&>(values[index]))
        .load(std::memory_order_relaxed);
  }
  void setValue(int index, float v) {
    std::atomic_ref<float>(values[index]).store(v, std::memory_order_relaxed);
  }

  // The stored name, always terminated.
  const char* getName() const { return name; }
  // Stores the first 23 characters of text (null stores an empty name).
  void setName(const char* text);

 private:
  alignas(float) float values[kNumValues];
  char name[kNameSize];
};
