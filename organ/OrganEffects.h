#pragma once

#include <cstdint>

#include "BrillianceFilter.h"
#include "COverdrive.h"
#include "CReverb.h"
#include "CRotary.h"
#include "CVibrato.h"
#include "SilenceGate.h"

// The organ's output section: the mix of all sounding voices goes through
// the brilliance low-pass (left channel into both), vibrato or chorus,
// optional overdrive, the rotary speaker (always running, written only when
// switched on), optional reverb and a smoothed overall gain from Level,
// Expression and the soft-volume switch. It always overwrites the outputs.
//
// Silence costs next to nothing: once the mix has been silent and the
// effects' output has stayed below -140 dB for longer than the reverb's
// longest echo path, the section goes idle and writes silence without
// running the effects (the rotors keep turning) until sound comes back.
class OrganEffects final {
 public:
  OrganEffects();
  ~OrganEffects() = default;
  OrganEffects(const OrganEffects&) = delete;
  OrganEffects& operator=(const OrganEffects&) = delete;

  // Ignores rates that are not positive and finite.
  void setSampleRate(float rate);
  // The mix buffers are processed in place; the outputs are overwritten.
  virtual void process(float* mixLeft, float* mixRight, float* outLeft, float* outRight, int frames,
                       bool replacing);

  void setLevel(float v);
  void setExpression(float v);
  void setVolumeSoft(bool on);
  void setBrilliance(bool on);
  void setReverb1(bool on);
  void setReverb2(bool on);
  void setVibratoNormal(bool on);
  void setVibratoSmall(bool on);
  void setVibratoChorus(bool on);
  void setRotator(bool on);
  void setOverdrive(bool on);
  void setRotorSpeed(bool fast);
  void setRotaryOutput(float v);
  void setRotaryCrossOver(float v);
  void setRotaryHiWidth(float v);
  void setRotaryHiDepth(float v);
  void setRotaryHiThrob(float v);
  void setRotaryLoWidth(float v);
  void setRotarySpeedAdj(float v);
  void setRotaryLoThrob(float v);
  void setSaturation(float v);
  void setOverdriveTone(float v);
  void setOverdriveGain(float v);

  float getGain() const { return gain; }
  float getTargetGain() const { return targetGain; }
  float getBrillianceCutoff() const { return brillianceCutoff; }
  float getSampleRate() const { return sampleRate; }
  bool isIdle() const { return silence.isIdle(); }
  const BrillianceFilter& getBrillianceFilter() const { return brillianceFilter; }
  const CVibrato& getVibrato() const { return vibrato; }
  const CReverb& getReverb() const { return reverb; }
  const CRotary& getRotary() const { return rotary; }
  const COverdrive& getOverdrive() const { return overdriveUnit; }

  // Frames of quiet before going idle: longer than the reverb ring.
  static constexpr int64_t kIdleAfterFrames = 2 * CReverb::kRingSize;

 private:
  void updateTargetGain();
  // The gain glide over the frames, applied to the processed mix.
  void applyGain(const float* mixLeft, const float* mixRight, float* outLeft, float* outRight,
                 int frames);

  float levelSquared = 1.0f;
  float expressionSquared = 1.0f;
  bool vibratoNormal = false;
  bool vibratoSmall = false;
  bool reverb1 = false;
  bool reverb2 = false;
  bool volumeSoft = false;
  bool rotator = false;
  bool overdrive = false;
  float sampleRate = 44100.0f;
  float gain = 0.0f;
  float targetGain = 1.0f;
  float brillianceCutoff = 900.0f;
  BrillianceFilter brillianceFilter;
  CRotary rotary;
  CReverb reverb;
  CVibrato vibrato;
  COverdrive overdriveUnit;
  SilenceGate silence{kIdleAfterFrames};
};
