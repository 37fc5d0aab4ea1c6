#pragma once

// Rotary speaker. The stereo input is summed to mono, shaped by a resonant
// low-pass and split by a crossover into a treble part for a rotating horn
// and a bass part for a rotating drum. Each rotor glides toward its slow or
// fast speed with its own inertia; the horn gets an amplitude throb and a
// Doppler delay, the drum an amplitude throb, and both are panned by the sine
// of their angle. The rotor waveforms are evaluated every 33rd sample and
// ramped linearly in between.
//
// Every setter marks the effect dirty; the next block first recomputes the
// derived values through updateRotary.
class CRotary {
 public:
  explicit CRotary(float sampleRate);
  ~CRotary();
  CRotary(const CRotary&) = delete;
  CRotary& operator=(const CRotary&) = delete;

  // Stores the rate and stops both rotors; they spin up again.
  void SetFrequencies(float sampleRate);
  void setSpeed(int fast);  // 0 slow, 1 fast
  void setOutput(float v);
  void setCrossOver(float v);
  void setHiWidth(float v);
  void setHiDepth(float v);
  void setHiThrob(float v);
  void setLoWidth(float v);
  void setSpeedAdj(float v);
  void setLoThrob(float v);

  virtual void updateRotary();

  // With write false the outputs are left untouched while every state
  // advances as usual.
  void Rotary(float** in, float** out, int n, bool write);
  // Turns the rotors through n samples exactly as Rotary would (speeds glide,
  // angles advance) without touching any audio state; for silent stretches.
  void advanceRotors(int n);

  static constexpr int kHornDelaySize = 256;
  static constexpr int kHornRing = 201;           // entries 0 to 200 are used
  static constexpr double kMaxHornDepth = 99.0;   // keeps both reads in the ring
  static constexpr float kMaxInputCoeff = 0.95f;  // keeps the input filter stable

  double crossCoeff;
  double lp1, lp2;  // crossover states
  double fullTurn;
  double hornSpeed, hornTarget, hornInertia, hornAngle;
  double hornWidth, hornThrobLevel, hornDepth;
  double drumSpeed, drumTarget, drumInertia, drumAngle;
  double drumWidth, drumThrobLevel;
  double gain;
  double* hornLine;
  int hornDelaySize;
  int hornWritePos;
  double hornThrob, hornThrobStep;
  double drumThrob, drumThrobStep;
  double hornPan, hornPanStep;
  double drumPan, drumPanStep;
  float sampleRate;
  float inCoeff;
  float inFeedback;
  double in1, in2;  // input filter stages

  float speed;
  float output;
  float crossover;
  float hiWidth;
  float hiDepth;
  float hiThrob;
  float loWidth;
  float speedAdj;
  float loThrob;
  bool dirty;
};
