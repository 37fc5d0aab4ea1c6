#pragma once

// Dravik as a VST 2.x instrument: three manuals (upper, lower, pedal) on the
// polyphonic framework with 128 voices, the tonewheel motor, the output
// section, 128 programs of 70 parameters (61 factory presets), the MIDI
// controller map and key-limit learning.
//
// Threads. The host calls the parameter, program and text operations on its
// user-interface thread (automation may come from any thread) and
// processEvents / process / processReplacing on its audio thread; the
// controller map and key-limit learning call setParameter on the audio
// thread. The instrument shell (vst2::Instrument) stores each value at once
// and hands it, the sample rate and the on-screen keys over to the audio
// thread, which applies them at the top of the next processEvents or process
// call, so only the audio thread touches the voices, manuals, motor and
// output section.

#include <atomic>
#include <cstdint>

#include "OrganEffects.h"
#include "OrganManual.h"
#include "OrganMotor.h"
#include "OrganProgram.h"
#include "OrganVoice.h"
#include "SynthInstrument.h"

class OrganPlugin : public SynthInstrument<OrganProgram, OrganPlugin> {
 public:
  static constexpr int kNumPrograms = 128;
  static constexpr int kNumParams = OrganProgram::kNumValues;
  static constexpr int kNumVoices = 128;
  static constexpr int kNumFactoryPresets = 61;
  static constexpr int32_t kUniqueId = vstFourCC('D', 'r', 'v', 'x');

  // Parameter indices the plug-in itself refers to.
  enum Param : int32_t {
    kLevel = 0,
    kUpperDrawbar1 = 13,
    kUpperMidiChannel = 37,
    kLowerMidiChannel = 38,
    kPedalMidiChannel = 39,
    kUpperLowLimit = 46,
    kPedalHighLimit = 51,
  };
  // Pseudo-parameters, never stored and never shown to the host.
  static constexpr int32_t kLearnKeyLimit = 71;  // value: limit index / 70
  struct KeyRange {
    int32_t first, last;  // pseudo-parameter indices
    int lowestNote;       // the note of `first`
    int manual;           // whose channel the key plays on
  };
  static constexpr KeyRange kKeyRanges[3] = {
      {500, 543, 53, 0}, {600, 643, 41, 1}, {700, 712, 36, 2}};

  explicit OrganPlugin(audioMasterCallback audioMaster);
  ~OrganPlugin() override;

  // ---- Audio thread: the framework's hooks -----------------------------------
  void updateSpeedFactor(int frames, float* speedFactor) override;
  void processOutput(float* mixLeft, float* mixRight, float* outLeft, float* outRight, int frames,
                     bool replacing) override;

  // Writes the factory presets into programs 0 to 60.
  virtual void fillFactoryPresets();

  // The sound, for the parameter rows (audio thread).
  OrganManual& manual(int index) { return manuals[index]; }
  OrganToneGenerator& tone(int index) { return manuals[index].getToneGenerator(); }
  OrganEffects& getEffects() { return effects; }
  OrganMotor& getMotor() { return motor; }
  void setControlChannel(uint8_t channel) { controlChannel = channel; }

 protected:
  // ---- The shell's hooks ----------------------------------------------------
  void applyParameter(int32_t index, float value) override;
  // The output section and the motor, then the framework.
  void applySampleRate(float rate) override;
  // Key-limit learning, then the notes, and the controller map on the upper
  // manual's channel.
  void playMidi(const vst2::MidiMessages& messages) override;
  // Key-limit learning (71) and the on-screen keys (500 to 712).
  void setPseudoParameter(int32_t index, float value) override;
  // Setting a key limit ends its learning.
  void parameterStored(int32_t index, float value) override;

 private:
  OrganVoice voices[kNumVoices];
  OrganManual manuals[3];
  // The MIDI channel of the controller map (audio thread).
  uint8_t controlChannel = 0;
  // 0, or the key-limit parameter (46 to 51) that the next key sets.
  std::atomic<int32_t> learnTarget{0};
  OrganMotor motor;
  OrganEffects effects;
};
