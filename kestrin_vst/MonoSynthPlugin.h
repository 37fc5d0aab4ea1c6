#pragma once

// The solo synthesizer as a VST 2.x instrument: 128 programs of 18
// parameters, the MIDI map and the solo-voice engine behind them.
//
// Threads. The host calls the parameter, program and text operations on its
// user-interface thread (automation may come from any thread), and
// processEvents / process / processReplacing on its audio thread; MIDI
// controllers and program changes call setParameter on the audio thread.
// The instrument shell (vst2::Instrument) stores each value at once and hands
// the engine call, the sample rate and the on-screen keys over to the audio
// thread, which applies them at the top of the next processEvents or process
// call, before the block's MIDI. Only the audio thread touches the engine.

#include <atomic>
#include <cstdint>
#include <memory>

#include "AudioEffectX.h"
#include "Instrument.h"
#include "MonoSynthProgram.h"
#include "ParameterTable.h"

class KestrinXtproc;

class MonoSynthPlugin : public vst2::Instrument<AudioEffectX, MonoSynthProgram, KestrinXtproc> {
 public:
  static constexpr int kNumPrograms = 128;
  static constexpr int kNumParams = MonoSynthProgram::kNumValues;
  static constexpr int32_t kUniqueId = vstFourCC('K', 's', 't', 'x');

  // Parameter indices: the rows of the table in MonoSynthParameters.cpp.
  enum Param : int32_t {
    kLevel = 0,
    kExpression = 1,
    kEffect = 2,
    kBrilliance = 3,
    kPortamento = 4,
    kVibratoRepeat = 5,
    kBendEffect = 6,
    kWowEffect = 7,
    kGrowlEffect = 8,
    kBrillianceEffect = 9,
    kVolumeEffect = 10,
    kVibratoEffect = 11,
    kRepeatSw = 12,
    kPortamentoSw = 13,
    kLegato = 14,
    kNotePriority = 15,
    kOctave = 16,
    kVoice = 17,
  };
  // Pseudo-parameters of the on-screen keyboard; never stored.
  static constexpr int32_t kKeyDown = 500;           // value: note / 128
  static constexpr int32_t kKeyUp = 501;             // value: note / 128
  static constexpr int32_t kKeyDisplayFirst = 1000;  // 1000 + k: key k (note 48 + k) shown down/up
  static constexpr int32_t kKeyDisplayLast = 1036;
  static constexpr int kKeyDisplayLowNote = 48;
  static constexpr int kKeyDisplayHighNote = 84;

  explicit MonoSynthPlugin(audioMasterCallback audioMaster);
  ~MonoSynthPlugin() override;

  // ---- Any thread -----------------------------------------------------------
  // Program changes come from the host and from MIDI on the audio thread;
  // after the program's values the voice they select is sent once more.
  void setProgram(int32_t program) override;

  // Any thread. Voice selected by parameter 17 and the MIDI map: bank flag × 15 +
  // button index, 0 to 29.
  int selectedVoice() const;

  // The voice number a value of parameter 17 selects: truncation of
  // value × 29, kept within 0 to 29 for values outside 0 to 1.
  static int voiceFromValue(float value);
  // The note a key pseudo-parameter value carries: truncation of
  // value × 128, kept within 0 to 127.
  static int noteFromKeyValue(float value);

 protected:
  // ---- The shell's hooks ----------------------------------------------------
  void applyParameter(int32_t index, float value) override;
  void applySampleRate(float rate) override;
  void playKey(const vst2::KeyEvent& key) override;
  void releaseAllNotes() override;
  // Notes reach the engine at their offsets; controllers and program
  // changes go through setParameterAutomated / setProgram here.
  void playMidi(const vst2::MidiMessages& messages) override;
  void renderBlock(float** inputs, float** outputs, int32_t frames, bool replacing) override;
  // 500 and 501 post an on-screen key's note; 1000 to 1036 belong to the
  // editor's key display.
  void setPseudoParameter(int32_t index, float value) override;
  // Parameter 17 also sets the bank flag and the button.
  void parameterStored(int32_t index, float value) override;
  // The voice's name, for parameter 17.
  void ownDisplay(int32_t index, char* text) override;

 private:
  // Audio thread: one message of processEvents.
  void handleMidi(const vst2::MidiMessage& message);
  // The controller map's own rows.
  static void sustainController(MonoSynthPlugin& plugin, int value);
  static void allNotesController(MonoSynthPlugin& plugin, int value);
  // Sends the voice that the bank flag and button select through parameter 17.
  void sendSelectedVoice();
  // Shows a played note down or up on the editor's key display, when the
  // display has its key.
  void showKey(int note, bool down);

  std::unique_ptr<KestrinXtproc> engine;
  // Voice selection: bank flag 0 or 1, button index 0 to 14.
  std::atomic<std::uint8_t> bankFlag{0};
  std::atomic<std::uint8_t> buttonIndex{0};

  static const vst2::Controller<MonoSynthPlugin> kControllerRows[];
  static const vst2::ControllerMap<MonoSynthPlugin> kControllers;
};
