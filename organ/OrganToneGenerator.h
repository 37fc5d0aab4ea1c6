#pragma once

#include <cstdint>

// The sound settings of one manual (drawbars, preset tabs, percussion, key
// click, harmonics, sustain and decay), its five tonewheel waveforms with the
// wheel map that gives each of the 128 wheels its waveform per harmonic bank,
// the manual's one percussion envelope that all its voices share, and the
// mix of the manual's voices into the organ's mix.
//
// The organ's parameter handling writes the settings; the note generators of
// the manual's voices read them every block. Both run on the audio thread
// (the plug-in hands user-interface changes over before the render).
class OrganToneGenerator final {
 public:
  static constexpr int kWaveSize = 512;
  static constexpr int kWheels = 128;
  static constexpr int kBanks = 8;
  static constexpr int kLowerDrawbars = 7;
  static constexpr int kUpperDrawbars = 9;
  enum Waveform { kWaveA, kWaveB, kWaveC, kWaveD, kWaveE, kWaveforms };
  enum ManualKind { kUpperManual = 0, kLowerManual = 1, kPedalManual = 2 };

  OrganToneGenerator();
  ~OrganToneGenerator() = default;
  OrganToneGenerator(const OrganToneGenerator&) = delete;
  OrganToneGenerator& operator=(const OrganToneGenerator&) = delete;

  // Overwrites the mix with the part buffers when firstPart is true and adds
  // them otherwise; then the ring contents count as up to date.
  virtual void mix(float* partLeft, float* partRight, float* mixLeft, float* mixRight, int frames,
                   bool firstPart);

  virtual void setSustain(bool on);
  // Release coefficient while sustain is held: (1 - v) x 0.0004 above 0.001,
  // else 0.02.
  virtual void setDecayTime(float v);
  virtual void setPerc2ndHarmonic(bool on);
  virtual void setPerc3rdHarmonic(bool on);
  // Percussion decay length 2000 (fast) or 7000 samples at 44100 Hz.
  virtual void setPercFastDecay(bool on);
  virtual void setPercSoft(bool on);
  virtual void setPedalDrawbar(float level);
  // Drawbar levels 0 to 8; an index outside the manual's drawbars is ignored.
  virtual void setLowerDrawbar(int index, float level);
  virtual void setUpperDrawbar(int index, float level);
  virtual void setLowerPresetTab(int tab);
  // 0 drawbars (percussion available), 1 trumpet, 2 clarinet, 3 or more full.
  virtual void setUpperPresetTab(int tab);
  virtual void setHarmSw(bool on);
  virtual void setKeyClick(bool on);
  // H = 2.8 v + 0.2; rebuilds the waveforms.
  virtual void setHarmLevel(float v);
  virtual void setKeyClickLevel(float v);
  virtual void setManualKind(int kind);

  virtual bool getSustain() const { return sustain; }
  virtual float getDecayTime() const { return decay; }
  virtual bool getPerc2ndHarmonic() const { return perc2nd; }
  virtual bool getPerc3rdHarmonic() const { return perc3rd; }
  virtual bool getPercSoft() const { return percSoft; }
  virtual bool getPercEnabled() const { return percEnabled; }
  virtual float getPercDecay() const { return percDecay; }
  virtual float getPedalDrawbar() const { return pedalDrawbar; }
  // 0 for an index outside the manual's drawbars.
  virtual float getLowerDrawbar(int index) const;
  virtual float getUpperDrawbar(int index) const;
  virtual int getLowerPresetTab() const { return lowerPresetTab; }
  virtual int getUpperPresetTab() const { return upperPresetTab; }
  virtual float getPercLevel() const { return percLevel; }
  virtual bool getHarmSw() const { return harmSw; }
  virtual bool getKeyClick() const { return keyClick; }
  virtual float getHarmLevel() const { return harmLevel; }
  virtual float getKeyClickLevel() const { return keyClickLevel; }
  virtual int getManualKind() const { return manualKind; }
  virtual bool isChanged() const { return changed; }

  // The waveform of wheel k in bank b; null outside the map or for a bank
  // that is not defined.
  const float* getWheel(int bank, int wheel) const;
  const float* getWaveform(Waveform w) const { return waveforms[w]; }
  // The manual's percussion envelope, set and decayed by its note generators.
  float& percussionEnvelope() { return percEnvelope; }
  // Key-click noise, uniform over 0 to 32767. One sequence per manual, drawn
  // by its voices in render order.
  int nextClickNoise() {
    clickSeed = clickSeed * 1103515245u + 12345u;
    return static_cast<int>((clickSeed >> 16) & 0x7FFFu);
  }

 private:
  struct Bank {
    const float* wheel[kWheels];
    bool defined;
  };

  void buildWheelTables();
  void updatePercLevel();

  float percEnvelope = 0.0f;
  Bank banks[kBanks];
  bool sustain = false;
  float decay = 0.02f;
  bool perc2nd = false;
  bool perc3rd = false;
  bool percSoft = false;
  bool percEnabled = false;
  float percDecay = 0.0f;
  float pedalDrawbar = 0.0f;
  float lowerDrawbars[kLowerDrawbars] = {};
  float upperDrawbars[kUpperDrawbars] = {};
  int lowerPresetTab = 0;
  int upperPresetTab = 0;
  bool harmSw = false;
  bool keyClick = false;
  float harmLevel = 1.88f;  // the level of the organ's default program
  float keyClickLevel = 0.5f;
  float waveforms[kWaveforms][kWaveSize];
  int manualKind = 0;
  bool changed = true;
  float percLevel = 0.0f;
  uint32_t clickSeed = 1;
};
