#pragma once

// Attack-decay-sustain-release envelope with an extra slow decay (the sustain
// rate SR) during sustain and release. Times in seconds, stored as samples.
class CADSR_EG {
 public:
  explicit CADSR_EG(float sampleRate);
  ~CADSR_EG() = default;
  CADSR_EG(const CADSR_EG&) = delete;
  CADSR_EG& operator=(const CADSR_EG&) = delete;

  void Init(float sampleRate);
  void setAttack(float seconds);
  void setDecay(float seconds);
  void setSustain(float level);
  void setRelease(float seconds);
  void setSR(float seconds);
  void SetSampleRate(float sampleRate);
  void UpdateInternal();
  void reset();

  float ADSR_EG(bool gate, bool retrigger, bool hold);

  enum : unsigned char { kAttack = 0, kDecay = 1, kRelease = 2 };

  float attack;
  float decay;
  float sustain;
  float release;
  float SR;
  float attackSamples;
  float decaySamples;
  float sustainInUse;
  float releaseSamples;
  float SRSamples;
  float level;
  float sampleRate;
  unsigned char stage;
};
