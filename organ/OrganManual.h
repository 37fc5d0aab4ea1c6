#pragma once

#include "OrganToneGenerator.h"
#include "SynthPart.h"

// One of the organ's manuals (upper, lower, pedal in registration order):
// a framework part that owns the manual's tone generator.
class OrganManual final : public SynthPart {
 public:
  OrganManual() = default;
  ~OrganManual() = default;

  void mixVoices(float* partLeft, float* partRight, float* mixLeft, float* mixRight, int frames,
                 bool firstPart) override;
  // The part index (0 upper, 1 lower, 2 pedal) becomes the manual kind.
  void attach() override;
  // Controller 64: held from 64 on.
  void setSustain(int value) override;

  OrganToneGenerator& getToneGenerator() { return tone; }
  const OrganToneGenerator& getToneGenerator() const { return tone; }

 private:
  OrganToneGenerator tone;
};
