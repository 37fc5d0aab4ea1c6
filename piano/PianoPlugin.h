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
// setParameter writes the live value and the current program at once (so
// getParameter answers the new value immediately) and posts what it drives
// to a change slot (parameters, the sample rate) or the key queue (on-screen
// keys); the audio thread applies them at the top of the next processEvents
// or process call. Only the audio thread touches the voices, the part, the
// tone generator and the output section.

#include <atomic>
#include <cstdint>
#include <memory>

#include "Instrument.h"
#include "MidiEvents.h"
#include "ParameterTable.h"
#include "PianoEffects.h"
#include "PianoParameters.h"
#include "PianoPart.h"
#include "PianoProgram.h"
#include "PianoVoice.h"
#include "SynthBase.h"

class PianoPlugin : public vst2::Instrument<SynthBase, PianoProgram> {
 public:
  static constexpr int kNumPrograms = 128;
  static constexpr int kNumParams = piano::kNumParams;
  static constexpr int kNumVoices = 128;
  static constexpr int32_t kUniqueId = vstFourCC('P', 'l', 'y', 'x');
  static constexpr int32_t kVendorVersion = 107;

  explicit PianoPlugin(audioMasterCallback audioMaster);
  ~PianoPlugin() override;

  void setParameter(int32_t index, float value) override;
  void getParameterLabel(int32_t index, char* label) override;
  void getParameterDisplay(int32_t index, char* text) override;
  void getParameterName(int32_t index, char* text) override;
  void setSampleRate(float sampleRate) override;
  void resume() override;
  int32_t processEvents(VstEvents* events) override;
  void updateSpeedFactor(int frames, float* speedFactor) override;
  void processOutput(float* mixLeft, float* mixRight, float* outLeft, float* outRight, int frames,
                     bool replacing) override;
  void render(float** outputs, int frames, bool replacing) override;

  // Names the programs; the piano has no factory presets.
  virtual void fillFactoryPresets();

 private:
  class Handover;

  // Audio thread: applies every posted change.
  void applyPendingChanges();
  void applyParameter(int32_t index, float value);
  void applySampleRate(float rate);

  // The MIDI controller map, on every channel: parameters through
  // setParameterAutomated, expression and sustain straight to the sound.
  static const vst2::Controller<PianoPlugin> kControllerRows[];
  static const vst2::ControllerMap<PianoPlugin> kControllers;

  PianoVoice voices[kNumVoices];
  PianoPart part;
  std::unique_ptr<PianoEffects> effects;
  std::unique_ptr<Handover> handover;
};
