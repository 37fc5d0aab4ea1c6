/*
 * Assembles the instrument and routes host input to its sound. Construction creates the output
 * section, registers the part and the voices with the framework and then sets up the programs,
 * giving up early on failure. Parameter values reach the sound through kParameters; controllers go
 * through kControllerRows, where a row either names a parameter or handles the value itself. At
 * the end of the chain, processOutput has the output section turn the mix into the host's buffers.
 */
#include "PianoPlugin.h"

#include <memory>
#include <new>

using namespace piano;

namespace {

constexpr vst2::InstrumentInfo kInfo{.uniqueId = PianoPlugin::kUniqueId,
                                     .effectName = "Pellory 1.00",
                                     .productString = "Quenlace Pellory 1.00",
                                     .vendor = "Quenlace",
                                     .vendorVersion = PianoPlugin::kVendorVersion,
                                     .outputLabel = "Vudu"};

}  // namespace

PianoPlugin::PianoPlugin(audioMasterCallback audioMaster)
    : SynthInstrument(kInfo, kParameters, audioMaster, kNumPrograms) {
  if (hasConstructionFailed()) return;
  try {
    // applyParameter and applySampleRate dereference effects unchecked, so it has to exist before
    // either runs.
    effects = std::make_unique<PianoEffects>();
  } catch (const std::bad_alloc&) {
    setConstructionFailed();
    return;
  }
  addParts(1, &part, static_cast<int>(sizeof(PianoPart)));
  // The size is that of the concrete class: stepping from voices[0] by a base class's size would
  // land inside an object.
  addVoices(kNumVoices, &voices[0], static_cast<int>(sizeof(PianoVoice)));
  if (hasConstructionFailed()) return;
  // Although virtual, a call during construction runs PianoPlugin's own version, not a subclass's
  // override.
  fillFactoryPresets();
  setUpInstrument();
}

PianoPlugin::~PianoPlugin() {
  // The destructor body runs before the members are destroyed, so both go while the voices and the
  // part still exist.
  effects.reset();
  programs.reset();
}

void PianoPlugin::fillFactoryPresets() {
  programs[0].setName("Init");
}

// ---------------------------------------------------------------------------
// Parameters and keys

void PianoPlugin::setPseudoParameter(int32_t index, float value) {
  // Index 512 becomes note 512 - 500 + 29 = 41. Any nonzero value passes true, and indices outside
  // the range are ignored.
  if (index >= kFirstKey && index <= kLastKey)
    postKey(0, static_cast<uint8_t>(index - kFirstKey + kFirstKeyNote), value != 0.0f);
}

void PianoPlugin::applyParameter(int32_t index, float v) {
  // Sound holds only references, so building one per call copies nothing.
  Sound sound{*part.getToneGenerator(), *effects, part};
  kParameters.apply(index, sound, v);
}

void PianoPlugin::applySampleRate(float rate) {
  effects->setSampleRate(rate);
  SynthInstrument::applySampleRate(rate);
}

// ---------------------------------------------------------------------------
// MIDI and render

// Controller 11 is the expression (no parameter: nothing is stored and the
// host is not told); 64 and 66 both work the sustain pedal.
constexpr vst2::Controller<PianoPlugin> PianoPlugin::kControllerRows[] = {
    {.number = 7, .parameter = kVolume},
    {.number = 11,
     .conversion = vst2::Conversion::kOwn,
     .handle =
         [](PianoPlugin& p, int c) {
           // A kOwn row's handler receives the raw controller value, so it converts it here; the
           // sustain rows pass it on raw because setSustain compares it with 64.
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

void PianoPlugin::playMidi(const vst2::MidiMessages& messages) {
  for (const vst2::MidiMessage& m : messages) processMidiMessage(m);
  // This pass starts after processMidiMessage has seen the whole list, so a program change listed
  // before a note still takes effect after that note was handled.
  for (const vst2::MidiMessage& m : messages) {
    if (m.kind() == vst2::kMidiController)
      kControllers.apply(*this, m.data1, m.data2);
    else if (m.kind() == vst2::kMidiProgramChange)
      setProgram(m.data1);
  }
}

void PianoPlugin::updateSpeedFactor(int /*frames*/, float* speedFactor) {
  if (speedFactor != nullptr) *speedFactor = 1.0f;
}

void PianoPlugin::processOutput(float* mixLeft, float* mixRight, float* outLeft, float* outRight,
                                int frames, bool replacing) {
  // effects is null when its allocation failed; this hook then writes nothing to the output
  // buffers.
  if (effects) effects->process(mixLeft, mixRight, outLeft, outRight, frames, replacing);
}
