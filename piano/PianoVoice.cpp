#include "PianoVoice.h"

#include "PianoPart.h"
#include "SynthBase.h"

PianoVoice::PianoVoice() : generator(std::make_unique<PianoNoteGenerator>()) {}

PianoVoice::~PianoVoice() = default;

bool PianoVoice::render(float* left, float* right, int frames, double startFrequency,
                        double /*endFrequency*/, SynthPart* voicePart, int /*voiceNumber*/,
                        bool firstVoice) {
  // The piano registers only PianoParts, so the part the framework names is
  // one; its tone generator holds the tables and switches.
  auto* const pianoPart = static_cast<PianoPart*>(voicePart);
  const PianoToneGenerator* tones = pianoPart != nullptr ? pianoPart->getToneGenerator() : nullptr;
  if (generator == nullptr || tones == nullptr) {
    if (firstVoice && left != nullptr && right != nullptr) {
      for (int i = 0; i < frames; ++i) left[i] = right[i] = 0.0f;
    }
    return true;
  }
  PianoNoteGenerator::Block block;
  block.left = left;
  block.right = right;
  block.tones = tones;
  block.frames = frames;
  // The piano keeps the speed factor at 1, so the pitch holds for the block.
  block.frequency = static_cast<float>(startFrequency);
  block.released = isReleased();
  block.firstVoice = firstVoice;
  block.level = &level;
  block.note = note;
  block.velocity = velocity;
  block.delta = &delta;
  block.releaseDelta = &releaseDelta;
  return generator->render(block);
}

void PianoVoice::setSampleRate(float rate) {
  if (generator) generator->setSampleRate(rate);
}

void PianoVoice::stop() {
  if (generator) generator->reset();
}

void PianoVoice::startNote(bool /*stolen*/) {
  if (generator) generator->restart();
}

float PianoVoice::getParameter(int index) {
  SynthBase* const owner = getSynth();
  return owner != nullptr ? owner->getParameter(index) : 0.0f;
}
