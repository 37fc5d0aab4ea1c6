#pragma once

#include <memory>

#include "PianoNoteGenerator.h"
#include "SynthVoice.h"

// One voice of the piano: forwards the framework's calls to its note
// generator, which does all of the sound work.
class PianoVoice final : public SynthVoice {
 public:
  // Creates the note generator (44100 Hz); throws std::bad_alloc when it
  // cannot.
  PianoVoice();
  ~PianoVoice();

  bool render(float* left, float* right, int frames, double startFrequency, double endFrequency,
              SynthPart* part, int voiceNumber, bool firstVoice) override;
  void setSampleRate(float rate) override;
  void stop() override;
  // Every note, also one taken from a sounding voice, starts its generator
  // afresh.
  void startNote(bool stolen) override;
  // The owning plug-in's parameter value at that index; 0 without an owner.
  virtual float getParameter(int index);

  PianoNoteGenerator* getGenerator() const { return generator.get(); }

 private:
  std::unique_ptr<PianoNoteGenerator> generator;
};
