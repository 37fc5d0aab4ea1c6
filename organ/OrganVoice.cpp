/*
 * Adapts the framework's voice calls to the note generator, which does the rendering; the voice
 * adds its own note, level and release state to each call.
 */
#include "OrganVoice.h"

#include "OrganManual.h"
#include "SynthBase.h"

bool OrganVoice::render(float* left, float* right, int frames, double startFrequency,
                        double endFrequency, SynthPart* renderPart, int voiceNumber,
                        bool firstVoice) {
  // Every part of the organ is a manual.
  auto* const manual = static_cast<OrganManual*>(renderPart);
  // A null part yields a null tone, which is passed on as it is. Level and both deltas go by
  // address, so the generator can update the voice's own state.
  OrganToneGenerator* const tone = manual != nullptr ? &manual->getToneGenerator() : nullptr;
  return generator.renderNote(left, right, tone, frames, startFrequency, endFrequency, isReleased(),
                              voiceNumber, firstVoice, &level, note, &delta, &releaseDelta);
}

void OrganVoice::setSampleRate(float rate) {
  generator.setSampleRate(rate);
}

void OrganVoice::stop() {
  generator.reset();
}

void OrganVoice::startNote(bool /*stolen*/) {
  generator.reset();
}

float OrganVoice::getParameter(int index) {
  return synth != nullptr ? synth->getParameter(index) : 0.0f;
}
