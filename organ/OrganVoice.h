#pragma once

#include "OrganNoteGenerator.h"
#include "SynthVoice.h"

// The organ's voice: hands the framework's render call to its note
// generator, with the tone generator of the manual that started the note.
// The organ does not respond to velocity.
class OrganVoice final : public SynthVoice {
 public:
  OrganVoice() = default;
  ~OrganVoice() = default;

  bool render(float* left, float* right, int frames, double startFrequency, double endFrequency,
              SynthPart* part, int voiceNumber, bool firstVoice) override;
  void setSampleRate(float rate) override;
  // All notes off: silent from the next block on.
  void stop() override;
  // Every note, also one on a stolen voice, starts from silence with a new
  // attack, ring, percussion and click.
  void startNote(bool stolen) override;
  // The owning plug-in's parameter value; 0 without an owner.
  virtual float getParameter(int index);

  const OrganNoteGenerator& getNoteGenerator() const { return generator; }

 private:
  OrganNoteGenerator generator;
};
