#pragma once

// Tables of pitch and waveform shared by the solo engine, its oscillator and
// the polyphonic framework.

#include <cmath>

namespace tone {

// One cycle of a sine in 1024 points: sin(2 pi i / 1024), i = 0 .. 1023.
inline constexpr int kSineTableSize = 1024;

// The table, built once on first use (the oscillators and the engine ask for
// it in their constructors, so the audio thread only reads it).
inline const float* sineTable() {
  struct Table {
    float values[kSineTableSize];
    Table() {
      for (int i = 0; i < kSineTableSize; ++i)
        values[i] = static_cast<float>(std::sin(i * 6.2831853071796 * 0.0009765625));
    }
  };
  static const Table table;
  return table.values;
}

// Note frequencies in Hz, equal temperament from note 0 at 8.1758 Hz: a
// running product by the semitone ratio from note 0 up to `highest`, then a
// running quotient from note 0 down to `lowest`; put(note, hz) receives each.
// The arithmetic type is the caller's: the solo engine builds its table in
// double, the framework in long double, and each keeps the rounding its
// instruments have always been tuned with.
template <typename Real, typename Put>
void forEachNoteFrequency(int lowest, int highest, Put&& put) {
  constexpr Real kNoteZeroHz = static_cast<Real>(8.175798915636872);
  constexpr Real kSemitoneRatio = static_cast<Real>(1.059463094359);
  Real f = kNoteZeroHz;
  for (int n = 0; n <= highest; ++n) {
    put(n, f);
    f = f * kSemitoneRatio;
  }
  f = kNoteZeroHz;
  for (int n = -1; n >= lowest; --n) {
    f = f / kSemitoneRatio;
    put(n, f);
  }
}

}  // namespace tone
