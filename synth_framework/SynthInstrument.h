#pragma once

// A polyphonic instrument on the instrument shell: what the shell asks of the
// sound and the framework answers the same way for every product. The block
// is the framework's render; an on-screen key is a note of velocity 100 on
// its channel, routed to the parts as MIDI is; a lost key event ends the
// notes of every channel; a new sample rate retunes the note table, the
// voices and the parts (a product with more to retune does that first and
// then calls this).
//
//   class MyPlugin : public SynthInstrument<MyProgram, MySound> { ... };

#include <cstdint>

#include "Instrument.h"
#include "SynthBase.h"

template <class Program, class Target>
class SynthInstrument : public vst2::Instrument<SynthBase, Program, Target> {
 public:
  using vst2::Instrument<SynthBase, Program, Target>::Instrument;

 protected:
  static constexpr uint8_t kKeyVelocity = 100;

  void applySampleRate(float rate) override { this->retune(rate); }

  void playKey(const vst2::KeyEvent& key) override {
    if (key.on)
      this->noteOn(key.channel, key.note, kKeyVelocity, 0);
    else
      this->noteOff(key.channel, key.note, kKeyVelocity, 0);
  }

  void releaseAllNotes() override {
    for (uint8_t channel = 0; channel < 16; ++channel) this->allNotesOff(channel);
  }

  void renderBlock(float** /*inputs*/, float** outputs, int32_t frames, bool replacing) override {
    SynthBase::render(outputs, frames, replacing);
  }
};
