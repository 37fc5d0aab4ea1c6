#pragma once

#include <cstdint>
#include <memory>

#include "CChorus.h"
#include "CPhaser.h"
#include "CReverb.h"
#include "CThreeBandEq.h"
#include "SilenceGate.h"

// The piano's output stage: the bass equaliser over the mono mix, the
// smoothed output gain (volume times expression), the same signal on both
// outputs, then phaser, chorus and reverb in place, each when switched on.
//
// Silence costs next to nothing: once the mix has been silent and the
// output has stayed below -140 dB for longer than the reverb's longest echo
// path, the section writes silence without running the equaliser and the
// effects (only the gain keeps gliding) until sound comes back.
//
// Continuous settings take values from 0 to 1; values beyond are taken as
// the nearer end and values that are not numbers are ignored, so no setting
// can make the output run away.
class PianoEffects final {
 public:
  // At 44100 Hz; throws std::bad_alloc when an effect cannot be created.
  PianoEffects();
  ~PianoEffects();
  PianoEffects(const PianoEffects&) = delete;
  PianoEffects& operator=(const PianoEffects&) = delete;

  // Retunes every effect for the rate; the chorus and phaser keep the speeds
  // last set.
  void setSampleRate(float rate);
  void setVolume(float v);      // gain v x v x 0.2
  void setBass(float v);        // low band gain 2v
  void setExpression(float x);  // factor x x x
  void setChorusOn(bool on);
  void setChorusSpeed(float v);  // 1.2v + 0.01 Hz
  void setChorusDepth(float v);
  void setPhaserOn(bool on);
  void setPhaserSpeed(float v);  // 1.2v + 0.01 Hz
  void setPhaserDepth(float v);
  // Off also empties the reverb, so it starts again from silence.
  void setReverbOn(bool on);
  void setReverbDepth(float v);
  void setReverbSize(float v);
  void setReverbFilter(float v);

  // Renders `frames` frames of the left mix into both outputs: overwriting
  // them when replacing, added to them otherwise. The right mix is not read
  // (the voices write the same signal to both).
  virtual void process(float* inLeft, float* inRight, float* outLeft, float* outRight, int frames,
                       bool replacing);

  float getVolumeGain() const { return volumeGain; }
  float getExpressionFactor() const { return expressionFactor; }
  float getTargetGain() const { return targetGain; }
  float getCurrentGain() const { return currentGain; }
  float getSampleRate() const { return sampleRate; }
  float getChorusRate() const { return chorusRate; }
  float getPhaserRate() const { return phaserRate; }
  bool isPhaserOn() const { return phaserOn; }
  bool isChorusOn() const { return chorusOn; }
  bool isReverbOn() const { return reverbOn; }
  bool isIdle() const { return silence.isIdle(); }
  const CChorus& getChorus() const { return *chorus; }
  const CPhaser& getPhaser() const { return *phaser; }
  const CReverb& getReverb() const { return *reverb; }
  const CThreeBandEq& getEqualiser() const { return *equaliser; }

  static constexpr float kStartChorusRate = 6.8f;
  static constexpr float kStartPhaserRate = 0.3f;
  // Frames of quiet before going idle: longer than the reverb ring.
  static constexpr int64_t kIdleAfterFrames = 2 * CReverb::kRingSize;

 private:
  // Equaliser and gain from the left mix into two buffers.
  void renderDry(const float* in, float* left, float* right, int frames);
  void runEffects(float* left, float* right, int frames);
  // The equaliser's offset for the coming sample.
  float nextOffset();

  float volumeGain = 1.0f;
  float expressionFactor = 1.0f;
  bool phaserOn = false;
  bool chorusOn = false;
  bool reverbOn = false;
  float sampleRate = 44100.0f;
  // Until the first block the gain takes every new target at once: there is
  // no sound yet to glide from, and the first note sounds from its first
  // sample.
  bool processed = false;
  float currentGain = 0.0f;
  float targetGain = 1.0f;
  // Sweep rates in Hz, re-applied when the sample rate changes.
  float chorusRate = kStartChorusRate;
  float phaserRate = kStartPhaserRate;
  std::unique_ptr<CReverb> reverb;
  std::unique_ptr<CPhaser> phaser;
  std::unique_ptr<CChorus> chorus;
  std::unique_ptr<CThreeBandEq> equaliser;
  // The equaliser's anti-denormal constant leaves a small constant offset in
  // its output (about -100 dB). This twin, tuned the same and fed silence,
  // carries exactly that offset, which is taken away, so silence in is
  // silence out.
  std::unique_ptr<CThreeBandEq> equaliserOffset;
  // Once the twin's states stop changing its output is a constant: kept here
  // until its tuning changes.
  bool offsetSettled = false;
  float offset = 0.0f;

  SilenceGate silence{kIdleAfterFrames};

  // An accumulating call renders through these, a chunk at a time, and adds
  // the result to the host's outputs.
  static constexpr int kChunk = 256;
  float scratchLeft[kChunk] = {};
  float scratchRight[kChunk] = {};
};
