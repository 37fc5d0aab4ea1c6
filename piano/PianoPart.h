#pragma once

#include <memory>

#include "PianoToneGenerator.h"
#include "SynthPart.h"

// The piano's only part: owns the tone generator (the wave tables and the
// switches every voice reads) and turns the sustain controllers into its
// pedal switch.
class PianoPart final : public SynthPart {
 public:
  // Creates the tone generator with all its tables; throws std::bad_alloc
  // when it cannot.
  PianoPart();
  ~PianoPart();

  void prepareBlock(int frames, float* speedFactor) override;
  void mixVoices(float* partLeft, float* partRight, float* mixLeft, float* mixRight, int frames,
                 bool firstPart) override;
  // The tone generator first, then every voice of the part's list.
  void setSampleRate(float rate) override;
  // Controller 64 or 66: the pedal is down from 64 on.
  void setSustain(int value) override;

  PianoToneGenerator* getToneGenerator() const { return toneGenerator.get(); }

 private:
  std::unique_ptr<PianoToneGenerator> toneGenerator;
};
