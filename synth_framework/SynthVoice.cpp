/*
 * Puts a voice back into an idle, partless state under `owner`.
 */
#include "SynthVoice.h"

void SynthVoice::init(SynthBase* owner) {
  note = 0;
  channel = 0;
  velocity = 0;
  released = 0;
  delta = 0;
  releaseDelta = 0;
  level = 0.0f;
  part = nullptr;
  synth = owner;
}
