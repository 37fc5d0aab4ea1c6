#include "OrganPlugin.h"

#include <algorithm>

#include "MidiEvents.h"
#include "OrganFactoryPresets.h"
#include "OrganParameters.h"

namespace {

constexpr vst2::InstrumentInfo kInfo{.uniqueId = OrganPlugin::kUniqueId,
                                     .effectName = "Dravik 1.04",
                                     .productString = "Quenlace Dravik 1.04",
                                     .vendor = "Quenlace",
                                     .vendorVersion = 107,
                                     .outputLabel = "Vudu"};

constexpr float kOneOver127 = 1.0f / 127.0f;

bool isKeyLimit(int32_t index) {
  return index >= OrganPlugin::kUpperLowLimit && index <= OrganPlugin::kPedalHighLimit;
}

// The MIDI channel a channel parameter's value names, 0 to 15.
uint8_t channelOf(float v) {
  return static_cast<uint8_t>(static_cast<int>(static_cast<double>(v) * 15.0f + 0.1f));
}

}  // namespace

OrganPlugin::OrganPlugin(audioMasterCallback audioMaster)
    : SynthInstrument(kInfo, kOrganParameters, audioMaster, kNumPrograms) {
  addParts(3, manuals, sizeof(OrganManual));
  addVoices(kNumVoices, voices, sizeof(OrganVoice));
  if (hasConstructionFailed()) return;
  fillFactoryPresets();
  setUpInstrument();
}

OrganPlugin::~OrganPlugin() = default;

void OrganPlugin::fillFactoryPresets() {
  for (int i = 0; i < kOrganFactoryPresetCount && i < kNumPrograms; ++i) {
    const OrganFactoryPreset& preset = kOrganFactoryPresets[i];
    OrganProgram& program = programs[i];
    program.setName(preset.name);
    for (int j = 0; j < 9; ++j) {
      program.setValue(kUpperDrawbar1 + j, organDrawbarValue(preset.drawbars[j]));
    }
    for (int j = 0; j < 14; ++j) {
      program.setValue(kOrganPresetSwitches[j], preset.switches[j] == '1' ? 1.0f : 0.0f);
    }
  }
}

// ---------------------------------------------------------------------------
// Parameters

void OrganPlugin::parameterStored(int32_t index, float /*value*/) {
  if (isKeyLimit(index)) learnTarget.store(0, std::memory_order_relaxed);
}

void OrganPlugin::setPseudoParameter(int32_t index, float value) {
  if (index == kLearnKeyLimit) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    const int32_t target = static_cast<int32_t>(static_cast<double>(v) * 70.0f + 0.1f);
    // Only a key-limit parameter can be learned.
    learnTarget.store(isKeyLimit(target) ? target : 0, std::memory_order_relaxed);
    return;
  }
  for (const KeyRange& range : kKeyRanges) {
    if (index < range.first || index > range.last) continue;
    const auto note = static_cast<uint8_t>(range.lowestNote + (index - range.first));
    int32_t target = learnTarget.load(std::memory_order_relaxed);
    if (target != 0 && learnTarget.compare_exchange_strong(target, 0)) {
      // The key sets the limit that is being learned and plays nothing.
      setParameterAutomated(target, static_cast<float>(note) * kOneOver127);
      return;
    }
    postKey(channelOf(liveValue(kUpperMidiChannel + range.manual)), note, value != 0.0f);
    return;
  }
  // Any other index is not a parameter of this instrument.
}

void OrganPlugin::applyParameter(int32_t index, float value) {
  kOrganParameters.apply(index, *this, value);
}

void OrganPlugin::applySampleRate(float rate) {
  effects.setSampleRate(rate);
  motor.setSampleRate(rate);
  SynthInstrument::applySampleRate(rate);
}

// ---------------------------------------------------------------------------
// MIDI and render

void OrganPlugin::playMidi(const vst2::MidiMessages& messages) {
  for (const vst2::MidiMessage& m : messages) {
    int32_t target = learnTarget.load(std::memory_order_relaxed);
    if (target != 0 && m.kind() == vst2::kMidiNoteOn &&
        learnTarget.compare_exchange_strong(target, 0)) {
      // A note-on of any velocity sets the limit being learned; the rest of
      // the list plays as usual, the notes after it within the new range.
      setParameterAutomated(target, static_cast<float>(m.data1) * kOneOver127);
      applyPendingChanges();
      continue;
    }
    processMidiMessage(m);
  }
  // The controller map listens on the upper manual's channel only.
  for (const vst2::MidiMessage& m : messages) {
    if (m.kind() == vst2::kMidiController && m.channel() == controlChannel) {
      kOrganControllers.apply(*this, m.data1, m.data2);
    }
  }
  applyPendingChanges();
}

void OrganPlugin::updateSpeedFactor(int frames, float* speedFactor) {
  motor.process(frames, speedFactor);
}
void OrganPlugin::processOutput(float* mixLeft, float* mixRight, float* outLeft, float* outRight,
                                int frames, bool replacing) {
  if (replacing) {
    effects.process(mixLeft, mixRight, outLeft, outRight, frames, true);
    return;
  }
  // Accumulating: the section writes into the mix, which is added to what
  // the host's buffers hold.
  effects.process(mixLeft, mixRight, mixLeft, mixRight, frames, false);
  if (mixLeft == nullptr || mixRight == nullptr || outLeft == nullptr || outRight == nullptr)
    return;
  for (int i = 0; i < frames; ++i) {
    outLeft[i] += mixLeft[i];
    outRight[i] += mixRight[i];
  }
}
