/*
 * Joins the host, the on-screen keyboard and MIDI to one solo engine. Parameter values, whether
 * from the host, a program or a mapped controller, go through the inherited shell, which later
 * hands them to the hooks here on the audio thread; notes, wheel, pedals, bend and pressure call
 * the engine directly from the MIDI handler. The chosen voice lives twice: as parameter 17 and as
 * a bank flag with a button index, which MIDI controllers 26 and 27 change separately. Storing
 * parameter 17 rewrites the pair, and changing the pair sends parameter 17, so the two stay in
 * step.
 */
#include "MonoSynthPlugin.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "KestrinXtproc.h"
#include "MidiEvents.h"
#include "MonoSynthParameters.h"

namespace {

constexpr vst2::InstrumentInfo kInfo{.uniqueId = MonoSynthPlugin::kUniqueId,
                                     .effectName = "Quenlace KestrinVst 2.04",
                                     .productString = "Quenlace KestrinVst 2.04",
                                     .vendor = "Quenlace",
                                     .vendorVersion = 1,
                                     .outputLabel = "Vudu"};

constexpr float kOneOver127 = 1.0f / 127.0f;
// Scales voice numbers 1 to 30 into parameter 17. Since voiceFromValue multiplies by 29 and
// truncates, number c gives c - c/30, which truncates to c - 1: 15 becomes 0.5, then 14.5, then
// voice 14.
constexpr float kOneOver30 = 1.0f / 30.0f;  // 0.033333335
// An on-screen key event carries a note but no velocity, so playKey uses this fixed one.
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
           // Values outside 1 to 15 leave the button as it was, yet the current voice is still
           // sent again.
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

// constinit makes this a compile-time table, so it is ready before any dynamic initializer runs.
constinit const vst2::ControllerMap<MonoSynthPlugin> MonoSynthPlugin::kControllers{kControllerRows};

// Any nonzero value holds the notes, not just 64 and up; only 0 lets go.
void MonoSynthPlugin::sustainController(MonoSynthPlugin& p, int c) {
  p.engine->setSustain(c > 0);
}

void MonoSynthPlugin::allNotesController(MonoSynthPlugin& p, int /*c*/) {
  p.engine->allNoteOff();
}

// The + 1 turns the index 0 to 29 into the number 1 to 30 that kOneOver30 expects. Bank 1 with
// button 2 is voice 17: 18 / 30 = 0.6, and 0.6 × 29 = 17.4 truncates back to 17.
void MonoSynthPlugin::sendSelectedVoice() {
  setParameterAutomated(kVoice, static_cast<float>(selectedVoice() + 1) * kOneOver30);
}

MonoSynthPlugin::MonoSynthPlugin(audioMasterCallback audioMaster)
    : Instrument(kInfo, kMonoSynthParameters, audioMaster, kNumPrograms) {
  if (hasConstructionFailed()) return;
  // A failed allocation becomes the shell's failure flag instead of an exception leaving the
  // constructor; engine then stays null.
  try {
    engine = std::make_unique<KestrinXtproc>();
  } catch (const std::bad_alloc&) {
    setConstructionFailed();
    return;
  }
  // Comes after the engine exists, because the hooks dereference engine without a check.
  setUpInstrument();
}

MonoSynthPlugin::~MonoSynthPlugin() {
  // programs is inherited, so without this reset it would be destroyed after engine, a member of
  // this class.
  programs.reset();
  engine.reset();
}

int MonoSynthPlugin::voiceFromValue(float value) {
  const float n = value * 29.0f;
  // Written as a negated comparison because every comparison with not-a-number is false;
  // converting such a value to int would be undefined.
  if (!(n >= 0.0f)) return 0;  // negative or not a number
  if (n >= 29.0f) return 29;
  return static_cast<int>(n);
}

int MonoSynthPlugin::noteFromKeyValue(float value) {
  // Multiplying by 128, a power of two, is exact, so a note sent as note / 128 comes back
  // unchanged: 60 / 128 = 0.46875 gives 60.
  const float n = value * 128.0f;
  if (!(n >= 0.0f)) return 0;
  if (n >= 127.0f) return 127;
  return static_cast<int>(n);
}

int MonoSynthPlugin::selectedVoice() const {
  return bankFlag.load(std::memory_order_relaxed) * 15 +
         buttonIndex.load(std::memory_order_relaxed);
}

void MonoSynthPlugin::parameterStored(int32_t index, float value) {
  if (index != kVoice) return;
  const int n = voiceFromValue(value);
  // Voices 0 to 14 are bank 0 and 15 to 29 bank 1; voice 17 becomes bank 1, button 2.
  const int bank = n > 14 ? 1 : 0;
  bankFlag.store(static_cast<std::uint8_t>(bank), std::memory_order_relaxed);
  buttonIndex.store(static_cast<std::uint8_t>(n - 15 * bank), std::memory_order_relaxed);
}

void MonoSynthPlugin::setPseudoParameter(int32_t index, float value) {
  // Zero, negative and not-a-number values post nothing. Indices 1000 to 1036 also fall through
  // here without effect.
  if ((index == kKeyDown || index == kKeyUp) && value > 0.0f)
    postKey(0, static_cast<std::uint8_t>(noteFromKeyValue(value)), index == kKeyDown);
}

void MonoSynthPlugin::applyParameter(int32_t index, float v) {
  kMonoSynthParameters.apply(index, *engine, v);
}

void MonoSynthPlugin::applySampleRate(float rate) {
  engine->setSAMPLERATEparams(rate);
}

void MonoSynthPlugin::playKey(const vst2::KeyEvent& key) {
  if (key.on)
    engine->noteOn(key.note, kKeyVelocity, 0);
  else
    engine->noteOff(key.note);
}

void MonoSynthPlugin::releaseAllNotes() {
  engine->allNoteOff();
}

void MonoSynthPlugin::renderBlock(float** inputs, float** outputs, int32_t frames, bool replacing) {
  // The engine renders nothing without frames or either output.
  engine->doProcess(inputs, outputs, frames, replacing ? 1 : 0);
}

void MonoSynthPlugin::setProgram(int32_t program) {
  // When select returns false, nothing is sent again.
  if (!programs.select(program, [this](int32_t i, float v) { setParameterAutomated(i, v); }))
    return;
  // Selects the voice that index 17 has just set once more.
  repostParameter(kVoice);
}

void MonoSynthPlugin::ownDisplay(int32_t index, char* text) {
  // The name comes from the stored bank and button, so it follows the latest selection even before
  // the engine has taken it.
  if (index == kVoice)
    vst2::copyText(text, KestrinXtproc::voiceName(selectedVoice()), kVstParamStrCapacity);
}

void MonoSynthPlugin::playMidi(const vst2::MidiMessages& messages) {
  for (const vst2::MidiMessage& message : messages) handleMidi(message);
}

void MonoSynthPlugin::handleMidi(const vst2::MidiMessage& message) {
  const int d1 = message.data1;
  const int d2 = message.data2;
  switch (message.kind()) {
    case vst2::kMidiNoteOn:
      // A note-on with velocity 0 is a note-off by MIDI convention and falls through to that case,
      // keeping its offset.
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
  // Notes outside 48 to 84 still sound but have no key to move. Note 60 maps to index 1000 + 12 =
  // 1012.
  if (note >= kKeyDisplayLowNote && note <= kKeyDisplayHighNote)
    setParameterAutomated(kKeyDisplayFirst + (note - kKeyDisplayLowNote), down ? 1.0f : 0.0f);
}
