#include "MonoSynthPlugin.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "KestrinXtproc.h"
#include "MidiEvents.h"
#include "MonoSynthParameters.h"
#include "PluginHandover.h"

namespace {

constexpr vst2::InstrumentInfo kInfo{.uniqueId = MonoSynthPlugin::kUniqueId,
                                     .effectName = "Quenlace KestrinVst 2.04",
                                     .productString = "Quenlace KestrinVst 2.04",
                                     .vendor = "Quenlace",
                                     .vendorVersion = 1,
                                     .outputLabel = "Vudu"};

// Parameter texts reach the host with at most 8 characters.
constexpr std::size_t kParamTextSize = kVstParamStrCapacity;

constexpr float kOneOver127 = 1.0f / 127.0f;
constexpr float kOneOver30 = 1.0f / 30.0f;  // 0.033333335
constexpr int kKeyVelocity = 100;

using ControllerRow = vst2::Controller<MonoSynthPlugin>;
using vst2::Conversion;

}  // namespace

// The MIDI controller map (any channel). Mapped parameters reach
// setParameterAutomated with value / 127; the voice selection, the wheel,
// the pedals and all-notes-off are handled by their rows.

constinit const ControllerRow MonoSynthPlugin::kControllerRows[] = {
    {.number = 1,
     .conversion = Conversion::kOwn,
     .handle = [](MonoSynthPlugin& p,
                  int c) { p.engine->setModulationWheel(static_cast<float>(c) * kOneOver127); }},
    {.number = 5, .parameter = kPortamento},
    {.number = 7, .parameter = kLevel},
    {.number = 11, .parameter = kExpression},
    {.number = 16, .parameter = kOctave},
    {.number = 17, .parameter = kNotePriority},
    {.number = 18, .parameter = kRepeatSw},
    {.number = 20, .parameter = kBendEffect},
    {.number = 21, .parameter = kWowEffect},
    {.number = 22, .parameter = kGrowlEffect},
    {.number = 23, .parameter = kBrillianceEffect},
    {.number = 24, .parameter = kVolumeEffect},
    {.number = 25, .parameter = kVibratoEffect},
    // Bank flag (0 or from 1) and button (1 to 15; others keep the button):
    // either sends the voice they select through parameter 17.
    {.number = 26,
     .conversion = Conversion::kOwn,
     .handle =
         [](MonoSynthPlugin& p, int c) {
           p.bankFlag.store(c > 0 ? 1 : 0, std::memory_order_relaxed);
           p.sendSelectedVoice();
         }},
    {.number = 27,
     .conversion = Conversion::kOwn,
     .handle =
         [](MonoSynthPlugin& p, int c) {
           if (c >= 1 && c <= 15)
             p.buttonIndex.store(static_cast<std::uint8_t>(c - 1), std::memory_order_relaxed);
           p.sendSelectedVoice();
         }},
    {.number = 64, .conversion = Conversion::kOwn, .handle = &MonoSynthPlugin::sustainController},
    {.number = 65, .parameter = kPortamentoSw},
    {.number = 66, .conversion = Conversion::kOwn, .handle = &MonoSynthPlugin::sustainController},
    {.number = 68, .parameter = kLegato},
    {.number = 70, .parameter = kEffect},
    // Voice 1 to 30 directly; 0 and above 30 change nothing.
    {.number = 71,
     .conversion = Conversion::kOwn,
     .handle =
         [](MonoSynthPlugin& p, int c) {
           if (c >= 1 && c <= 30)
             p.setParameterAutomated(kVoice, static_cast<float>(c) * kOneOver30);
         }},
    {.number = 74, .parameter = kBrilliance},
    {.number = 76, .parameter = kVibratoRepeat},
    {.number = 123, .conversion = Conversion::kOwn, .handle = &MonoSynthPlugin::allNotesController},
    {.number = 126, .conversion = Conversion::kOwn, .handle = &MonoSynthPlugin::allNotesController},
};

constinit const vst2::ControllerMap<MonoSynthPlugin> MonoSynthPlugin::kControllers{kControllerRows};

void MonoSynthPlugin::sustainController(MonoSynthPlugin& p, int c) {
  p.engine->setSustain(c > 0);
}

void MonoSynthPlugin::allNotesController(MonoSynthPlugin& p, int /*c*/) {
  p.engine->allNoteOff();
}

void MonoSynthPlugin::sendSelectedVoice() {
  setParameterAutomated(kVoice, static_cast<float>(selectedVoice() + 1) * kOneOver30);
}

namespace {
// An on-screen key pressed or let go.
struct KeyEvent {
  bool on;
  std::uint8_t note;
};
}  // namespace

// The hand-over from the user-interface and automation threads to the audio
// thread.
class MonoSynthPlugin::Handover : public rt::PluginHandover<kNumParams, KeyEvent> {};

MonoSynthPlugin::MonoSynthPlugin(audioMasterCallback audioMaster)
    : Instrument(kInfo, audioMaster, kNumPrograms, kNumParams) {
  try {
    handover = std::make_unique<Handover>();
    engine = std::make_unique<KestrinXtproc>();
    programs.create();
  } catch (const std::bad_alloc&) {
    setConstructionFailed();
    return;
  }
  setProgram(0);
  setUpInstrument();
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
  if (!programs.exists()) return;
  if (index >= 0 && index < kNumParams) {
    // While this thread applies a program, the values come from that
    // program and go back into it; a program change on another thread at
    // the same time cannot make them land in a different program.
    programs[programs.target()].setValue(index, value);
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

void MonoSynthPlugin::applyEngineParameter(int32_t index, float v) {
  // The engine's continuous controls ignore values that are not finite;
  // the switches and selectors give every value a position.
  if (index == Handover::kSampleRateSlot)
    engine->setSAMPLERATEparams(v);
  else
    kMonoSynthParameters.apply(index, *engine, v);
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

void MonoSynthPlugin::setProgram(int32_t program) {
  if (!programs.select(program, [this](int32_t i, float v) { setParameterAutomated(i, v); }))
    return;
  // Selects the voice that index 17 has just set once more.
  handover->slots.set(kVoice, liveValues[kVoice].load(std::memory_order_relaxed));
}

void MonoSynthPlugin::getParameterLabel(int32_t index, char* label) {
  kMonoSynthParameters.label(index, label, kParamTextSize);
}

void MonoSynthPlugin::getParameterName(int32_t index, char* text) {
  kMonoSynthParameters.name(index, text, kParamTextSize);
}

void MonoSynthPlugin::getParameterDisplay(int32_t index, char* text) {
  const bool stored = index >= 0 && index < kNumParams;
  const float v = stored ? liveValues[index].load(std::memory_order_relaxed) : 0.0f;
  if (!kMonoSynthParameters.display(index, v, text, kParamTextSize) && index == kVoice)
    vst2::copyText(text, KestrinXtproc::voiceName(selectedVoice()), kParamTextSize);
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
      kControllers.apply(*this, d1, d2);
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
