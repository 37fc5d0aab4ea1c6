// A minimal instrument module for the host tests, written straight on the
// binary interface. It makes every host-side behaviour visible in its output:
//
// - each note-on writes an impulse at its deltaFrames: velocity/127 on the
//   left output, note/127 on the right (processReplacing clears the block
//   first, process adds to what the buffers hold);
// - each controller message is echoed to the host as an automation notice
//   (index = controller number, value = value/127), as an instrument's
//   controller map does;
// - construction sends one notice (index 99, 0.25) before the host has the
//   record; resume asks for MIDI;
// - parameter 2's label is deliberately written past the 9-byte buffer, so
//   the host's overrun check has something to find;
// - an audioMasterVersion answer of 0 makes the entry point return null;
// - parameter 1 ("Mode") at 0.5 or above makes every process call sleep a
//   millisecond, so that a render lasts long enough in wall time for the
//   tests that interrupt it or watch its progress.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "VstInterface.h"

namespace {

constexpr int kMaxEvents = 4096;
constexpr int kNumParams = 3;

struct ImpulsePlugin {
  AEffect effect{};
  audioMasterCallback host = nullptr;
  float params[kNumParams] = {0.5f, 0.0f, 1.0f};
  int32_t program = 0;
  char programNames[4][kVstMaxProgNameLen] = {"First", "Second", "Third", "Fourth"};
  struct Hit {
    int32_t frame;
    float left;
    float right;
  } hits[kMaxEvents];
  int numHits = 0;
};

ImpulsePlugin* self(AEffect* e) {
  return static_cast<ImpulsePlugin*>(e->object);
}

void copyText(void* ptr, const char* text, std::size_t capacity) {
  auto* out = static_cast<char*>(ptr);
  std::strncpy(out, text, capacity - 1);
  out[capacity - 1] = '\0';
}

void render(AEffect* e, float** outputs, int32_t frames, bool replacing) {
  ImpulsePlugin* p = self(e);
  if (replacing)
    for (int c = 0; c < 2; ++c)
      std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
  for (int i = 0; i < p->numHits; ++i) {
    const auto& h = p->hits[i];
    if (h.frame < 0 || h.frame >= frames) continue;
    outputs[0][h.frame] += h.left;
    outputs[1][h.frame] += h.right;
  }
  p->numHits = 0;
  if (p->params[1] >= 0.5f) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void processAdd(AEffect* e, float**, float** outputs, int32_t frames) {
  render(e, outputs, frames, false);
}
void processReplace(AEffect* e, float**, float** outputs, int32_t frames) {
  render(e, outputs, frames, true);
}

void setParameter(AEffect* e, int32_t index, float value) {
  if (index >= 0 && index < kNumParams) self(e)->params[index] = value;
}
float getParameter(AEffect* e, int32_t index) {
  return index >= 0 && index < kNumParams ? self(e)->params[index] : 0.0f;
}

intptr_t dispatcher(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                    float /*opt*/) {
  ImpulsePlugin* p = self(e);
  static const char* const kNames[kNumParams] = {"Gain", "Mode", "Spread"};
  switch (opcode) {
    case effClose:
      delete p;
      return 1;
    case effSetProgram:
      if (value >= 0 && value < 4) p->program = static_cast<int32_t>(value);
      return 0;
    case effGetProgram:
      return p->program;
    case effSetProgramName:
      copyText(p->programNames[p->program], static_cast<const char*>(ptr), kVstMaxProgNameLen);
      return 0;
    case effGetProgramName:
      copyText(ptr, p->programNames[p->program], kVstMaxProgNameLen);
      return 0;
    case effGetProgramNameIndexed:
      if (index < 0 || index >= 4) return 0;
      copyText(ptr, p->programNames[index], kVstMaxProgNameLen);
      return 1;
    case effGetParamName:
      copyText(ptr, index >= 0 && index < kNumParams ? kNames[index] : "", kVstParamStrCapacity);
      return 0;
    case effGetParamLabel:
      if (index == 2)
        std::memcpy(ptr, "far too long", 13);  // the deliberate overrun
      else
        copyText(ptr, "dB", kVstParamStrCapacity);
      return 0;
    case effGetParamDisplay:
      copyText(ptr, index == 1 ? "On" : "0.5", kVstParamStrCapacity);
      return 0;
    case effMainsChanged:
      if (value != 0) p->host(e, audioMasterWantMidi, 0, 1, nullptr, 0.0f);
      return 0;
    case effProcessEvents: {
      const auto* list = static_cast<const VstEvents*>(ptr);
      if (list == nullptr) return 0;
      VstEvent* const* events = list->events;
      for (int32_t i = 0; i < list->numEvents; ++i) {
        const VstEvent* ev = events[i];
        if (ev->type != kVstMidiType) continue;
        const auto* m = reinterpret_cast<const VstMidiEvent*>(ev);
        const int status = static_cast<unsigned char>(m->midiData[0]) & 0xF0;
        const int d1 = m->midiData[1] & 0x7F;
        const int d2 = m->midiData[2] & 0x7F;
        if (status == 0x90 && d2 > 0 && p->numHits < kMaxEvents)
          p->hits[p->numHits++] = {m->deltaFrames, d2 / 127.0f, d1 / 127.0f};
        if (status == 0xB0) p->host(e, audioMasterAutomate, d1, 0, nullptr, d2 / 127.0f);
      }
      return 1;
    }
    case effGetEffectName:
      copyText(ptr, "Impulse", kVstEffectNameCapacity);
      return 1;
    case effGetVendorString:
      copyText(ptr, "Test Vendor", kVstVendorStrCapacity);
      return 1;
    case effGetProductString:
      copyText(ptr, "Impulse Product", kVstProductStrCapacity);
      return 1;
    case effGetVendorVersion:
      return 7;
    case effGetVstVersion:
      return kVstVersion;
    case effCanDo:
      return std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ? 1 : 0;
    case effGetOutputProperties: {
      if (index < 0 || index > 1) return 0;
      auto* pin = static_cast<VstPinProperties*>(ptr);
      copyText(pin->label, index == 0 ? "Left" : "Right", kVstMaxLabelLen);
      pin->flags = kVstPinIsActive | kVstPinIsStereo;
      return 1;
    }
    default:
      return 0;
  }
}

AEffect* create(audioMasterCallback host) {
  if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    return nullptr;
  auto* p = new (std::nothrow) ImpulsePlugin;
  if (p == nullptr) return nullptr;
  p->host = host;
  AEffect& e = p->effect;
  e.magic = kEffectMagic;
  e.dispatcher = dispatcher;
  e.process = processAdd;
  e.setParameter = setParameter;
  e.getParameter = getParameter;
  e.numPrograms = 4;
  e.numParams = kNumParams;
  e.numInputs = 0;
  e.numOutputs = 2;
  e.flags = effFlagsIsSynth | effFlagsCanReplacing;
  e.ioRatio = 1.0f;
  e.object = p;
  e.uniqueID = vstFourCC('Q', 'h', 'T', 'p');
  e.version = 3;
  e.processReplacing = processReplace;
  host(&e, audioMasterAutomate, 99, 0, nullptr, 0.25f);
  return &e;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
  return create(host);
}

// The older entry name; it answers like VSTPluginMain but marks its records
// with version 4, so a test sees which entry the host called.
extern "C" __attribute__((visibility("default"))) AEffect* impulse_main_entry(
    audioMasterCallback host) __asm__("main");
extern "C" __attribute__((visibility("default"))) AEffect* impulse_main_entry(
    audioMasterCallback host) {
  AEffect* e = create(host);
  if (e != nullptr) e->version = 4;
  return e;
}
