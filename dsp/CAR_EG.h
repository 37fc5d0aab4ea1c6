#pragma once

// Two-stage attack-release envelope: the gate alone selects the direction.
class CAR_EG {
 public:
  explicit CAR_EG(float sampleRate);
  ~CAR_EG() = default;
  CAR_EG(const CAR_EG&) = delete;
  CAR_EG& operator=(const CAR_EG&) = delete;

  void Init(float sampleRate);
  void setAttack(float seconds);
  void setRelease(float seconds);
  void SetSampleRate(float sampleRate);
  void UpdateInternal();
  void reset();

  float AR_EG(bool gate, bool hold);

  float attack;
  float release;
  float attackSamples;
  float releaseSamples;
  float level;
  float sampleRate;
};
