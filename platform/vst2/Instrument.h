#pragma once

// A stereo instrument without inputs: its host strings, its two output pins
// and its capabilities from one InstrumentInfo; its programs (a ProgramBank
// of Program) behind the host's program calls; and the live values, one per
// parameter, that getParameter answers and the plug-in's setParameter stores.
//
//   constexpr vst2::InstrumentInfo kInfo{.uniqueId = ..., .effectName = "Name 1.00", ...};
//   class MyPlugin : public vst2::Instrument<AudioEffectX, MyProgram> {
//     MyPlugin(audioMasterCallback m) : Instrument(kInfo, m, kNumPrograms, kNumParams) {
//       programs.create();
//       ...
//       setUpInstrument();
//     }
//   };
//
// Base is AudioEffectX or a class derived from it with the same constructor.
// The fixed answers are constant (any thread); program changes come from the
// host and from MIDI on the audio thread, program names from the host's
// user-interface thread.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "AudioEffectX.h"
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

template <class Base, class Program>
class Instrument : public Base {
 public:
  Instrument(const InstrumentInfo& info, audioMasterCallback audioMaster, int32_t numPrograms,
             int32_t numParams)
      : Base(audioMaster, numPrograms, numParams), programs(numPrograms), info(info) {
    for (auto& v : liveValues) v.store(0.0f, std::memory_order_relaxed);
  }

  // The value last set for a parameter (0 for any other index).
  float getParameter(int32_t index) override {
    if (index < 0 || index >= Program::kNumValues) return 0.0f;
    return liveValues[index].load(std::memory_order_relaxed);
  }

  int32_t getProgram() override { return programs.current(); }
  // Sends each value of the program through setParameterAutomated, in
  // index order, so that the host hears of every one.
  void setProgram(int32_t program) override {
    programs.select(program, [this](int32_t i, float v) { this->setParameterAutomated(i, v); });
  }
  void setProgramName(char* name) override { programs.setCurrentName(name); }
  void getProgramName(char* name) override { programs.currentName(name); }
  bool getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text) override {
    return programs.nameAt(index, text);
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
    std::snprintf(name, kVstEffectNameCapacity, "%s", info.effectName);
    return true;
  }

  bool getProductString(char* text) override {
    if (text == nullptr) return false;
    std::snprintf(text, kVstProductStrCapacity, "%s", info.productString);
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

 protected:
  ProgramBank<Program> programs;
  // Live values: the value last set for each parameter, stored by the
  // plug-in's setParameter (any thread).
  std::atomic<float> liveValues[Program::kNumValues];

  // No inputs, two outputs with a level meter, both process calls, an
  // instrument, the info's unique id.
  void setUpInstrument() {
    this->setNumInputs(0);
    this->setNumOutputs(2);
    this->hasVu(true);
    this->canProcessReplacing(true);
    this->isSynth(true);
    this->setUniqueID(info.uniqueId);
  }

 private:
  const InstrumentInfo info;
};

}  // namespace vst2
