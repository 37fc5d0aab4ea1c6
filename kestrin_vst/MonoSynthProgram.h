#pragma once

// One program of the solo synthesizer: a value from 0 to 1 per parameter and
// a name. Every program starts as "Init" with the instrument's defaults.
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

  // The values a new program has.
  static constexpr float kDefaults[kNumValues] = {
      0.8f,                                // Level
      1.0f,                                // Express
      0.7f,                                // Effect
      0.5f,                                // Brillian
      0.2f,                                // Portamen
      0.6f,                                // Vibr/Rpt
      0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,  // the six effect switches
      0.0f,                                // RepeatSw
      0.0f,                                // PortamSw
      0.0f,                                // Legato
      1.0f,                                // NotePrio: last note
      0.5f,                                // octave transpose: none
      0.0f,                                // Voice: voice 0
  };

 private:
  alignas(float) float values[kNumValues];
  char name[kNameSize];
};
