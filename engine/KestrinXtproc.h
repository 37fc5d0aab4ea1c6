#pragma once

// KestrinXtproc: the solo synthesizer's monophonic sound engine.
//
// One engine per instrument instance. It owns its oscillator, filters,
// resonators, envelopes and LFO, holds the performance controls, the selected
// voice's settings and the note stack, and renders one mono voice into both
// outputs.
//
// Threading: the engine is a plain single-threaded class. The plug-in layer
// applies changes from other threads at block boundaries on the audio thread by
// calling the ordinary setters there. Every change is a single call: a voice
// change is one setVoice() call, a note is one noteOn()/noteOff() call with the
// sample offset of the event within the coming block.
//
// Nothing allocates after construction; doProcess() never allocates, locks or
// touches files.

#include <cstdint>
#include <memory>

#include "KestrinVoice.h"

class CHPFilter;
class CResonator;
class CVCF;
class CVCA;
class CAR_EG;
class CADSR_EG;
class CLFO;
class CVCO;

// Maps x in 0..1 onto the integers lo..hi in equal steps (x <= 1/n gives lo,
// x > (n-1)/n gives hi, n = hi - lo + 1).
int value2ivalue(int lo, int hi, float x);

class KestrinXtproc {
 public:
  static constexpr int kNumVoices = 30;

  KestrinXtproc();
  ~KestrinXtproc();
  KestrinXtproc(const KestrinXtproc&) = delete;
  KestrinXtproc& operator=(const KestrinXtproc&) = delete;

  // Retunes everything for a new sample rate and rebuilds the note table.
  // Rates of 0 or below (or not a number) are ignored.
  void setSAMPLERATEparams(float sampleRate);

  // Notes. `delta` is the sample offset of the event within the coming
  // block (negative offsets count as 0; offsets beyond the block carry over
  // into the following blocks). Events take effect in the order they are
  // given, each at its sample; a note-off never takes effect before the
  // start of a note given earlier, so even a note shorter than one sample
  // sounds. The velocity is ignored. Notes above 127 are ignored, and so is
  // a key pressed while 127 others are held. allNoteOff() acts at once and
  // drops events still waiting for their sample.
  void noteOn(unsigned char note, unsigned char velocity, int delta);
  void noteOff(unsigned char note, int delta = 0);
  void allNoteOff();

  // Voice selection, 0..29. Any other number loads no preset and keeps the
  // previous voice's values. Safe at any block boundary.
  void setVoice(int voice);

  // Basic performance controls (engine units: 0..1 unless stated). Values
  // that are not finite numbers are ignored.
  void setLevel(float v);
  void setExpression(float v);
  void setMainLevel();
  void setEffectAmount(float v);
  void setBrilliance(float v);
  void setPortamentoRatio(float v);
  void setPortamentoSw(int on);
  void setVibratoRepeatSpeed(float periodSeconds);
  void setRepeatSw(int on);
  void setOctaveTranspose(float factor);  // 1, 2 or 4
  void setNotePriority(int priority);     // 0 low, 1 high, other last
  void setLegato(int on);
  void setSustain(bool on);
  void setPitchBender(float v);  // -1..1

  // Performance-effect switches.
  void setPitchBendEffectSw(int on);
  void setWowEffectSw(int on);
  void setGrowlEffectSw(int on);
  void setBrillianceEffectSw(int on);
  void setVolumeEffectSw(int on);
  void setVibratoEffectSw(int on);

  // Single effect values, scaled by the effect amount when set.
  void setPitchBendEffect(float v);
  void setWowEffect(float v);
  void setBrillianceEffect(float v);
  void setGrowlEffect(float v);
  void setVolumeEffect(float v);
  void setVibratoEffect(float v);

  // Controllers routed to every effect whose switch is on.
  void setAftertouch(float v);       // channel pressure / 127
  void setModulationWheel(float v);  // controller 1 / 127

  // Renders n samples into outputs[0] and outputs[1]: overwrites them when
  // replacing is non-zero, adds to them when it is 0. inputs are not read.
  // Nothing is rendered when n is 0 or less or an output is missing.
  void doProcess(float** inputs, float** outputs, int n, int replacing);
  void doProcess(float* out0, float* out1, int n, int replacing);

  // Read-only state for shells and displays.
  int getCurrentVoice() const { return currentVoice; }
  float getSampleRate() const { return sampleRate; }
  // Display name of voice v ("Bassoon" ... "FuzGtr2"); "" outside 0..29.
  static const char* voiceName(int v);

 private:
  friend struct KestrinXtprocProbe;  // white-box access for the unit tests

  // Set-up.
  void initFilters(float sr);
  void initProcess();

  // Note stack.
  bool insertNote(unsigned char note, unsigned char& top, int delay);
  unsigned char searchNote(unsigned char note, unsigned char top) const;
  unsigned char searchHNote(unsigned char note, unsigned char top) const;
  unsigned char searchLNote(unsigned char note, unsigned char top) const;
  bool deleteNote(unsigned char index, unsigned char& top);
  void applyNoteOn(unsigned char note, int delay);
  void applyNoteOff(unsigned char note);
  bool directNoteAllowed(bool delayed) const;
  void queueEvent(bool on, unsigned char note, int delta);
  // Takes the oldest queued event off the queue and applies it.
  void applyNextEvent();
  void flushEvents();
  void runDueEvents();
  void applyChange(float cutoffTarget);

  // Aftertouch and modulation wheel: v to every effect whose switch is on,
  // vibrato to the vibrato effect.
  void setSwitchedEffects(float v, float vibrato);

  // Voice.
  void envelopeReset();
  void setWaveform();
  void updateWowBias();
  void updateOctaveFactor();
  void updateKeyTrackFactor();
  void updateLfoTiming();
  void KestrinXtpresetCommon();
  // Copies voice v's preset into the voice record; any other number keeps it.
  void loadPreset(int v);

  double noteInc(int note) const;

  // Performance controls.
  float transposeFactor = 0.5f;
  float portamentoValue = 0.0f;
  float glideCoef = 1.0f;
  float effectAmount = 0.7f;
  float lfoPeriod = 0.5f;
  float levelSquared = 0.0f;
  float brilliance = 0.0f;
  float expressionSquared = 1.0f;
  float wowBrillianceEffect = 0.0f;
  float bendEffect = 0.0f;
  float vibratoEffect = 0.0f;
  double wowBias = 0.0;
  double growlEffect = 0.0;
  float pitchBender = 0.0f;
  float volumeEffect = 0.0f;
  int brillianceEffectSw = 0;
  int pitchBendEffectSw = 0;
  int vibratoEffectSw = 0;
  int wowEffectSw = 0;
  int growlEffectSw = 0;
  int volumeEffectSw = 0;
  int portamentoSw = 0;
  int repeatSw = 0;
  bool snapPitch = false;
  bool sustain = false;
  int bendDownRange = -3;
  int bendUpRange = 3;
  int notePriority = 0;
  int retriggerOnChange = 0;

  // Voice record: the selected voice's preset, the key-follow factor derived
  // from it and the high-pass output gains, the same for every voice.
  KestrinVoice voice{};
  float keyTrackFactor = 0.0f;
  float highPassGain[4] = {};

  // Render state.
  double currentIncrement = 1.0;
  double growlPhase = 0.0;
  double bendSmoothed = 0.0;
  double cutoffSmoothed = 0.0;
  double levelSmoothed = 0.0;
  double resonanceSmoothed = 0.0;
  float sampleRate = 44100.0f;
  double mainLevel = 0.0;
  double incrementPerHz = 1024.0 / 44100.0;
  std::uint8_t currentVoice = 30;

  // Signal path.
  std::unique_ptr<CHPFilter> highPass[4];
  std::unique_ptr<CResonator> resonator[10];
  std::unique_ptr<CVCF> vcf;
  std::unique_ptr<CVCA> vca;
  std::unique_ptr<CAR_EG> arEnv;
  std::unique_ptr<CADSR_EG> adsrEnv;
  std::unique_ptr<CLFO> lfo;
  std::unique_ptr<CVCO> vco;

  // Note stack: room for kStackSize held keys.
  static constexpr int kStackSize = 127;
  std::int32_t stackDelay[kStackSize] = {};
  std::uint8_t stackNote[kStackSize + 1] = {};
  std::uint8_t stackTop = 0;
  bool renderGate = false;
  bool gate = false;
  bool changed = false;
  bool retriggerPending = false;
  bool renderRetrigger = false;

  // Note events that cannot be entered into the stack at once: a note-on
  // while the sounding entry still waits for its start, a note-off with an
  // offset or before the start it ends has been rendered, and anything that
  // arrives behind them. Applied in arrival order inside the render loop, at
  // their sample (renderClock + offset at arrival) or later.
  struct PendingEvent {
    std::int64_t due;
    std::uint8_t note;
    bool on;
  };
  static constexpr int kEventQueueSize = 512;
  PendingEvent eventQueue[kEventQueueSize] = {};
  int eventHead = 0;
  int eventCount = 0;
  std::int64_t renderClock = 0;  // samples rendered since construction

  // Phase increments per sample of notes -kNoteTableLow .. 127 + kNoteTableHigh
  // (entry i is note i - kNoteTableLow), wide enough for the bend targets of
  // every note 0..127.
  static constexpr int kNoteTableLow = 3;
  static constexpr int kNoteTableHigh = 3;
  double noteIncrement[kNoteTableLow + 128 + kNoteTableHigh] = {};
  double targetIncrement = 0.0;
  double bendUpIncrement = 0.0;
  double bendDownIncrement = 0.0;
  float keyTrack = 0.0f;
  float rateRatio = 1.0f;
  float ampEnvSum = 0.0f;
  float filterEnvSum = 0.0f;
  float octaveFactor = 1.0f;
  float snapLevel = 0.0f;
  double bendSum = 0.0;
  const float* sineTable = nullptr;  // the shared 1024-point sine
};
