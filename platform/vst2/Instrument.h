#pragma once

// The shell of a stereo instrument without inputs, written once for every
// instrument: its host strings, output pins and capabilities from one
// InstrumentInfo; its programs (a ProgramBank of Program) behind the host's
// program calls; the live values that getParameter answers; the parameter
// texts from its ParameterTable; and the hand-over of everything the host's
// other threads change to the audio thread.
//
//   constexpr vst2::InstrumentInfo kInfo{.uniqueId = ..., .effectName = "Name 1.00", ...};
//   class MyPlugin : public vst2::Instrument<AudioEffectX, MyProgram, MyEngine> {
//     MyPlugin(audioMasterCallback m) : Instrument(kInfo, kMyParameters, m, kNumPrograms) {
//       if (hasConstructionFailed()) return;
//       ...                      // the sound; a failed allocation: setConstructionFailed()
//       setUpInstrument();       // program 0 reaches the sound, the host flags
//     }
//     void applyParameter(int32_t index, float value) override;   // audio thread
//     ...
//   };
//
// Base is AudioEffectX or a class derived from it with the same constructor
// (SynthBase). The instrument supplies its tables and its sound through the
// hooks below; the shell keeps the policies:
// - Values. At the interface every parameter counts from 0 to 1: a value
//   that is not a number changes nothing, one outside 0..1 is held at the
//   nearest end (pseudo-parameters get any finite value as it came). The
//   value is stored in the program being played (or being selected on this
//   thread), in the live values and in the parameter's change slot, from
//   any thread.
// - The audio thread applies the changed slots (applyParameter,
//   applySampleRate), then the on-screen keys' events (playKey), at the top
//   of processEvents and of each process call. A value that changes and
//   comes back before then passes the value in between first, so that
//   actions on a change are not lost. When the key queue overflows, every
//   note is released (releaseAllNotes), so no key-up can go missing.
// - The sample rate is stored at once (getSampleRate answers it) and reaches
//   the sound on the audio thread; rates that are not positive and finite
//   are ignored.
// - resume asks the host for MIDI.
// The fixed answers are constant (any thread); program changes come from the
// host and from MIDI on the audio thread, program names from the host's
// user-interface thread.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "AudioEffectX.h"
#include "MidiEvents.h"
#include "ParameterTable.h"
#include "PluginHandover.h"
#include "ProgramBank.h"

namespace vst2 {

struct InstrumentInfo {
  int32_t uniqueId = 0;
  const char* effectName = "";
  const char* productString = "";
  const char* vendor = "";
  int32_t vendorVersion = 0;
  // The output pins are called "<outputLabel> <n>", n right-aligned as
  // AudioEffect::long2string writes it, for pins 1 and 2.
  const char* outputLabel = "";
};

// An on-screen key pressed or let go, on its way to the audio thread.
struct KeyEvent {
  bool on;
  uint8_t channel;
  uint8_t note;
};

template <class Base, class Program, class Target>
class Instrument : public Base {
 public:
  static constexpr int32_t kNumParams = Program::kNumValues;

  // Makes the program records and the hand-over; without the memory for
  // them the instrument is marked as failed to construct.
  Instrument(const InstrumentInfo& info, const ParameterTable<Target>& table,
             audioMasterCallback audioMaster, int32_t numPrograms)
      : Base(audioMaster, numPrograms, kNumParams),
        programs(numPrograms),
        info(info),
        table(table) {
    for (auto& v : liveValues) v.store(0.0f, std::memory_order_relaxed);
    try {
      handover = std::make_unique<Handover>();
      programs.create();
    } catch (const std::bad_alloc&) {
      programs.reset();
      handover.reset();
      this->setConstructionFailed();
    }
  }

  // ---- Any thread -----------------------------------------------------------
  void setParameter(int32_t index, float value) override {
    if (!ready() || !std::isfinite(value)) return;
    if (index < 0 || index >= kNumParams) {
      setPseudoParameter(index, value);
      return;
    }
    const float v = std::clamp(value, 0.0f, 1.0f);
    // While this thread applies a program, the values come from that
    // program and go back into it; a program change on another thread at
    // the same time cannot make them land in a different program.
    programs[programs.target()].setValue(index, v);
    liveValues[index].store(v, std::memory_order_relaxed);
    parameterStored(index, v);
    handover->slots.set(index, v);
  }

  // The value last set for a parameter (0 for any other index).
  float getParameter(int32_t index) override {
    if (index < 0 || index >= kNumParams) return 0.0f;
    return liveValues[index].load(std::memory_order_relaxed);
  }

  int32_t getProgram() override { return programs.current(); }
  // Sends each value of the program through setParameterAutomated, in
  // index order, so that the host hears of every one.
  void setProgram(int32_t program) override {
    programs.select(program, [this](int32_t i, float v) { this->setParameterAutomated(i, v); });
  }

  // ---- User-interface thread ------------------------------------------------
  void setProgramName(char* name) override { programs.setCurrentName(name); }
  void getProgramName(char* name) override { programs.currentName(name); }
  bool getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text) override {
    return programs.nameAt(index, text);
  }

  // Texts from the parameter table and the live values.
  void getParameterName(int32_t index, char* text) override {
    table.name(index, text, kVstParamStrCapacity);
  }
  void getParameterLabel(int32_t index, char* text) override {
    table.label(index, text, kVstParamStrCapacity);
  }
  void getParameterDisplay(int32_t index, char* text) override {
    if (!table.display(index, getParameter(index), text, kVstParamStrCapacity))
      ownDisplay(index, text);
  }

  void setSampleRate(float rate) override {
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    AudioEffectX::setSampleRate(rate);
    if (handover) handover->slots.set(Handover::kSampleRateSlot, rate);
  }

  void resume() override {
    Base::resume();
    this->wantEvents(1);
  }

  // Pins 0 and 1, active and a stereo pair; no other pin.
  bool getOutputProperties(int32_t index, VstPinProperties* properties) override {
    if (properties == nullptr || (index != 0 && index != 1)) return false;
    char number[kVstParamStrCapacity] = {};
    Base::long2string(index + 1, number, static_cast<int32_t>(sizeof number));
    std::snprintf(properties->label, sizeof properties->label, "%s %s", info.outputLabel, number);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
  }

  bool getEffectName(char* name) override {
    if (name == nullptr) return false;
    copyText(name, info.effectName, kVstEffectNameCapacity);
    return true;
  }

  bool getProductString(char* text) override {
    if (text == nullptr) return false;
    copyText(text, info.productString, kVstProductStrCapacity);
    return true;
  }

  bool getVendorString(char* text) override {
    if (text == nullptr) return false;
    copyText(text, info.vendor, kVstVendorStrCapacity);
    return true;
  }

  int32_t getVendorVersion() override { return info.vendorVersion; }

  // The instrument takes MIDI events; to anything else it does not know.
  int32_t canDo(char* text) override {
    if (text == nullptr) return 0;
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0)
      return 1;
    return 0;
  }

  // ---- Audio thread ---------------------------------------------------------
  // Each first applies what the other threads changed.
  int32_t processEvents(VstEvents* events) override {
    if (events == nullptr) return 0;
    if (!ready()) return 1;
    applyPendingChanges();
    playMidi(MidiMessages(events));
    return 1;
  }
  void process(float** inputs, float** outputs, int32_t sampleFrames) override {
    render(inputs, outputs, sampleFrames, false);
  }
  void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override {
    render(inputs, outputs, sampleFrames, true);
  }

 protected:
  using Handover = rt::PluginHandover<kNumParams, KeyEvent>;

  // ---- The instrument's hooks -----------------------------------------------
  // Audio thread: a changed parameter, the new sample rate, an on-screen
  // key, and the answer to a lost key event.
  virtual void applyParameter(int32_t index, float value) = 0;
  virtual void applySampleRate(float rate) = 0;
  virtual void playKey(const KeyEvent& key) = 0;
  virtual void releaseAllNotes() = 0;
  // Audio thread: the block's MIDI, after the pending changes; and the
  // block itself (the outputs replaced or added to).
  virtual void playMidi(const MidiMessages& messages) = 0;
  virtual void renderBlock(float** inputs, float** outputs, int32_t frames, bool replacing) = 0;
  // Any thread: an index outside the parameters (the instrument's
  // pseudo-parameters, never stored), with a finite value as it came;
  // nothing by default.
  virtual void setPseudoParameter(int32_t /*index*/, float /*value*/) {}
  // Any thread: a parameter's value has just been stored.
  virtual void parameterStored(int32_t /*index*/, float /*value*/) {}
  // User-interface thread: the display of an index the table leaves to the
  // instrument (text arrives cleared).
  virtual void ownDisplay(int32_t /*index*/, char* /*text*/) {}

  // The end of the instrument's constructor: program 0 reaches the sound
  // and the host flags are set (no inputs, two outputs with a level meter,
  // both process calls, an instrument, the info's unique id).
  void setUpInstrument() {
    if (!ready()) return;
    this->setProgram(0);
    applyPendingChanges();
    this->setNumInputs(0);
    this->setNumOutputs(2);
    this->hasVu(true);
    this->canProcessReplacing(true);
    this->isSynth(true);
    this->setUniqueID(info.uniqueId);
  }

  // Audio thread: applies every posted change to the sound.
  void applyPendingChanges() {
    handover->slots.drain([this](int32_t index, float value) {
      if (index == Handover::kSampleRateSlot)
        applySampleRate(value);
      else
        applyParameter(index, value);
    });
    handover->keys.drain([this](const KeyEvent& key) { playKey(key); });
    // A key event was lost: release everything rather than risk a note
    // whose key-up never arrives.
    if (handover->keys.takeOverflow()) releaseAllNotes();
  }

  // Any thread: posts an on-screen key to the audio thread.
  void postKey(uint8_t channel, uint8_t note, bool on) {
    if (handover) handover->keys.push(KeyEvent{on, channel, note});
  }
  // Any thread: marks a parameter for the audio thread once more with its
  // live value, as if it had just been set.
  void repostParameter(int32_t index) {
    if (handover && index >= 0 && index < kNumParams)
      handover->slots.set(index, liveValues[index].load(std::memory_order_relaxed));
  }

  float liveValue(int32_t index) const { return liveValues[index].load(std::memory_order_relaxed); }

  ProgramBank<Program> programs;

 private:
  // Programs and hand-over exist: the construction went through.
  bool ready() const { return handover != nullptr && programs.exists(); }

  void render(float** inputs, float** outputs, int32_t frames, bool replacing) {
    if (!ready()) return;
    applyPendingChanges();
    renderBlock(inputs, outputs, frames, replacing);
  }

  const InstrumentInfo info;
  const ParameterTable<Target>& table;
  std::unique_ptr<Handover> handover;
  // Live values: the value last set for each parameter (any thread).
  std::atomic<float> liveValues[kNumParams];
};

}  // namespace vst2
