#pragma once

// The electric piano as a VST 2.x instrument: 128 voices and one part on the
// polyphonic framework, the output section, 128 programs of 21 parameters,
// the MIDI controller map and the on-screen keys (pseudo-parameters 500 to
// 567).
//
// Threads. The host calls the parameter, program and text operations on its
// user-interface thread (automation may come from any thread), and
// processEvents / process / processReplacing on its audio thread; MIDI
// controllers and program changes call setParameter on the audio thread.
// The instrument shell (vst2::Instrument) stores each value at once and hands
// it, the sample rate and the on-screen keys over to the audio thread, which
// applies them at the top of the next processEvents or process call. Only
// the audio thread touches the voices, the part, the tone generator and the
// output section.

#include <atomic>
#include <cstdint>
#include <memory>

#include "MidiEvents.h"
#include "ParameterTable.h"
#include "PianoEffects.h"
#include "PianoParameters.h"
#include "PianoPart.h"
#include "PianoProgram.h"
#include "PianoVoice.h"
#include "SynthInstrument.h"

class PianoPlugin : public SynthInstrument<PianoProgram, piano::Sound> {
 public:
  static constexpr int kNumPrograms = 128;
  static constexpr int kNumParams = piano::kNumParams;
  static constexpr int kNumVoices = 128;
  static constexpr int32_t kUniqueId = vstFourCC('P', 'l', 'y', 'x');
  static constexpr int32_t kVendorVersion = 107;

  explicit PianoPlugin(audioMasterCallback audioMaster);
  ~PianoPlugin() override;

  // ---- Audio thread: the framework's hooks -----------------------------------
  void updateSpeedFactor(int frames, float* speedFactor) override;
  void processOutput(float* mixLeft, float* mixRight, float* outLeft, float* outRight, int frames,
                     bool replacing) override;

  // Names the programs; the piano has no factory presets.
  virtual void fillFactoryPresets();

 protected:
  // ---- The shell's hooks ----------------------------------------------------
  void applyParameter(int32_t index, float value) override;
  // The output section first, then the note table, the voices and the part.
  void applySampleRate(float rate) override;
  // Notes, bend, sustain and all-notes-off on the part's channel, then the
  // controller map and program changes on every channel.
  void playMidi(const vst2::MidiMessages& messages) override;
  // The on-screen keys (500 to 567).
  void setPseudoParameter(int32_t index, float value) override;

 private:
  // The MIDI controller map, on every channel: parameters through
  // setParameterAutomated, expression and sustain straight to the sound.
  static const vst2::Controller<PianoPlugin> kControllerRows[];
  static const vst2::ControllerMap<PianoPlugin> kControllers;

  PianoVoice voices[kNumVoices];
  PianoPart part;
  std::unique_ptr<PianoEffects> effects;
};
