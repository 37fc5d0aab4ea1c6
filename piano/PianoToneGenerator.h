#pragma once

#include <cstdint>
#include <memory>

class CResampling;

// One single-cycle wave table: its points, its length and the lowest note
// that plays it (the start of its crossfade). Two guard points follow the
// last point and repeat the first two, so a linear read at any position from
// 0 to `length` (inclusive, which rounding may reach) stays inside the data.
struct WaveTable {
  static constexpr int kGuardPoints = 2;

  std::unique_ptr<float[]> data;
  int length = 0;
  int lowestNote = 0;
};

// The part-wide half of the piano's sound: the eight wave tables every voice
// reads and the eight switches (sustain pedal and the seven voicings) that
// decide which of them a voice mixes. The tables are built once, in the
// constructor, and never change; a failed allocation throws std::bad_alloc.
//
// The switches are written and read on the audio thread only: the plug-in
// hands its parameter changes over to that thread before it sets them.
class PianoToneGenerator final {
 public:
  enum Slot : int {
    kRecorded0 = 0,  // recorded cycles, slots 0 to 4
    kRecordedCount = 5,
    kLowPulse = 5,   // harpsichord, low end
    kHighPulse = 6,  // harpsichord, high end
    kSine = 7,       // under the accent envelope
    kSlotCount = 8,
  };

  PianoToneGenerator();
  ~PianoToneGenerator();
  PianoToneGenerator(const PianoToneGenerator&) = delete;
  PianoToneGenerator& operator=(const PianoToneGenerator&) = delete;

  // Block hooks of the several-part render: prepare does nothing; mix copies
  // (first part) or adds the part buffers into the mix buffers.
  virtual void prepare(int frames, float* speedFactor);
  virtual void mix(float* partLeft, float* partRight, float* mixLeft, float* mixRight, int frames,
                   bool firstPart);
  // Stored only: the tables do not depend on the rate.
  virtual void setSampleRate(float rate);

  virtual bool getSustainPedal() const { return switches[kPedalSwitch]; }
  virtual bool getPiano() const { return switches[kPianoSwitch]; }
  virtual bool getPianoPP() const { return switches[kPianoPPSwitch]; }
  virtual bool getHarpsi() const { return switches[kHarpsiSwitch]; }
  virtual bool getHarpsiPP() const { return switches[kHarpsiPPSwitch]; }
  virtual bool getLute() const { return switches[kLuteSwitch]; }
  virtual bool getOrganMod() const { return switches[kOrganModSwitch]; }
  virtual bool getAccenter() const { return switches[kAccenterSwitch]; }
  virtual void setSustainPedal(bool on) { switches[kPedalSwitch] = on; }
  virtual void setPiano(bool on) { switches[kPianoSwitch] = on; }
  virtual void setPianoPP(bool on) { switches[kPianoPPSwitch] = on; }
  virtual void setHarpsi(bool on) { switches[kHarpsiSwitch] = on; }
  virtual void setHarpsiPP(bool on) { switches[kHarpsiPPSwitch] = on; }
  virtual void setLute(bool on) { switches[kLuteSwitch] = on; }
  virtual void setOrganMod(bool on) { switches[kOrganModSwitch] = on; }
  virtual void setAccenter(bool on) { switches[kAccenterSwitch] = on; }

  // The table of a slot; slot numbers outside 0 to 7 give slot 0's table.
  const WaveTable& table(int slot) const {
    return tables[slot >= 0 && slot < kSlotCount ? slot : 0];
  }
  float getSampleRate() const { return sampleRate; }

  // Integer sample values of the recorded cycles are divided by this.
  static constexpr float kRecordedScale = 28000.0f;

 private:
  enum Switch : int {
    kPedalSwitch,
    kPianoSwitch,
    kPianoPPSwitch,
    kHarpsiSwitch,
    kHarpsiPPSwitch,
    kLuteSwitch,
    kOrganModSwitch,
    kAccenterSwitch,
    kSwitchCount,
  };

  void buildTables();
  void loadRecordedTables();
  // A table of `length` points resampled from one cycle of a pulse: `high`
  // for the first `highPoints` of `sourceLength` points, `low` for the rest.
  void buildPulse(int slot, int lowestNote, int sourceLength, int highPoints, float high,
                  float low);

  bool switches[kSwitchCount] = {};
  float sampleRate = 44100.0f;
  std::unique_ptr<CResampling> resampler;
  WaveTable tables[kSlotCount];
};
