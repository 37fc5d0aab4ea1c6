#include "OrganPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "MidiEvents.h"
#include "OrganFactoryPresets.h"
#include "OrganParameters.h"
#include "PluginHandover.h"

namespace {

constexpr vst2::InstrumentInfo kInfo{.uniqueId = OrganPlugin::kUniqueId,
                                     .effectName = "Dravik 1.04",
                                     .productString = "Quenlace Dravik 1.04",
                                     .vendor = "Quenlace",
                                     .vendorVersion = 107,
                                     .outputLabel = "Vudu"};

constexpr std::size_t kParamTextSize = kVstParamStrCapacity;
constexpr float kOneOver127 = 1.0f / 127.0f;
constexpr uint8_t kKeyVelocity = 100;

bool isKeyLimit(int32_t index) {
  return index >= OrganPlugin::kUpperLowLimit && index <= OrganPlugin::kPedalHighLimit;
}

// The MIDI channel a channel parameter's value names, 0 to 15.
uint8_t channelOf(float v) {
  return static_cast<uint8_t>(static_cast<int>(static_cast<double>(v) * 15.0f + 0.1f));
}

}  // namespace

namespace {
// An on-screen key pressed or let go.
struct KeyEvent {
  bool on;
  uint8_t channel;
  uint8_t note;
};
}  // namespace

// The hand-over from the user-interface and automation threads to the audio
// thread.
class OrganPlugin::Handover : public rt::PluginHandover<kNumParams, KeyEvent> {};

OrganPlugin::OrganPlugin(audioMasterCallback audioMaster)
    : Instrument(kInfo, audioMaster, kNumPrograms, kNumParams) {
  addParts(3, manuals, sizeof(OrganManual));
  addVoices(kNumVoices, voices, sizeof(OrganVoice));
  try {
    handover = std::make_unique<Handover>();
    programs.create();
  } catch (const std::bad_alloc&) {
    setConstructionFailed();
    return;
  }
  fillFactoryPresets();
  setProgram(0);
  setUpInstrument();
  controlChannel = 0;
  learnTarget.store(0, std::memory_order_relaxed);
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

void OrganPlugin::setParameter(int32_t index, float value) {
  if (!programs.exists()) return;
  // Values that are not numbers change nothing; the others count from 0 to 1.
  if (!std::isfinite(value)) return;
  if (index >= 0 && index < kNumParams) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    programs[programs.target()].setValue(index, v);
    liveValues[index].store(v, std::memory_order_relaxed);
    if (isKeyLimit(index)) learnTarget.store(0, std::memory_order_relaxed);
    handover->slots.set(index, v);
    return;
  }
  if (index == kLearnKeyLimit) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    const int32_t target = static_cast<int32_t>(static_cast<double>(v) * 70.0f + 0.1f);
    // Only a key-limit parameter can be learned.
    learnTarget.store(isKeyLimit(target) ? target : 0, std::memory_order_relaxed);
    return;
  }
  playKey(index, value);
}

void OrganPlugin::playKey(int32_t index, float value) {
  for (const KeyRange& range : kKeyRanges) {
    if (index < range.first || index > range.last) continue;
    const auto note = static_cast<uint8_t>(range.lowestNote + (index - range.first));
    int32_t target = learnTarget.load(std::memory_order_relaxed);
    if (target != 0 && learnTarget.compare_exchange_strong(target, 0)) {
      // The key sets the limit that is being learned and plays nothing.
      setParameterAutomated(target, static_cast<float>(note) * kOneOver127);
      return;
    }
    const uint8_t channel =
        channelOf(liveValues[kUpperMidiChannel + range.manual].load(std::memory_order_relaxed));
    handover->keys.push(Handover::KeyEvent{value != 0.0f, channel, note});
    return;
  }
  // Any other index is not a parameter of this instrument.
}

void OrganPlugin::getParameterLabel(int32_t index, char* label) {
  kOrganParameters.label(index, label, kParamTextSize);
}

void OrganPlugin::getParameterName(int32_t index, char* text) {
  kOrganParameters.name(index, text, kParamTextSize);
}

void OrganPlugin::getParameterDisplay(int32_t index, char* text) {
  kOrganParameters.display(index, getParameter(index), text, kParamTextSize);
}

void OrganPlugin::applyPendingChanges() {
  handover->slots.drain([this](int32_t index, float value) {
    if (index == Handover::kSampleRateSlot) {
      effects.setSampleRate(value);
      motor.setSampleRate(value);
      retune(value);
    } else {
      kOrganParameters.apply(index, *this, value);
    }
  });
  handover->keys.drain([this](const Handover::KeyEvent& key) {
    if (key.on) {
      noteOn(key.channel, key.note, kKeyVelocity, 0);
    } else {
      noteOff(key.channel, key.note, kKeyVelocity, 0);
    }
  });
  if (handover->keys.takeOverflow()) {
    // A key event was lost: release everything rather than risk a note
    // whose key-up never arrives.
    for (uint8_t channel = 0; channel < 16; ++channel) allNotesOff(channel);
  }
}

// ---------------------------------------------------------------------------
// Host changes, MIDI and render

void OrganPlugin::setSampleRate(float rate) {
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  AudioEffectX::setSampleRate(rate);
  if (handover) handover->slots.set(Handover::kSampleRateSlot, rate);
}

void OrganPlugin::resume() {
  SynthBase::resume();
  wantEvents(1);
}

int32_t OrganPlugin::processEvents(VstEvents* events) {
  if (events == nullptr) return 0;
  if (!programs.exists()) return 1;
  applyPendingChanges();
  const vst2::MidiMessages messages(events);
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
  return 1;
}

void OrganPlugin::render(float** outputs, int32_t frames, bool replacing) {
  if (!programs.exists()) return;
  applyPendingChanges();
  SynthBase::render(outputs, frames, replacing);
}

void OrganPlugin::process(float** /*inputs*/, float** outputs, int32_t sampleFrames) {
  render(outputs, sampleFrames, false);
}

void OrganPlugin::processReplacing(float** /*inputs*/, float** outputs, int32_t sampleFrames) {
  render(outputs, sampleFrames, true);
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
