#pragma once

// One program of an instrument: a value from 0 to 1 for each of its
// kNumValues parameters and a name of up to 23 characters. An instrument
// derives its program from this and fills in its defaults in its own
// constructor; the name starts as "Init".
//
// The values are written by setParameter on whichever thread the host or a
// MIDI controller uses, and read by program changes on any thread, so they
// are accessed through value() / setValue() (relaxed atomic access; each
// value is one float, there is nothing to keep consistent between them).
// The name belongs to the host's user-interface thread.

#include <atomic>
#include <cstddef>
#include <cstring>

#include "AudioEffect.h"

namespace vst2 {

template <int N>
class ProgramRecord {
 public:
  static constexpr int kNumValues = N;
  static constexpr std::size_t kNameSize = 24;  // 23 characters and the terminator

  float value(int index) const {
    return std::atomic_ref<float>(const_cast<float&>(values[index]))
        .load(std::memory_order_relaxed);
  }
  void setValue(int index, float v) {
    std::atomic_ref<float>(values[index]).store(v, std::memory_order_relaxed);
  }

  // The stored name, always terminated.
  const char* getName() const { return name; }
  // Stores the first 23 bytes of text, less a UTF-8 character they would
  // cut (null stores an empty name).
  void setName(const char* text) {
    std::memset(name, 0, kNameSize);
    copyText(name, text, kNameSize);
  }

 protected:
  // Every value 0, the name "Init".
  ProgramRecord() : values{}, name{} { setName("Init"); }

 private:
  alignas(float) float values[N];
  char name[kNameSize];
};

}  // namespace vst2
