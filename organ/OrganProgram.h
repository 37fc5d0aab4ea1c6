#pragma once

// One program of the organ: a value from 0 to 1 for each of the 70
// parameters and a name. A new program is "Init" with the defaults of the
// parameter table.
//
// The values are written by setParameter on whichever thread the host, the
// controller map or the key-limit learning uses, and read by program changes
// on any thread: they are accessed with relaxed atomic loads and stores
// (each value is one float, nothing to keep consistent between them).

#include <atomic>
#include <cstddef>

class OrganProgram {
 public:
  static constexpr int kNumValues = 70;
  static constexpr std::size_t kNameSize = 24;  // 23 characters and the terminator

  OrganProgram();

  float value(int index) const {
    return std::atomic_ref<float>(const_cast<float&>(values[index]))
        .load(std::memory_order_relaxed);
  }
  void setValue(int index, float v) {
    std::atomic_ref<float>(values[index]).store(v, std::memory_order_relaxed);
  }

  const char* getName() const { return name; }
  // Stores the first 23 characters of text (null stores an empty name).
  void setName(const char* text);

 private:
  alignas(float) float values[kNumValues];
  char name[kNameSize];
};
