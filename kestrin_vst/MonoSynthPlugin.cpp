#include "MonoSynthPlugin.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "EventQueue.h"
#include "KestrinXtproc.h"
#include "MidiEvents.h"
#include "ParameterSlots.h"

namespace {

// Parameter texts reach the host with at most 8 characters.
constexpr std::size_t kParamTextSize = kVstParamStrCapacity;

constexpr const char* kParamNames[MonoSynthPlugin::kNumParams] = {
    "Level",    "Express",  "Effect",   "Brillian", "Portamen", "Vibr/Rpt",
    "BendEff",  "WowEff",   "GrowlEff", "BrillEff", "VolEff",   "VibrEff",
    "RepeatSw", "PortamSw", "Legato",   "NotePrio", nullptr,    "Voice",
};

constexpr float kOneOver127 = 1.0f / 127.0f;
constexpr float kOneOver30 = 1.0f / 30.0f;  // 0.033333335
constexpr int kKeyVelocity = 100;

bool switchOn(float v) {
  return v >= 0.5f;
}

// Position of a three-way parameter: 0 below 0.33, 1 below 0.66, else 2.
int threeWay(float v) {
  const double d = v;
  if (d < 0.33) return 0;
  if (d < 0.66) return 1;
  return 2;
}

// The program whose values setProgram is applying on this thread.
struct ApplyingProgram {
  const MonoSynthPlugin* owner = nullptr;
  int32_t program = 0;
};
thread_local ApplyingProgram applyingProgram;

}  // namespace

// The hand-over from the user-interface and automation threads to the audio
// thread: one change slot per parameter plus one for the sample rate, and a
// queue for the on-screen keys' notes.
class MonoSynthPlugin::Handover {
 public:
  static constexpr int32_t kSampleRateSlot = kNumParams;
  static constexpr std::size_t kKeyQueueSize = 256;

  struct KeyEvent {
    bool on;
    std::uint8_t note;
  };

  rt::ParameterSlots slots{kNumParams + 1};
  rt::EventQueue<KeyEvent> keys{kKeyQueueSize};
};

MonoSynthPlugin::MonoSynthPlugin(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
  for (auto& v : liveValues) v.store(0.0f, std::memory_order_relaxed);
  try {
    handover = std::make_unique<Handover>();
    engine = std::make_unique<KestrinXtproc>();
    programs = std::make_unique<MonoSynthProgram[]>(kNumPrograms);
  } catch (const std::bad_alloc&) {
    setConstructionFailed();
    return;
  }
  setProgram(0);
  setNumInputs(0);
  setNumOutputs(2);
  hasVu(true);
  canProcessReplacing(true);
  isSynth(true);
  setUniqueID(kUniqueId);
}

MonoSynthPlugin::~MonoSynthPlugin() {
  programs.reset();
  engine.reset();
}

int MonoSynthPlugin::voiceFromValue(float value) {
  const float n = value * 29.0f;
  if (!(n >= 0.0f)) return 0;  // negative or not a number
  if (n >= 29.0f) return 29;
  return static_cast<int>(n);
}

int MonoSynthPlugin::noteFromKeyValue(float value) {
  const float n = value * 128.0f;
  if (!(n >= 0.0f)) return 0;
  if (n >= 127.0f) return 127;
  return static_cast<int>(n);
}

int MonoSynthPlugin::selectedVoice() const {
  return bankFlag.load(std::memory_order_relaxed) * 15 +
         buttonIndex.load(std::memory_order_relaxed);
}

void MonoSynthPlugin::setParameter(int32_t index, float value) {
  if (!programs) return;
  if (index >= 0 && index < kNumParams) {
    // While this thread applies a program, the values come from that
    // program and go back into it; a program change on another thread at
    // the same time cannot make them land in a different program.
    const int32_t p = applyingProgram.owner == this
                          ? applyingProgram.program
                          : currentProgram.load(std::memory_order_relaxed);
    programs[p].setValue(index, value);
    liveValues[index].store(value, std::memory_order_relaxed);
    if (index == kVoice) {
      const int n = voiceFromValue(value);
      const int bank = n > 14 ? 1 : 0;
      bankFlag.store(static_cast<std::uint8_t>(bank), std::memory_order_relaxed);
      buttonIndex.store(static_cast<std::uint8_t>(n - 15 * bank), std::memory_order_relaxed);
    }
    handover->slots.set(index, value);
    return;
  }
  if ((index == kKeyDown || index == kKeyUp) && value > 0.0f) {
    const auto note = static_cast<std::uint8_t>(noteFromKeyValue(value));
    handover->keys.push(Handover::KeyEvent{index == kKeyDown, note});
  }
  // 1000 to 1036 belong to the editor's key display; everything else is
  // not a parameter of this instrument.
}

float MonoSynthPlugin::getParameter(int32_t index) {
  if (index < 0 || index >= kNumParams) return 0.0f;
  return liveValues[index].load(std::memory_order_relaxed);
}

void MonoSynthPlugin::applyEngineParameter(int32_t index, float v) {
  KestrinXtproc& e = *engine;
  // The engine's continuous controls ignore values that are not finite;
  // the switches and selectors below give every value a position.
  switch (index) {
    case kLevel:
      e.setLevel(v);
      break;
    case kExpression:
      e.setExpression(v);
      break;
    case kEffect:
      e.setEffectAmount(v);
      break;
    case kBrilliance:
      e.setBrilliance(v);
      break;
    case kPortamento:
      e.setPortamentoRatio(v);
      break;
    case kVibratoRepeat: {
      const float period = 0.12f + 0.6f * (1.0f - 6.0f * v / (5.0f * v + 1.0f));
      if (period > 0.0f) e.setVibratoRepeatSpeed(period);
      break;
    }
    case kBendEffect:
      e.setPitchBendEffectSw(switchOn(v) ? 1 : 0);
      break;
    case kWowEffect:
      e.setWowEffectSw(switchOn(v) ? 1 : 0);
      break;
    case kGrowlEffect:
      e.setGrowlEffectSw(switchOn(v) ? 1 : 0);
      break;
    case kBrillianceEffect:
      e.setBrillianceEffectSw(switchOn(v) ? 1 : 0);
      break;
    case kVolumeEffect:
      e.setVolumeEffectSw(switchOn(v) ? 1 : 0);
      break;
    case kVibratoEffect:
      e.setVibratoEffectSw(switchOn(v) ? 1 : 0);
      break;
    case kRepeatSw:
      e.setRepeatSw(switchOn(v) ? 1 : 0);
      break;
    case kPortamentoSw:
      e.setPortamentoSw(switchOn(v) ? 1 : 0);
      break;
    case kLegato:
      e.setLegato(switchOn(v) ? 1 : 0);
      break;
    case kNotePriority:
      e.setNotePriority(threeWay(v));
      break;
    case kOctave: {
      static constexpr float kFactors[3] = {1.0f, 2.0f, 4.0f};
      e.setOctaveTranspose(kFactors[threeWay(v)]);
      break;
    }
    case kVoice:
      e.setVoice(voiceFromValue(v));
      break;
    case Handover::kSampleRateSlot:
      e.setSAMPLERATEparams(v);
      break;
    default:
      break;
  }
}

void MonoSynthPlugin::applyPendingChanges() {
  handover->slots.drain([this](int32_t index, float value) { applyEngineParameter(index, value); });
  handover->keys.drain([this](const Handover::KeyEvent& key) {
    if (key.on)
      engine->noteOn(key.note, kKeyVelocity, 0);
    else
      engine->noteOff(key.note);
  });
  if (handover->keys.takeOverflow()) {
    // A key event was lost: release everything rather than risk a note
    // whose key-up never arrives.
    engine->allNoteOff();
  }
}

void MonoSynthPlugin::render(float** inputs, float** outputs, int32_t sampleFrames, int replacing) {
  applyPendingChanges();
  // The engine renders nothing without frames or either output.
  engine->doProcess(inputs, outputs, sampleFrames, replacing);
}

void MonoSynthPlugin::process(float** inputs, float** outputs, int32_t sampleFrames) {
  render(inputs, outputs, sampleFrames, 0);
}

void MonoSynthPlugin::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
  render(inputs, outputs, sampleFrames, 1);
}

int32_t MonoSynthPlugin::getProgram() {
  return currentProgram.load(std::memory_order_relaxed);
}

void MonoSynthPlugin::setProgram(int32_t program) {
  if (!programs || program < 0 || program >= kNumPrograms) return;
  currentProgram.store(program, std::memory_order_relaxed);
  const MonoSynthProgram& p = programs[program];
  const ApplyingProgram outer = applyingProgram;
  applyingProgram = {this, program};
  for (int32_t i = 0; i < kNumParams; ++i) setParameterAutomated(i, p.value(i));
  applyingProgram = outer;
  // Selects the voice that index 17 has just set once more.
  handover->slots.set(kVoice, liveValues[kVoice].load(std::memory_order_relaxed));
}

void MonoSynthPlugin::setProgramName(char* name) {
  if (!programs || name == nullptr) return;
  programs[getProgram()].setName(name);
}

void MonoSynthPlugin::getProgramName(char* name) {
  if (name == nullptr) return;
  if (!programs) {
    *name = 0;
    return;
  }
  const int32_t p = getProgram();
  const char* stored = programs[p].getName();
  if (std::strcmp(stored, "Init") == 0) {
    char numbered[MonoSynthProgram::kNameSize + 16];
    std::snprintf(numbered, sizeof numbered, "%s %d", stored, static_cast<int>(p + 1));
    vst2::copyText(name, numbered, kVstProgNameCapacity);
  } else {
    vst2::copyText(name, stored, kVstProgNameCapacity);
  }
}

bool MonoSynthPlugin::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text) {
  if (!programs || text == nullptr || index < 0 || index >= kNumPrograms) return false;
  vst2::copyText(text, programs[index].getName(), kVstProgNameCapacity);
  return true;
}

void MonoSynthPlugin::getParameterLabel(int32_t index, char* label) {
  if (label == nullptr) return;
  const char* text = index == kNotePriority ? "Note" : index == kOctave ? "Octave" : ".";
  vst2::copyText(label, text, kParamTextSize);
}

void MonoSynthPlugin::getParameterName(int32_t index, char* text) {
  if (text == nullptr) return;
  if (index >= 0 && index < kNumParams && kParamNames[index] != nullptr)
    vst2::copyText(text, kParamNames[index], kParamTextSize);
  else
    std::snprintf(text, kParamTextSize, "Param%d", static_cast<int>(index));
}

void MonoSynthPlugin::getParameterDisplay(int32_t index, char* text) {
  if (text == nullptr) return;
  std::memset(text, 0, kParamTextSize);
  if (index < 0 || index >= kNumParams) return;
  const float v = liveValues[index].load(std::memory_order_relaxed);
  if (index <= kVibratoRepeat) {
    float2string(v, text, static_cast<int32_t>(kParamTextSize));
  } else if (index <= kLegato) {
    vst2::copyText(text, switchOn(v) ? "On" : "Off", kParamTextSize);
  } else if (index == kNotePriority) {
    static constexpr const char* kNames[3] = {"Low", "High", "Last"};
    vst2::copyText(text, kNames[threeWay(v)], kParamTextSize);
  } else if (index == kOctave) {
    static constexpr const char* kNames[3] = {"-1", "Normal", "+1"};
    vst2::copyText(text, kNames[threeWay(v)], kParamTextSize);
  } else {
    vst2::copyText(text, KestrinXtproc::voiceName(selectedVoice()), kParamTextSize);
  }
}

void MonoSynthPlugin::setSampleRate(float rate) {
  if (handover) handover->slots.set(Handover::kSampleRateSlot, rate);
  AudioEffectX::setSampleRate(rate);
}

void MonoSynthPlugin::resume() {
  wantEvents(1);
}

int32_t MonoSynthPlugin::processEvents(VstEvents* events) {
  if (events == nullptr) return 0;
  if (!engine) return 1;
  applyPendingChanges();
  for (const vst2::MidiMessage& message : vst2::MidiMessages(events)) handleMidi(message);
  return 1;
}

void MonoSynthPlugin::handleMidi(const vst2::MidiMessage& message) {
  const int d1 = message.data1;
  const int d2 = message.data2;
  switch (message.kind()) {
    case vst2::kMidiNoteOn:
      if (d2 != 0) {
        engine->noteOn(message.data1, message.data2, message.offset);
        showKey(d1, true);
        break;
      }
      [[fallthrough]];
    case vst2::kMidiNoteOff:
      engine->noteOff(message.data1, message.offset);
      showKey(d1, false);
      break;
    case vst2::kMidiController:
      handleController(d1, d2);
      // The controller may have changed parameters: they take effect
      // before the next event.
      applyPendingChanges();
      break;
    case vst2::kMidiProgramChange:
      setProgram(d1);
      applyPendingChanges();
      break;
    case vst2::kMidiChannelPressure:
      engine->setAftertouch(static_cast<float>(d1) * kOneOver127);
      break;
    case vst2::kMidiPitchBend:
      engine->setPitchBender(vst2::pitchBend(message));
      break;
    case vst2::kMidiPolyPressure:
      break;
  }
}

void MonoSynthPlugin::showKey(int note, bool down) {
  if (note >= kKeyDisplayLowNote && note <= kKeyDisplayHighNote)
    setParameterAutomated(kKeyDisplayFirst + (note - kKeyDisplayLowNote), down ? 1.0f : 0.0f);
}

void MonoSynthPlugin::handleController(int controller, int value) {
  const float v = static_cast<float>(value) * kOneOver127;
  auto sendVoice = [this] {
    setParameterAutomated(kVoice, static_cast<float>(selectedVoice() + 1) * kOneOver30);
  };
  switch (controller) {
    case 1:
      engine->setModulationWheel(v);
      break;
    case 5:
      setParameterAutomated(kPortamento, v);
      break;
    case 7:
      setParameterAutomated(kLevel, v);
      break;
    case 11:
      setParameterAutomated(kExpression, v);
      break;
    case 16:
      setParameterAutomated(kOctave, v);
      break;
    case 17:
      setParameterAutomated(kNotePriority, v);
      break;
    case 18:
      setParameterAutomated(kRepeatSw, v);
      break;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
      setParameterAutomated(controller - 14, v);
      break;
    case 26:
      bankFlag.store(value > 0 ? 1 : 0, std::memory_order_relaxed);
      sendVoice();
      break;
    case 27:
      if (value >= 1 && value <= 15)
        buttonIndex.store(static_cast<std::uint8_t>(value - 1), std::memory_order_relaxed);
      sendVoice();
      break;
    case 64:
    case 66:
      engine->setSustain(value > 0);
      break;
    case 65:
      setParameterAutomated(kPortamentoSw, v);
      break;
    case 68:
      setParameterAutomated(kLegato, v);
      break;
    case 70:
      setParameterAutomated(kEffect, v);
      break;
    case 71:
      if (value >= 1 && value <= 30)
        setParameterAutomated(kVoice, static_cast<float>(value) * kOneOver30);
      break;
    case 74:
      setParameterAutomated(kBrilliance, v);
      break;
    case 76:
      setParameterAutomated(kVibratoRepeat, v);
      break;
    case 123:
    case 126:
      engine->allNoteOff();
      break;
    default:
      break;
  }
}

bool MonoSynthPlugin::getOutputProperties(int32_t index, VstPinProperties* properties) {
  if (properties == nullptr || (index != 0 && index != 1)) return false;
  char number[kParamTextSize] = {};
  long2string(index + 1, number, static_cast<int32_t>(sizeof number));
  std::snprintf(properties->label, sizeof properties->label, "Vudu %s", number);
  properties->flags = kVstPinIsActive | kVstPinIsStereo;
  return true;
}

bool MonoSynthPlugin::getEffectName(char* name) {
  if (name == nullptr) return false;
  std::snprintf(name, kVstEffectNameCapacity, "Quenlace %s %s", "KestrinVst", "2.04");
  return true;
}

bool MonoSynthPlugin::getProductString(char* text) {
  return getEffectName(text);
}

bool MonoSynthPlugin::getVendorString(char* text) {
  if (text == nullptr) return false;
  vst2::copyText(text, "Quenlace", kVstVendorStrCapacity);
  return true;
}

int32_t MonoSynthPlugin::getVendorVersion() {
  return 1;
}

int32_t MonoSynthPlugin::canDo(char* text) {
  if (text == nullptr) return 0;
  if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0)
    return 1;
  return 0;
}

int32_t MonoSynthPlugin::hasMidiProgramsChanged(int32_t /*channel*/) {
  return 0;
}
