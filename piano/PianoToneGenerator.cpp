/*
 * Fills five wave tables from recorded cycles, two from resampled pulses and one from a sine, all
 * during construction. Each builder allocates its slot and writes the points; the guard points
 * follow in one pass at the end. Mixing works on the part and mix buffers alone and touches no
 * table.
 */
#include "PianoToneGenerator.h"

#include <cmath>
#include <vector>

#include "CResampling.h"

namespace {

#include "data/recorded_cycles.inc"

struct RecordedCycle {
  const short* points;
  int length;
  int lowestNote;
};

constexpr RecordedCycle kRecordedCycles[PianoToneGenerator::kRecordedCount] = {
    {kRecordedCycle0, static_cast<int>(std::size(kRecordedCycle0)), 49},
    {kRecordedCycle1, static_cast<int>(std::size(kRecordedCycle1)), 59},
    {kRecordedCycle2, static_cast<int>(std::size(kRecordedCycle2)), 69},
    {kRecordedCycle3, static_cast<int>(std::size(kRecordedCycle3)), 79},
    {kRecordedCycle4, static_cast<int>(std::size(kRecordedCycle4)), 89},
};

constexpr int kResamplerTaps = 27;
constexpr int kPulseLength = 128;
constexpr int kSineLength = 256;
constexpr double kTwoPi = 6.2831853071796;

// Storage for a table of `length` points and its guard points.
void allocate(WaveTable& t, int length, int lowestNote) {
  t.data = std::make_unique<float[]>(static_cast<std::size_t>(length + WaveTable::kGuardPoints));
  t.length = length;
  t.lowestNote = lowestNote;
}

// The length must be at least 1, since it is the divisor of the wrap. A 128-point table gets
// data[128] = data[0] and data[129] = data[1].
void fillGuardPoints(WaveTable& t) {
  for (int g = 0; g < WaveTable::kGuardPoints; ++g) t.data[t.length + g] = t.data[g % t.length];
}

}  // namespace

// The resampler comes first because buildPulse, reached through buildTables, calls it.
PianoToneGenerator::PianoToneGenerator()
    : resampler(std::make_unique<CResampling>(kResamplerTaps)) {
  buildTables();
}

PianoToneGenerator::~PianoToneGenerator() = default;

void PianoToneGenerator::buildTables() {
  loadRecordedTables();
  // Both pulses are high for a tenth of their cycle: 9 of 90 points here, 3 of 30 in the next.
  buildPulse(kLowPulse, 40, 90, 9, 0.3f, -0.1f);
  buildPulse(kHighPulse, 80, 30, 3, 0.8f, -0.4f);
  WaveTable& sine = tables[kSine];
  allocate(sine, kSineLength, 1);
  for (int i = 0; i < kSineLength; ++i)
    sine.data[i] = static_cast<float>(std::sin(i * kTwoPi / kSineLength));
  // This has to come last, as the guard points copy points the builders have just written.
  for (WaveTable& t : tables) fillGuardPoints(t);
}

void PianoToneGenerator::loadRecordedTables() {
  for (int slot = 0; slot < kRecordedCount; ++slot) {
    const RecordedCycle& cycle = kRecordedCycles[slot];
    WaveTable& t = tables[slot];
    allocate(t, cycle.length, cycle.lowestNote);
    // A stored value of 14000 becomes 14000 / 28000 = 0.5.
    for (int i = 0; i < cycle.length; ++i)
      t.data[i] = static_cast<float>(cycle.points[i]) / kRecordedScale;
  }
}

void PianoToneGenerator::buildPulse(int slot, int lowestNote, int sourceLength, int highPoints,
                                    float high, float low) {
  std::vector<float> source(static_cast<std::size_t>(sourceLength), low);
  for (int i = 0; i < highPoints; ++i) source[static_cast<std::size_t>(i)] = high;
  WaveTable& t = tables[slot];
  allocate(t, kPulseLength, lowestNote);
  resampler->resamplingAll(sourceLength, kPulseLength, source.data(), t.data.get(), true);
}

void PianoToneGenerator::prepare(int /*frames*/, float* /*speedFactor*/) {}

void PianoToneGenerator::mix(float* partLeft, float* partRight, float* mixLeft, float* mixRight,
                             int frames, bool firstPart) {
  if (partLeft == nullptr || partRight == nullptr || mixLeft == nullptr || mixRight == nullptr)
    return;
  for (int i = 0; i < frames; ++i) {
    // The first part overwrites the mix, so the caller need not clear it; a later part relies on
    // what is already there.
    if (firstPart) {
      mixLeft[i] = partLeft[i];
      mixRight[i] = partRight[i];
    } else {
      mixLeft[i] += partLeft[i];
      mixRight[i] += partRight[i];
    }
  }
}

void PianoToneGenerator::setSampleRate(float rate) {
  sampleRate = rate;
}
