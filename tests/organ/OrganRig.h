#pragma once

// The organ's sound on the framework without the plug-in around it: the 128
// voices, three manuals (upper, lower, pedal on MIDI channels 1, 2 and 3),
// the motor and the output section, driven through SynthBase. Used by the
// organ tests and benchmarks.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "OrganEffects.h"
#include "OrganManual.h"
#include "OrganMotor.h"
#include "OrganVoice.h"
#include "SignalMeasures.h"
#include "SynthBase.h"
#include "VstEventSupport.h"

namespace organ_test {

class OrganRig : public SynthBase {
 public:
  static constexpr int kVoices = 128;

  explicit OrganRig(float rate = 44100.0f, int voiceCount = kVoices) : SynthBase(nullptr, 1, 1) {
    addParts(3, manuals.data(), sizeof(OrganManual));
    addVoices(voiceCount, voices.data(), sizeof(OrganVoice));
    manuals[1].setChannel(1);
    manuals[2].setChannel(2);
    setSampleRate(rate);
    for (OrganManual& m : manuals) {
      OrganToneGenerator& t = m.getToneGenerator();
      t.setDecayTime(0.0f);
      t.setHarmLevel(0.6f);
      t.setKeyClickLevel(0.4f);
      t.setUpperPresetTab(0);
      t.setLowerPresetTab(0);
      t.setPercFastDecay(false);
    }
    effects.setLevel(1.0f);
    effects.setExpression(1.0f);
  }

  void setSampleRate(float rate) override {
    effects.setSampleRate(rate);
    motor.setSampleRate(rate);
    SynthBase::setSampleRate(rate);
    sampleRate = rate;
  }
  void updateSpeedFactor(int frames, float* speed) override {
    if (motorRuns) motor.process(frames, speed);
  }
  void processOutput(float* mixL, float* mixR, float* outL, float* outR, int frames,
                     bool replacing) override {
    if (rawOutput) {
      SynthBase::processOutput(mixL, mixR, outL, outR, frames, true);
    } else {
      effects.process(mixL, mixR, outL, outR, frames, replacing);
    }
  }

  OrganToneGenerator& upper() { return manuals[0].getToneGenerator(); }
  OrganToneGenerator& lower() { return manuals[1].getToneGenerator(); }
  OrganToneGenerator& pedal() { return manuals[2].getToneGenerator(); }

  // One drawbar of the upper manual at full level, the others off.
  void soloUpperDrawbar(int index, float level = 8.0f) {
    for (int i = 0; i < 9; ++i) upper().setUpperDrawbar(i, i == index ? level : 0.0f);
  }

  void midi(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames = 0) {
    qnl::test::OneMidiEvent event(deltaFrames, status, data1, data2);
    processEvents(event.list());
  }
  void keyDown(int channel, int note, int32_t delta = 0) {
    midi(static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note), 100, delta);
  }
  void keyUp(int channel, int note, int32_t delta = 0) {
    midi(static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(note), 0, delta);
  }

  // Renders `frames` frames in blocks of `block`; returns the left channel
  // (the right one is kept in lastRight).
  std::vector<float> render(int frames, int block = 256) {
    std::vector<float> left(static_cast<std::size_t>(frames));
    lastRight.assign(static_cast<std::size_t>(frames), 0.0f);
    for (int done = 0; done < frames; done += block) {
      const int n = frames - done < block ? frames - done : block;
      float* outputs[2] = {left.data() + done, lastRight.data() + done};
      processReplacing(nullptr, outputs, n);
    }
    return left;
  }

  std::array<OrganManual, 3> manuals;
  std::array<OrganVoice, kVoices> voices;
  OrganMotor motor;
  OrganEffects effects;
  float sampleRate = 44100.0f;
  bool rawOutput = true;
  bool motorRuns = true;
  std::vector<float> lastRight;
};

// Frequency of a near-sine signal in Hz from its upward zero crossings
// (interpolated), over the samples from `from` on.
inline double measureFrequency(const std::vector<float>& x, double rate, std::size_t from = 0) {
  return qnl::test::frequency(x, rate, from);
}

using qnl::test::cents;

using qnl::test::noteHz;
using qnl::test::rms;

}  // namespace organ_test
