#pragma once

// The tonewheel motor: once per block it moves the framework's speed factor,
// which scales the pitch of every voice, towards full speed (time constant
// 0.227 s) or towards standstill (6.3 s), with a slight 1.2 Hz wobble of
// +-4/rate around that speed, whatever the block length.
class OrganMotor final {
 public:
  OrganMotor() = default;
  ~OrganMotor() = default;

  virtual void process(int frames, float* speedFactor);
  virtual void setOn(bool on);
  // Ignores rates that are not positive and finite; restarts the wobble.
  void setSampleRate(float rate);

  bool isOn() const { return on; }
  float getPhase() const { return phase; }

 private:
  bool on = true;
  float sampleRate = 44100.0f;
  float phase = 0.0f;  // wobble phase in cycles
  float speed = 1.0f;    // the motor's speed, without the wobble
  float written = 1.0f;  // the factor last written, wobble included
};
