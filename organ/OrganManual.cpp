/*
 * Forwards a manual's framework calls to its tone generator; voices copy the kind set by attach()
 * when they start.
 */
#include "OrganManual.h"

void OrganManual::mixVoices(float* partLeft, float* partRight, float* mixLeft, float* mixRight,
                            int frames, bool firstPart) {
  tone.mix(partLeft, partRight, mixLeft, mixRight, frames, firstPart);
}

void OrganManual::attach() {
  tone.setManualKind(getIndex());
}

void OrganManual::setSustain(int value) {
  tone.setSustain(value >= 64);
}
