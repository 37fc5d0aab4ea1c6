#pragma once

#include <cstdint>

class OrganToneGenerator;

// The sound of one organ voice. It keeps a ring of 512 samples holding one
// period of the note's waveform at the 16' pitch (an octave below the note),
// summed from the manual's tonewheel waveforms, each drawbar read at a whole
// multiple of the ring position; components whose wheel lies above the wheel
// set fold down an octave or fall silent. The ring is read with linear
// interpolation at half the note frequency. On top come the percussion
// (harmonics of the 4' and 2 2/3' pitches under the manual's shared
// envelope), the key click (a decaying burst of positive noise) and the
// envelope (fast attack, release whose speed depends on sustain).
//
// The ring is filled lazily, a few entries ahead of the read position, so a
// note or registration change costs at most 512 entries spread over the
// frames that read them.
class OrganNoteGenerator final {
 public:
  static constexpr int kRingSize = 512;
  static constexpr int kRingMask = kRingSize - 1;
  enum State : uint8_t { kWaiting = 1, kSounding = 2, kReleasing = 4 };

  OrganNoteGenerator() = default;
  ~OrganNoteGenerator() = default;
  OrganNoteGenerator(const OrganNoteGenerator&) = delete;
  OrganNoteGenerator& operator=(const OrganNoteGenerator&) = delete;

  // Ignores rates that are not positive and finite.
  virtual void setSampleRate(float rate);

  // Renders one block: writes (firstVoice) or adds every frame of both
  // buffers. `startDelta` frames pass before the note starts, and once
  // `released` is set `releaseDelta` frames pass (counted from the block's
  // start, never ending before the note has started) before it releases;
  // both are counted down in place. Stores the envelope through `level` and
  // returns true once the release has ended.
  virtual bool renderNote(float* left, float* right, OrganToneGenerator* tone, int frames,
                          double startFrequency, double endFrequency, bool released,
                          int voiceNumber, bool firstVoice, float* level, int note,
                          int32_t* startDelta, int32_t* releaseDelta);

  // Waiting for a new note, silent, read position 0.
  virtual void reset();

  State getState() const { return state; }
  float getEnvelope() const { return envelope; }
  double getPosition() const { return position; }
  float getSampleRate() const { return sampleRate; }
  // The ring entry of `index` as the generator has it.
  float ringEntry(int index) const { return ring[index & kRingMask]; }

 private:
  // One drawbar or registration component: a wheel waveform read at
  // `multiplier` times the ring position (half of it when folded).
  struct Component {
    const float* wave;
    double weight;
    int multiplier;
    bool folded;
  };
  static constexpr int kMaxComponents = 10;

  // Copies the manual's settings and rebuilds the component list.
  void reloadSettings(const OrganToneGenerator& tone, int note);
  void addComponent(const OrganToneGenerator& tone, int note, int footage, double weight);
  // Computes the next `count` ring entries from the write index on (no more
  // than the ring still lacks).
  void fillRange(int count);
  // The frames from `from` on of a held note whose ring is complete and whose
  // attack and click are over.
  template <bool kPercussion>
  void renderSteady(float* left, float* right, int from, int frames, double baseStep,
                    double stepSlope, float env, bool firstVoice, bool decaysPercussion,
                    float& percussion, float percDivisor);

  float ring[kRingSize] = {};
  // Percussion harmonics at each ring position (filled with the ring).
  float percRing[kRingSize] = {};
  double position = 0.0;
  float envelope = 0.0f;
  float click = 0.0f;
  float sampleRate = 44100.0f;
  int writeIndex = 0;
  int fillCount = 0;     // entries computed since the last restart
  int restartIndex = 0;  // the entry the fill restarted at
  State state = kWaiting;

  // Copies of the manual's settings.
  float pedalDrawbar = 0.0f;
  float lowerDrawbars[7] = {};
  float upperDrawbars[9] = {};
  float percDecay = 0.0f;
  bool perc2nd = false;
  bool perc3rd = false;
  int manualKind = 0;
  int bank = 0;
  int lowerPresetTab = 0;
  int upperPresetTab = 0;

  // The ring's recipe for the current note and settings.
  Component components[kMaxComponents] = {};
  int componentCount = 0;
  double ringScale = 0.0;
  int percHarmonic = 12;  // multiplier of the percussion's top harmonic
};
