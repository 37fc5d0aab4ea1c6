#pragma once

// One program of the piano: a value from 0 to 1 per parameter and a name.
// Every program starts as "Init" with the instrument's defaults.
//
// The values are written by setParameter on whichever thread the host or a
// MIDI controller uses and read by program changes on any thread, so they
// are accessed through value() / setValue() (relaxed atomic access; each
// value is one float, there is nothing to keep consistent between them).
// The name belongs to the host's user-interface thread.

#include <atomic>
#include <cstddef>

class PianoProgram {
 public:
  static constexpr int kNumValues = 21;
  static constexpr std::size_t kNameSize = 24;  // 23 characters and the terminator

  PianoProgram();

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
