#include "PianoPlugin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "PluginHandover.h"

using namespace piano;

namespace {

constexpr vst2::InstrumentInfo kInfo{.uniqueId = PianoPlugin::kUniqueId,
                                     .effectName = "Pellory 1.00",
                                     .productString = "Quenlace Pellory 1.00",
                                     .vendor = "Quenlace",
                                     .vendorVersion = PianoPlugin::kVendorVersion,
                                     .outputLabel = "Vudu"};

}  // namespace

namespace {
// An on-screen key pressed or let go.
struct KeyEvent {
  bool on;
  uint8_t note;
};
}  // namespace

// The hand-over from the user-interface and automation threads to the audio
// thread.
class PianoPlugin::Handover : public rt::PluginHandover<kNumParams, KeyEvent> {};

PianoPlugin::PianoPlugin(audioMasterCallback audioMaster)
    : Instrument(kInfo, audioMaster, kNumPrograms, kNumParams) {
  handover = std::make_unique<Handover>();
  effects = std::make_unique<PianoEffects>();
  addParts(1, &part, static_cast<int>(sizeof(PianoPart)));
  addVoices(kNumVoices, &voices[0], static_cast<int>(sizeof(PianoVoice)));
  programs.create();
  fillFactoryPresets();
  setProgram(0);
  // No block has been rendered yet: program 0 reaches the sound objects now.
  applyPendingChanges();
  setUpInstrument();
}

PianoPlugin::~PianoPlugin() {
  effects.reset();
  programs.reset();
}

void PianoPlugin::fillFactoryPresets() {
  programs[0].setName("Init");
}

// ---------------------------------------------------------------------------
// Parameters

void PianoPlugin::setParameter(int32_t index, float value) {
  if (!programs.exists() || !handover) return;
  if (index >= 0 && index < kNumParams) {
    // While this thread applies a program, the values come from that
    // program and go back into it; a program change on another thread at
    // the same time cannot make them land in a different program.
    programs[programs.target()].setValue(index, value);
    liveValues[index].store(value, std::memory_order_relaxed);
    handover->slots.set(index, value);
    return;
  }
  if (index >= kFirstKey && index <= kLastKey) {
    const auto note = static_cast<uint8_t>(index - kFirstKey + kFirstKeyNote);
    handover->keys.push(Handover::KeyEvent{value != 0.0f, note});
  }
}

void PianoPlugin::applyParameter(int32_t index, float v) {
  Sound sound{*part.getToneGenerator(), *effects, part};
  kParameters.apply(index, sound, v);
}

void PianoPlugin::applySampleRate(float rate) {
  // The output section first, then the note table, the voices and the part.
  effects->setSampleRate(rate);
  SynthBase::setSampleRate(rate);
}

void PianoPlugin::applyPendingChanges() {
  handover->slots.drain([this](int32_t index, float value) {
    if (index == Handover::kSampleRateSlot)
      applySampleRate(value);
    else
      applyParameter(index, value);
  });
  handover->keys.drain([this](const Handover::KeyEvent& key) {
    if (key.on)
      SynthBase::noteOn(0, key.note, kKeyVelocity, 0);
    else
      SynthBase::noteOff(0, key.note, kKeyVelocity, 0);
  });
  if (handover->keys.takeOverflow()) {
    // A key event was lost: stop the keys' channel rather than risk a note
    // whose key-up never arrives.
    allNotesOff(0);
  }
}

// ---------------------------------------------------------------------------
// Parameter texts

void PianoPlugin::getParameterLabel(int32_t index, char* label) {
  kParameters.label(index, label);
}

void PianoPlugin::getParameterName(int32_t index, char* text) {
  kParameters.name(index, text);
}

void PianoPlugin::getParameterDisplay(int32_t index, char* text) {
  kParameters.display(index, getParameter(index), text);
}

// ---------------------------------------------------------------------------
// Host calls

void PianoPlugin::setSampleRate(float rate) {
  if (!(rate > 0.0f) || !std::isfinite(rate) || !handover) return;
  handover->slots.set(Handover::kSampleRateSlot, rate);
}

void PianoPlugin::resume() {
  SynthBase::resume();
  wantEvents(1);
}

// Controller 11 is the expression (no parameter: nothing is stored and the
// host is not told); 64 and 66 both work the sustain pedal.
constexpr vst2::Controller<PianoPlugin> PianoPlugin::kControllerRows[] = {
    {.number = 7, .parameter = kVolume},
    {.number = 11,
     .conversion = vst2::Conversion::kOwn,
     .handle =
         [](PianoPlugin& p, int c) {
           p.effects->setExpression(vst2::convertController(vst2::Conversion::kContinuous, c));
         }},
    {.number = 12, .parameter = kReverb, .conversion = vst2::Conversion::kEighths},
    {.number = 13, .parameter = kPhaser, .conversion = vst2::Conversion::kEighths},
    {.number = 14, .parameter = kChorus, .conversion = vst2::Conversion::kEighths},
    {.number = 16, .parameter = kPiano, .conversion = vst2::Conversion::kEighths},
    {.number = 17, .parameter = kPianoPP, .conversion = vst2::Conversion::kEighths},
    {.number = 18, .parameter = kHarpsi, .conversion = vst2::Conversion::kEighths},
    {.number = 19, .parameter = kHarpsiPP, .conversion = vst2::Conversion::kEighths},
    {.number = 20, .parameter = kLute, .conversion = vst2::Conversion::kEighths},
    {.number = 21, .parameter = kOrganMod, .conversion = vst2::Conversion::kEighths},
    {.number = 22, .parameter = kAccenter, .conversion = vst2::Conversion::kEighths},
    {.number = 64,
     .conversion = vst2::Conversion::kOwn,
     .handle = [](PianoPlugin& p, int c) { p.part.setSustain(c); }},
    {.number = 66,
     .conversion = vst2::Conversion::kOwn,
     .handle = [](PianoPlugin& p, int c) { p.part.setSustain(c); }},
    {.number = 70, .parameter = kBass},
};
constinit const vst2::ControllerMap<PianoPlugin> PianoPlugin::kControllers{kControllerRows};

int32_t PianoPlugin::processEvents(VstEvents* events) {
  if (events == nullptr) return 0;
  applyPendingChanges();
  // Notes, bend, sustain and all-notes-off on the part's channel.
  SynthBase::processEvents(events);
  // Then the controller map and program changes, on every channel.
  for (const vst2::MidiMessage& m : vst2::MidiMessages(events)) {
    if (m.kind() == vst2::kMidiController)
      kControllers.apply(*this, m.data1, m.data2);
    else if (m.kind() == vst2::kMidiProgramChange)
      setProgram(m.data1);
  }
  return 1;
}

void PianoPlugin::render(float** outputs, int frames, bool replacing) {
  applyPendingChanges();
  SynthBase::render(outputs, frames, replacing);
}

void PianoPlugin::updateSpeedFactor(int /*frames*/, float* speedFactor) {
  if (speedFactor != nullptr) *speedFactor = 1.0f;
}

void PianoPlugin::processOutput(float* mixLeft, float* mixRight, float* outLeft, float* outRight,
                                int frames, bool replacing) {
  if (effects) effects->process(mixLeft, mixRight, outLeft, outRight, frames, replacing);
}
