#pragma once

#include <cstdint>

#include "CResonator.h"
#include "PianoToneGenerator.h"

// The sound of one piano voice: a four-stage envelope with note-dependent
// rates, a short accent envelope, sample-accurate start and release, the
// crossfade of the recorded tables and of the two harpsichord pulses by
// note, the lute's resonator and the accent's sine, scaled by the velocity
// amplitude and written (mono) to both buffers.
//
// The read position is kept as a fraction of the wave period, so a new pitch
// (pitch bend, or a stolen voice playing another note) never moves it out of
// the tables. The two tables of a crossfade are mixed once, when the note
// starts, into one table of the lower table's length that the sample loop
// reads once per sample.
class PianoNoteGenerator final {
 public:
  enum State : uint8_t { kIdle = 0, kStart = 1, kAttack = 2, kDecay = 3, kRelease = 4 };

  // Everything the voice hands over for one block.
  struct Block {
    float* left = nullptr;
    float* right = nullptr;
    const PianoToneGenerator* tones = nullptr;
    int frames = 0;
    float frequency = 0.0f;  // cycles per sample
    bool released = false;
    bool firstVoice = false;
    float* level = nullptr;           // written: the envelope after the block
    int note = 0;                     // MIDI note 0 to 127
    float velocity = 0.0f;            // amplitude 0 to 1
    int32_t* delta = nullptr;         // start offset, counted down
    int32_t* releaseDelta = nullptr;  // release offset, counted down
  };

  PianoNoteGenerator();
  ~PianoNoteGenerator() = default;
  PianoNoteGenerator(const PianoNoteGenerator&) = delete;
  PianoNoteGenerator& operator=(const PianoNoteGenerator&) = delete;

  // Rates of a note already sounding stay those of its start.
  virtual void setSampleRate(float rate);
  // Renders one block; true when the note finished in it.
  virtual bool render(const Block& block);
  // Silences at once: both envelopes 0, ready for a new note.
  virtual void reset();
  // Starts a new note once its offset has counted down, from the envelope
  // the voice has then (a voice taken over from a sounding note glides from
  // its level instead of jumping to silence). Until the offset, a note still
  // sounding goes on as it was: its own state, tables, pitch and velocity.
  void restart() {
    if (state != kStart) previous = state;
    state = kStart;
  }

  State getState() const { return state; }
  float getEnvelope() const { return envelope; }
  float getAccent() const { return accent; }
  float getDecayRate() const { return decayRate; }
  float getAccentDecayRate() const { return accentDecayRate; }
  float getReleaseRate() const { return releaseRate; }
  float getSampleRate() const { return sampleRate; }
  int getLowerSlot() const { return lowerSlot; }
  int getUpperSlot() const { return upperSlot; }
  int getLowestNote() const { return lowestNote; }
  float getLowerWeight() const { return lowerWeight; }
  float getUpperWeight() const { return upperWeight; }
  float getLowPulseWeight() const { return lowPulseWeight; }
  float getHighPulseWeight() const { return highPulseWeight; }
  // Position in the wave period, 0 (inclusive) to 1.
  double getPhase() const { return phase; }

  static constexpr float kAccentDecayRate = 0.00038f;
  static constexpr float kSilent = 0.0001f;

 private:
  // What the envelope stretches of one block share.
  struct Envelope {
    const PianoToneGenerator* tones = nullptr;
    int note = 0;
    bool pedal = false;
    bool organMod = false;
    bool released = false;
    bool wantAccent = false;
    bool finished = false;
    float threshold = 0.7f;
    float attack = 0.0f;
    // Per-sample factors of the four decays.
    float fastDecay = 1.0f;
    float decay = 1.0f;
    float release = 1.0f;
    float accentDecay = 1.0f;
    int32_t startDelta = 0;
    int32_t releaseDelta = 0;
    // Whether a stretch may leave its envelope to the sample loop, and the
    // stretch that did: the envelope of frame s is x0 x k^(s + 1).
    bool geometricWanted = false;
    struct {
      bool on = false;
      float x0 = 0.0f;
      float k = 1.0f;
    } geometric;
  };
  static constexpr int kStretchFrames = 256;
  // Frames run sample by sample before a steady stretch is tried again.
  static constexpr int kStepFrames = 16;

  // `previousNote` is set for a stretch of the note that sounds on until a
  // new one starts.
  int runEnvelope(Envelope& e, float* env, float* acc, int maxFrames, bool& started,
                  bool& previousNote);
  int runStates(Envelope& e, float* env, float* acc, int maxFrames);
  int runPrevious(Envelope& e, float* env, float* acc, int n);
  int steadyStretch(Envelope& e, float* env, float* acc, int n);
  int steadyAttack(Envelope& e, float* env, float* acc, int n);
  void step(Envelope& e);
  // The per-sample factors of the note's rates.
  void takeRates(Envelope& e) const;

  // The note's rates, tables and weights, from the sample rate of now.
  void beginNote(const PianoToneGenerator& tones, int note);
  void mixPianoTable(const PianoToneGenerator& tones);
  void mixPulseTable(const PianoToneGenerator& tones);

  float decayRate = 0.0f;
  float accentDecayRate = 0.0f;
  float releaseRate = 0.0f;
  float envelope = 0.0f;
  float accent = 0.0f;
  float sampleRate = 44100.0f;
  State state = kStart;
  // While a new note waits for its offset: the state of the note that goes
  // on sounding until then (kStart when there is none), and the pitch and
  // velocity it last had.
  State previous = kStart;
  float previousFrequency = 0.0f;
  float previousVelocity = 0.0f;
  double phase = 0.0;
  int lowerSlot = 0;
  int upperSlot = 0;
  int lowestNote = 0;
  float lowerWeight = 0.0f;
  float upperWeight = 0.0f;
  float lowPulseWeight = 0.0f;
  float highPulseWeight = 0.0f;
  CResonator resonator;

  // The tables the sample loop reads: a slot's own table, or the mix of a
  // crossfade's two tables below (each with its guard points).
  const float* pianoTable = nullptr;
  int pianoLength = 0;
  const float* pulseTable = nullptr;
  static constexpr int kMaxPianoLength = 512;
  static constexpr int kPulseLength = 128;
  float pianoMix[kMaxPianoLength + WaveTable::kGuardPoints] = {};
  float pulseMix[kPulseLength + WaveTable::kGuardPoints] = {};
};
