/*
 * Lets a test see both directions of the traffic between host and plug-in. Opcodes go in through
 * dispatch, and TestPlugin counts or stores what reaches it; whatever the plug-in asks of its host
 * lands in the call list of Host. That list and the version answer are static and outlive a
 * plug-in, so a test has to reset them before it builds the next one. TestPlugin and
 * CountingEditor also keep static counts of living objects, which show whether closing the effect
 * really deletes them.
 */
#pragma once

// A recording host callback and a small plug-in class for driving the layer
// through its AEffect record, as a host does.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AEffEditor.h"
#include "AudioEffectX.h"

namespace vst2test {

// The effect and the pointer argument of a call are not recorded, so tests can't check them here.
struct HostCall {
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
};

// One recorder for the callback below (tests run on one thread).
struct Host {
  static inline std::vector<HostCall> calls;
  static inline intptr_t versionAnswer = 2400;

  static intptr_t callback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*,
                           float opt) {
    // Recorded before it is answered, so version queries show up in the list too. Opcodes other
    // than the version query are answered with 0.
    calls.push_back({opcode, index, value, opt});
    if (opcode == audioMasterVersion) return versionAnswer;
    return 0;
  }
  static void reset() {
    calls.clear();
    versionAnswer = 2400;
  }
  static std::vector<HostCall> automations() {
    std::vector<HostCall> out;
    for (const HostCall& c : calls)
      if (c.opcode == audioMasterAutomate) out.push_back(c);
    return out;
  }
};

inline intptr_t dispatch(AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                         void* ptr = nullptr, float opt = 0.0f) {
  // The record is passed to its own function as the first argument. After effClose it is gone
  // together with the plug-in and must not be used again.
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

class CountingEditor : public AEffEditor {
 public:
  static inline int live = 0;
  // Create it with new and don't delete it: the plug-in it is attached to deletes it when it is
  // closed.
  explicit CountingEditor(AudioEffect* effect) : AEffEditor(effect) { ++live; }
  ~CountingEditor() override { --live; }
};

// Writes texts far longer than any host buffer, to show the layer cuts them.
class TestPlugin : public AudioEffectX {
 public:
  static constexpr int32_t kPrograms = 4;
  static constexpr int32_t kParams = 3;
  static inline int live = 0;

  explicit TestPlugin(audioMasterCallback audioMaster)
      : AudioEffectX(audioMaster, kPrograms, kParams) {
    ++live;
    setUniqueID(vstFourCC('T', 's', 't', '1'));
    setNumInputs(0);
    setNumOutputs(2);
    isSynth();
    canProcessReplacing();
    hasVu();
  }
  ~TestPlugin() override { --live; }

  // At 200 characters it exceeds the largest text size the tests check, 64 with the terminator.
  std::string longText = std::string(200, 'x');
  std::vector<std::pair<int32_t, float>> parameterCalls;
  float values[kParams] = {};
  int resumes = 0;
  int suspends = 0;
  int opens = 0;
  int closes = 0;
  float lastRate = 0.0f;
  int32_t lastBlock = 0;
  std::vector<VstMidiEvent> midi;
  int otherEvents = 0;
  int eventLists = 0;

  void open() override { ++opens; }
  void close() override { ++closes; }
  void resume() override { ++resumes; }
  void suspend() override { ++suspends; }

  // Records the call for any index, but stores the value for indices 0 to 2 only, so a test can
  // tell what arrived from what was a real parameter.
  void setParameter(int32_t index, float value) override {
    parameterCalls.emplace_back(index, value);
    if (index >= 0 && index < kParams) values[index] = value;
  }
  float getParameter(int32_t index) override {
    return index >= 0 && index < kParams ? values[index] : 0.0f;
  }

  void getParameterName(int32_t, char* text) override { std::strcpy(text, longText.c_str()); }
  void getParameterLabel(int32_t, char* text) override { std::strcpy(text, longText.c_str()); }
  // The last parameter's display is one of the over-long texts.
  void getParameterDisplay(int32_t index, char* text) override {
    if (index == kParams - 1)
      std::strcpy(text, longText.c_str());
    else
      float2string(getParameter(index), text, static_cast<int32_t>(kScratchTextSize));
  }
  void getProgramName(char* name) override { std::strcpy(name, longText.c_str()); }
  void setProgramName(char* name) override { programName = name; }
  std::string programName;
  bool getProgramNameIndexed(int32_t, int32_t index, char* text) override {
    std::strcpy(text, longText.c_str());  // scribbles even when it answers false
    return index >= 0 && index < kPrograms;
  }
  // strcpy returns its destination, so the comparison is a short way to copy and answer true.
  bool getEffectName(char* name) override { return std::strcpy(name, longText.c_str()) != nullptr; }
  bool getVendorString(char* text) override {
    return std::strcpy(text, longText.c_str()) != nullptr;
  }
  bool getProductString(char* text) override {
    return std::strcpy(text, longText.c_str()) != nullptr;
  }
  int32_t getVendorVersion() override { return 106; }
  int32_t canDo(char* text) override {
    return std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : 0;
  }

  bool getOutputProperties(int32_t index, VstPinProperties* p) override {
    if (index < 0 || index > 1) return false;
    // The label filled without a terminator; the short label written with
    // the long label's bound, as careless plug-ins do.
    std::memset(p->label, 'x', sizeof(p->label));
    std::snprintf(p->shortLabel, 63, "%s", longText.c_str());
    // Active and stereo together make 3, the value the pin test compares with.
    p->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
  }

  void setSampleRate(float rate) override {
    // Keeps the value as it arrived and also passes it to the base class, which holds the one that
    // rate() returns. Tests compare the two.
    lastRate = rate;
    AudioEffectX::setSampleRate(rate);
  }
  void setBlockSize(int32_t size) override {
    lastBlock = size;
    AudioEffectX::setBlockSize(size);
  }

  void process(float**, float** outputs, int32_t frames) override {
    for (int32_t i = 0; i < frames; ++i) {
      outputs[0][i] += 1.0f;
      outputs[1][i] += 1.0f;
    }
  }
  void processReplacing(float**, float** outputs, int32_t frames) override {
    for (int32_t i = 0; i < frames; ++i) {
      outputs[0][i] = 0.5f;
      outputs[1][i] = 0.5f;
    }
  }

  // MIDI events are copied, so a test can still read them after the host's list is gone; other
  // types are just counted.
  int32_t processEvents(VstEvents* events) override {
    if (events == nullptr) return 0;
    ++eventLists;
    for (int32_t i = 0; i < events->numEvents; ++i) {
      VstEvent* e = events->events[i];
      if (e->type == kVstMidiType)
        midi.push_back(*reinterpret_cast<VstMidiEvent*>(e));
      else
        ++otherEvents;
    }
    return 1;
  }

  // What an editor or a controller map does.
  void automate(int32_t index, float value) { setParameterAutomated(index, value); }
  float rate() const { return sampleRate; }
  int32_t block() const { return blockSize; }
};

}  // namespace vst2test
