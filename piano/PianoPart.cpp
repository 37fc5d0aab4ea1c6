/*
 * Forwards block preparation, mixing, sample rate and pedal changes to the owned tone generator,
 * skipping the call when the pointer is empty.
 */
#include "PianoPart.h"

PianoPart::PianoPart() : toneGenerator(std::make_unique<PianoToneGenerator>()) {}

PianoPart::~PianoPart() = default;

void PianoPart::prepareBlock(int frames, float* speedFactor) {
  if (toneGenerator) toneGenerator->prepare(frames, speedFactor);
}

void PianoPart::mixVoices(float* partLeft, float* partRight, float* mixLeft, float* mixRight,
                          int frames, bool firstPart) {
  if (toneGenerator) toneGenerator->mix(partLeft, partRight, mixLeft, mixRight, frames, firstPart);
}

void PianoPart::setSampleRate(float rate) {
  if (toneGenerator) toneGenerator->setSampleRate(rate);
  // The override replaces the base version, so without this call the voices would keep their old
  // rate.
  SynthPart::setSampleRate(rate);
}

void PianoPart::setSustain(int value) {
  if (toneGenerator) toneGenerator->setSustainPedal(value >= 64);
}
