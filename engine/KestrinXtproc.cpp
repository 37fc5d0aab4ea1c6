/*
 * Turns note events and control settings into one mono signal, computed sample by sample and
 * written to two outputs. Note calls go straight into a priority-ordered key stack, or into a
 * queue when their sample has not come yet; the render loop applies both and copies the result
 * into its own gate, retrigger and pitch values. Setters store targets and raise flags, and the
 * loop moves smoothed copies toward those targets. Pulse and saw then pass through the high-pass
 * bank and ladder filter or through the resonators, and meet in the amplifier. Values derived from
 * the preset must be recomputed after it is loaded, as setVoice() does.
 */
#include "KestrinXtproc.h"

#include <cmath>

#include "BuildVariant.h"
#include "CADSR_EG.h"
#include "CAR_EG.h"
#include "CHPFilter.h"
#include "CLFO.h"
#include "CResonator.h"
#include "CVCA.h"
#include "CVCF.h"
#include "CVCO.h"
#include "ToneTables.h"

namespace {

// Corners of the fixed high-pass bank, in Hz.
constexpr float kHighPassCorner[4] = {2000.0f, 1000.0f, 500.0f, 250.0f};

// Formant resonators: centre (Hz), high-pass corner (Hz), resonance.
struct ResonatorSetting {
  float centre;
  float highPass;
  float resonance;
};
constexpr ResonatorSetting kResonatorSetting[10] = {
    {344.0f, 4680.0f, 0.78f},     {940.0f, 8960.0f, 0.89f},   {1560.0f, 14000.0f, 0.95f},
    {400.0f, 4375.0f, 0.78f},     {1680.0f, 14800.0f, 0.82f}, {2800.0f, 18440.0f, 0.8f},
    {1020.0f, 7800.0f, 0.8f},     {700.0f, 4400.0f, 0.11f},   {150.0f, 220.0f, 0.1f},
    {2180.0f, 18000.0f, 0.6875f},
};

// Resonator wiring: the resonator that each of the voice's resonator flags
// switches in, and the flag positions of the three groups. Groups A and B feed
// the direct path; group C goes where the voice's group-C switches send it.
constexpr int kResonatorAt[10] = {1, 4, 6, 0, 5, 3, 2, 7, 8, 9};
// Half-open range of flag positions. By kResonatorAt, group A's flags 0 and 1 switch resonators 1
// and 4, group B's flags 2 to 4 switch 6, 0 and 5, and group C has the other five. The table names
// each resonator once, so none is run twice in a sample.
struct ResonatorGroup {
  int first;
  int end;
};
constexpr ResonatorGroup kGroupA = {0, 2};
constexpr ResonatorGroup kGroupB = {2, 5};
constexpr ResonatorGroup kGroupC = {5, 10};

// Pulse-mask segment sets (step 64) switched in by the voice's segment flags.
constexpr int kPulseSegment[5][2] = {{3, 7}, {1, 7}, {0, 0}, {0, 32}, {8, 15}};

constexpr double kSmoothing = 0.0010000000474974513;  // 0.001f as double

// Guards the float setters. A non-finite target would pass through smoothToward() into the
// smoothed values, which repairs only its current value, not its target.
inline bool bad(float v) {
  return !std::isfinite(v);
}

inline void smoothToward(double& x, double target) {
  if (!std::isfinite(x)) x = target;
  if (x != target) {
    x = x + (target - x) * kSmoothing;
    if (std::fabs(x) < 1e-10) x = 0.0;
  }
}

}  // namespace

// Equal steps with the upper edge included. With lo 0, hi 6 and x 0.5, n is 7, and 3/7 < 0.5 <=
// 4/7 gives 3. Values below 0 end at lo and values above 1 at hi.
int value2ivalue(int lo, int hi, float x) {
  const int n = hi - lo + 1;
  if (n <= 1) return lo;
  const float fn = static_cast<float>(n);
  if (1.0f / fn >= x) return lo;
  if (x > static_cast<float>(n - 1) / fn) return hi;
  for (int k = 1; k <= n - 2; ++k) {
    if (static_cast<float>(k) / fn < x && x <= static_cast<float>(k + 1) / fn) return lo + k;
  }
  return lo;  // not a number
}

// ---------------------------------------------------------------------------
// Construction and set-up

KestrinXtproc::KestrinXtproc() {
  for (int i = 0; i < 4; ++i)
    highPass[i] = std::make_unique<CHPFilter>(kHighPassCorner[i], 44100.0f);
  for (int i = 0; i < 10; ++i) {
    const ResonatorSetting& r = kResonatorSetting[i];
    resonator[i] = std::make_unique<CResonator>(r.centre, r.highPass, r.resonance, 44100.0f);
  }
  vcf = std::make_unique<CVCF>(44100.0f);
  vca = std::make_unique<CVCA>();
  arEnv = std::make_unique<CAR_EG>(44100.0f);
  adsrEnv = std::make_unique<CADSR_EG>(44100.0f);
  lfo = std::make_unique<CLFO>(44100.0f);
  vco = std::make_unique<CVCO>(44100.0f);
  // All units must exist by now, because initFilters() and initProcess() call into them.
  initFilters(44100.0f);
  initProcess();
}

KestrinXtproc::~KestrinXtproc() {
  // Members go in declaration order.
  for (auto& f : highPass) f.reset();
  for (auto& r : resonator) r.reset();
  vcf.reset();
  vca.reset();
  arEnv.reset();
  adsrEnv.reset();
  lfo.reset();
  vco.reset();
}

void KestrinXtproc::initFilters(float sr) {
  for (int i = 0; i < 4; ++i) highPass[i]->Init(kHighPassCorner[i], sr);
  for (int i = 0; i < 10; ++i) {
    const ResonatorSetting& r = kResonatorSetting[i];
    resonator[i]->Init(r.centre, r.highPass, r.resonance, sr);
  }
  vcf->Init(sr);
  vca->Init();
  arEnv->Init(sr);
  adsrEnv->Init(sr);
  lfo->Init(sr);
}

// Order matters in the second half: setVoice() reads transposeFactor, lfoPeriod and the levels set
// above it, and compares its argument with currentVoice.
void KestrinXtproc::initProcess() {
  renderGate = false;
  gate = false;
  changed = false;
  sustain = false;
  stackTop = 0;
  for (int i = 0; i < kStackSize; ++i) {
    stackNote[i] = 0;
    stackDelay[i] = 0;
  }
  eventHead = 0;
  eventCount = 0;

  sineTable = tone::sineTable();

  wowBrillianceEffect = 0.0f;
  bendEffect = 0.0f;
  vibratoEffect = 0.0f;
  wowBias = 0.0;
  growlEffect = 0.0;
  pitchBender = 0.0f;
  volumeEffect = 0.0f;
  bendSum = 0.0;

  octaveFactor = 1.0f;
  glideCoef = 1.0f;
  expressionSquared = 1.0f;
  portamentoValue = 0.0f;
  snapPitch = false;
  snapLevel = 0.0f;

  brillianceEffectSw = 0;
  pitchBendEffectSw = 0;
  vibratoEffectSw = 0;
  wowEffectSw = 0;
  growlEffectSw = 0;
  volumeEffectSw = 0;
  portamentoSw = 0;
  repeatSw = 0;

  levelSquared = 0.0f;
  brilliance = 0.0f;
  effectAmount = 0.7f;

  renderRetrigger = false;
  retriggerPending = false;

  transposeFactor = 0.5f;
  lfoPeriod = 0.5f;
  notePriority = 0;
  retriggerOnChange = 0;
  // One past the last preset, so that setVoice(0) below counts as a change of voice and resets the
  // envelopes.
  currentVoice = 30;

  setSAMPLERATEparams(44100.0f);
  KestrinXtpresetCommon();
  setVoice(0);

  // This is only a start value: setVoice() has left changed and snapPitch set, so the first
  // rendered sample replaces it with the pitch of stack entry 0.
  currentIncrement = 1.0;
  growlPhase = 0.0;
  resonanceSmoothed = 0.0;
  levelSmoothed = 0.0;
  cutoffSmoothed = 0.0;
  bendSmoothed = 0.0;

  bendDownRange = -3;
  bendUpRange = 3;
}

void KestrinXtproc::setSAMPLERATEparams(float sr) {
  if (!(sr > 0.0f) || !std::isfinite(sr)) return;

  sampleRate = sr;
  // Increments count 1/1024ths of a cycle per sample. At 44100 Hz, 440 Hz becomes about 10.22.
  incrementPerHz = 1024.0 / static_cast<double>(sr);
  rateRatio = 44100.0f / sr;
  updateKeyTrackFactor();

  for (int i = 0; i < 4; ++i) highPass[i]->SetFrequencies(kHighPassCorner[i], sr);
  for (int i = 0; i < 10; ++i) {
    const ResonatorSetting& r = kResonatorSetting[i];
    resonator[i]->SetFrequencies(r.centre, r.highPass, r.resonance, sr);
  }
  vcf->SetSampleRate(sr);
  lfo->SetSampleRate(sr);
  adsrEnv->SetSampleRate(sr);
  arEnv->SetSampleRate(sr);

  // glideCoef depends on the sample rate, so the stored control value is run through its setter
  // again once sampleRate is updated.
  setPortamentoRatio(portamentoValue);
  // currentIncrement still belongs to the old rate; the next applyChange() jumps to its target
  // instead of gliding from there.
  snapPitch = true;

  // Notes 0..127 by repeated multiplication from note 0; the notes the bend
  // targets reach beyond either end continue the same series.
  tone::forEachNoteFrequency<double>(-kNoteTableLow, 127 + kNoteTableHigh, [this](int n, double f) {
    noteIncrement[n + kNoteTableLow] = f * incrementPerHz;
  });
}

// Maps a note to its table entry, clamped to the ends. Note 0 bent down by 3 reads entry 0, and
// note 127 bent up by 3 reads entry 133, the last one.
double KestrinXtproc::noteInc(int note) const {
  int i = note + kNoteTableLow;
  constexpr int kLast = kNoteTableLow + 127 + kNoteTableHigh;
  if (i < 0) i = 0;
  if (i > kLast) i = kLast;
  return noteIncrement[i];
}

const char* KestrinXtproc::voiceName(int v) {
  const KestrinPreset* preset = kestrinPreset(v);
  return preset != nullptr ? preset->name : "";
}

// ---------------------------------------------------------------------------
// Note stack

unsigned char KestrinXtproc::searchNote(unsigned char note, unsigned char top) const {
  // Returns the position of a held key, or 255 for none. Positions stay below kStackSize, so 255
  // cannot be mistaken for one.
  for (int i = 0; i <= top && i <= kStackSize; ++i)
    if (stackNote[i] == note) return static_cast<unsigned char>(i);
  return 255;
}

unsigned char KestrinXtproc::searchHNote(unsigned char note, unsigned char top) const {
  for (int i = 0; i <= top && i <= kStackSize; ++i)
    if (stackNote[i] > note) return static_cast<unsigned char>(i);
  return static_cast<unsigned char>(top + 1);
}

unsigned char KestrinXtproc::searchLNote(unsigned char note, unsigned char top) const {
  for (int i = 0; i <= top && i <= kStackSize; ++i)
    if (stackNote[i] < note) return static_cast<unsigned char>(i);
  return static_cast<unsigned char>(top + 1);
}

// Closes the gap left by a released key and reports whether it was the sounding one. top stays at
// 0 for the last key; the gate, not the stack depth, tells whether a key is down.
bool KestrinXtproc::deleteNote(unsigned char index, unsigned char& top) {
  const bool wasTop = (index == top);
  for (int i = index + 1; i <= top; ++i) stackNote[i - 1] = stackNote[i];
  if (top > 0) --top;
  return wasTop;
}

// Adds a held key and returns whether it is the one that sounds, which is the entry at top. A key
// already in the stack is not entered twice and its new delay is dropped, but the return value
// still lets a repeated top key retrigger.
bool KestrinXtproc::insertNote(unsigned char note, unsigned char& top, int delay) {
  const unsigned char found = searchNote(note, top);
  if (found != 255) return found == top;
  // A key beyond the stack's room is ignored.
  if (top >= kStackSize - 1) return false;

  // Last-note priority simply pushes, so the newest key sounds.
  if (notePriority != 0 && notePriority != 1) {
    ++top;
    stackNote[top] = note;
    stackDelay[top] = delay;
    return true;
  }
  // Low priority keeps the stack descending and high priority ascending, so the winner is at top
  // in both. With low priority and {64, 60} held, 62 goes to position 1, giving {64, 62, 60}; 60
  // still sounds and the result is false.
  const unsigned char p = (notePriority == 0) ? searchLNote(note, top) : searchHNote(note, top);
  ++top;
  for (int i = top; i > p; --i) {
    stackNote[i] = stackNote[i - 1];
    stackDelay[i] = stackDelay[i - 1];
  }
  stackNote[p] = note;
  stackDelay[p] = delay;
  return p == top;
}

// With the gate closed the stack is empty in effect and stackTop is 0, so the note overwrites that
// entry and starts the envelope afresh. With the gate open, a retrigger needs a new top key and
// legato off. Repeat mode requests none here, since there the LFO supplies the retriggers.
void KestrinXtproc::applyNoteOn(unsigned char note, int delay) {
  if (!gate) {
    if (!repeatSw) retriggerPending = true;
    stackNote[stackTop] = note;
    stackDelay[stackTop] = delay;
  } else {
    // A note-on for a 128th distinct key is ignored altogether.
    if (stackTop >= kStackSize - 1 && searchNote(note, stackTop) == 255) return;
    if (insertNote(note, stackTop, delay) && retriggerOnChange && !repeatSw)
      retriggerPending = true;
  }
  changed = true;
  gate = true;
}

void KestrinXtproc::applyNoteOff(unsigned char note) {
  const unsigned char i = searchNote(note, stackTop);
  if (i == 255) return;
  // The last key only closes the gate. Its note stays in entry 0, so the release phase keeps its
  // pitch.
  if (stackTop == 0) {
    gate = false;
    changed = true;
    return;
  }
  if (deleteNote(i, stackTop) && retriggerOnChange && !repeatSw) retriggerPending = true;
  // Only the top entry's delay counts down, so a key that was covered from the start may still
  // carry one. Without this the uncovered key would wait before sounding.
  stackDelay[stackTop] = 0;
  changed = true;
}

bool KestrinXtproc::directNoteAllowed(bool delayed) const {
  // Straight into the stack only when nothing waits: no queued event, no
  // start delay running, and, for an event that is itself delayed or a
  // note-off, no opened gate that the render has not applied yet.
  if (eventCount != 0 || stackDelay[stackTop] > 0) return false;
  return !(delayed && changed && gate);
}

// Appends to a ring buffer. The due time is absolute on renderClock, so an offset longer than the
// block needs no further handling. Only the head is ever examined, so an event with an earlier due
// time behind a later one waits its turn.
void KestrinXtproc::queueEvent(bool on, unsigned char note, int delta) {
  if (eventCount == kEventQueueSize) flushEvents();
  PendingEvent& e = eventQueue[(eventHead + eventCount) % kEventQueueSize];
  e.due = renderClock + delta;
  e.note = note;
  e.on = on;
  ++eventCount;
}

void KestrinXtproc::applyNextEvent() {
  const PendingEvent e = eventQueue[eventHead];
  eventHead = (eventHead + 1) % kEventQueueSize;
  --eventCount;
  // The event's sample has arrived, so a queued note-on enters with no start delay.
  if (e.on)
    applyNoteOn(e.note, 0);
  else
    applyNoteOff(e.note);
}

void KestrinXtproc::flushEvents() {
  // Only reached when the queue overflows: apply everything in order now.
  while (eventCount > 0) {
    // Ends the start delay that is still running, so that a flushed note does not wait behind it.
    stackDelay[stackTop] = 0;
    applyNextEvent();
  }
}

// Any change that leaves the gate open ends the loop, and the caller applies it in the same
// sample. An on and an off both due at sample 20 therefore take effect at 20 and 21.
void KestrinXtproc::runDueEvents() {
  // A change that opens the gate is rendered before the next event is
  // applied, so a note-off never lands on the sample of the start it ends.
  while (eventCount > 0 && eventQueue[eventHead].due <= renderClock && !(changed && gate) &&
         stackDelay[stackTop] <= 0)
    applyNextEvent();
}

// From idle, a note-on with offset 10 goes directly into the stack: ten samples count its delay
// down and it starts at the eleventh, index 10. A note-off for it at offset 50 in the same block
// then goes to the queue.
void KestrinXtproc::noteOn(unsigned char note, unsigned char /*velocity*/, int delta) {
  if (note > 127) return;
  if (delta < 0) delta = 0;
  if (directNoteAllowed(delta > 0))
    applyNoteOn(note, delta);
  else
    queueEvent(true, note, delta);
}

void KestrinXtproc::noteOff(unsigned char note, int delta) {
  if (note > 127) return;
  if (delta < 0) delta = 0;
  // The stack can store only start delays, so a note-off with an offset always goes to the queue.
  if (delta == 0 && directNoteAllowed(true))
    applyNoteOff(note);
  else
    queueEvent(false, note, delta);
}

void KestrinXtproc::allNoteOff() {
  eventHead = 0;
  eventCount = 0;
  stackTop = 0;
  // Entry 0 may hold the unused start delay of a key that was never the
  // top; it must not hold back the gate-off or the next note.
  stackDelay[0] = 0;
  gate = false;
  changed = true;
}

// ---------------------------------------------------------------------------
// Performance controls

void KestrinXtproc::setMainLevel() {
  // Computes the target that levelSmoothed follows, so each setter that changes a factor must call
  // this again. With loudness, gain and expression at 1, no volume effect and level 0.8, it is
  // 0.64 / 1.5, about 0.43.
  const float l = voice.loudness * levelSquared * expressionSquared;
  mainLevel = l * (1.0f + volumeEffect) * voice.presetGain / 1.5f;
}

void KestrinXtproc::setLevel(float v) {
  if (bad(v)) return;
  levelSquared = v * v;
  setMainLevel();
}

void KestrinXtproc::setExpression(float v) {
  if (bad(v)) return;
  expressionSquared = v * v;
  setMainLevel();
}

void KestrinXtproc::setEffectAmount(float v) {
  if (bad(v)) return;
  effectAmount = v;
}

void KestrinXtproc::setBrilliance(float v) {
  if (bad(v)) return;
  // Two straight lines that meet at 1.0: 0 gives 0.6, 0.5 gives 1.0 and 1 gives 3.75. After the
  // factor 200 in doProcess() these are base cutoffs of 120, 200 and 750.
  brilliance = (v > 0.5f) ? (v - 0.5f) * 5.5f + 1.0f : v * 0.8f + 0.6f;
}

// Sets the fraction by which the pitch increment grows or shrinks per sample, so a glide takes
// equal time per octave. At 44100 Hz, v = 1 gives about 6.7e-6, or some 2.3 seconds per octave; v
// = 0 gives about 0.23, which is cut to 0.2.
void KestrinXtproc::setPortamentoRatio(float v) {
  if (bad(v)) return;
  portamentoValue = v;
  const float p = static_cast<float>(std::pow(static_cast<double>(v + 0.01f), 2.4000000953674316));
  glideCoef = 0.5f / (p * sampleRate * 1.65f + 1.0f);
  // Written as a negated comparison so that it also catches not-a-number, which pow() returns when
  // v is below -0.01.
  if (!(glideCoef <= 0.2f)) glideCoef = 0.2f;
}

void KestrinXtproc::setPortamentoSw(int on) {
  portamentoSw = on;
}

// Must run again whenever the repeat switch, the period or the voice changes. Repeat mode drops
// the voice's LFO delay and shortens the value passed on: 0.5 becomes 0.325.
void KestrinXtproc::updateLfoTiming() {
  if (repeatSw) {
    lfo->SetInitialDly(0.0f);
    lfo->SetRate(0.65f * lfoPeriod);
  } else {
    lfo->SetInitialDly(voice.lfoDelay);
    lfo->SetRate(lfoPeriod);
  }
}

void KestrinXtproc::setVibratoRepeatSpeed(float periodSeconds) {
  if (bad(periodSeconds)) return;
  lfoPeriod = periodSeconds;
  updateLfoTiming();
}

void KestrinXtproc::setRepeatSw(int on) {
  repeatSw = on;
  updateLfoTiming();
}

// Cancels the sample rate out of key follow. At 88200 Hz rateRatio is 0.5, so the factor doubles
// while the increments it multiplies are halved.
void KestrinXtproc::updateKeyTrackFactor() {
  keyTrackFactor = (512.0f * voice.keyTrackAmount) / (rateRatio * 1024.0f);
}

// The register selects a power of two from 1 to 64, scaled by 1/16: register step 4 with transpose
// 1 gives a factor of 1. Setting changed and snapPitch moves a held note to the new octave at
// once, without a glide.
void KestrinXtproc::updateOctaveFactor() {
  const int k = value2ivalue(0, 6, voice.octaveRegister);
  octaveFactor = transposeFactor * static_cast<float>(1 << k) * 0.0625f;
  changed = true;
  snapPitch = true;
}

void KestrinXtproc::setOctaveTranspose(float factor) {
  if (bad(factor)) return;
  transposeFactor = factor;
  updateOctaveFactor();
}

// Keys already held keep their order; only later insertions follow the new rule.
void KestrinXtproc::setNotePriority(int priority) {
  notePriority = priority;
}

void KestrinXtproc::setLegato(int on) {
  retriggerOnChange = (on == 0) ? 1 : 0;
}

void KestrinXtproc::setSustain(bool on) {
  sustain = on;
}

void KestrinXtproc::setPitchBender(float v) {
  if (bad(v)) return;
  pitchBender = v;
  // The bender and the effect share one sum, so each setter rebuilds it from both parts. It is not
  // clamped, and a sum beyond 1 bends past three semitones.
  bendSum = pitchBender + bendEffect;
}

void KestrinXtproc::setPitchBendEffectSw(int on) {
  pitchBendEffectSw = on;
  if (!on) {
    bendEffect = 0.0f;
    bendSum = pitchBender;
  }
}

void KestrinXtproc::updateWowBias() {
  if (wowEffectSw) {
    // Extra resonance while wow is on, dropped if the total would pass 0.8. A voice resonance of
    // 0.2 gets 0.56, total 0.76; at 0.4 the total would be 0.82, so the bias is 0.
    wowBias = (1.0f - voice.resonance) * 0.7f;
    if (wowBias + static_cast<double>(voice.resonance) > 0.800000011920929) wowBias = 0.0;
  } else {
    wowBias = 0.0;
  }
}

void KestrinXtproc::setWowEffectSw(int on) {
  wowEffectSw = on;
  updateWowBias();
}

void KestrinXtproc::setGrowlEffectSw(int on) {
  growlEffectSw = on;
  if (!on) growlEffect = 0.0;
}

void KestrinXtproc::setBrillianceEffectSw(int on) {
  brillianceEffectSw = on;
  if (!on) wowBrillianceEffect = 0.0f;
}

void KestrinXtproc::setVolumeEffectSw(int on) {
  volumeEffectSw = on;
  if (!on) {
    volumeEffect = 0.0f;
    snapLevel = 0.0f;
  } else {
    // Makes the next sample take mainLevel directly. Switching off leaves the level to
    // smoothToward(), so it returns gradually.
    snapLevel = 1.0f;
  }
  setMainLevel();
}

void KestrinXtproc::setVibratoEffectSw(int on) {
  vibratoEffectSw = on;
  if (!on) vibratoEffect = 0.0f;
}

void KestrinXtproc::setPitchBendEffect(float v) {
  if (bad(v)) return;
  bendEffect = v * effectAmount;
  bendSum = pitchBender + bendEffect;
}

// Shares its variable with setBrillianceEffect(): the last call wins and the two do not add up.
// With v = 1 and amount 0.7 it stores 1.4, which adds 280 to the base cutoff.
void KestrinXtproc::setWowEffect(float v) {
  if (bad(v)) return;
  wowBrillianceEffect = (v * effectAmount) * 2.0f;
}

void KestrinXtproc::setBrillianceEffect(float v) {
  if (bad(v)) return;
  wowBrillianceEffect = (v * effectAmount) * 2.0f;
}

void KestrinXtproc::setGrowlEffect(float v) {
  if (bad(v)) return;
  growlEffect = v * effectAmount;
}

void KestrinXtproc::setVolumeEffect(float v) {
  if (bad(v)) return;
  // Stored as a boost over the plain level: v = 1 with amount 0.7 gives 2.1, so setMainLevel()
  // multiplies by 3.1.
  volumeEffect = (v * effectAmount) * 3.0f;
  setMainLevel();
}

void KestrinXtproc::setVibratoEffect(float v) {
  if (bad(v)) return;
  vibratoEffect = v * effectAmount;
}

void KestrinXtproc::setAftertouch(float v) {
  if (bad(v)) return;
  if constexpr (kBuildVariant == BuildVariant::KestrinVst) {
    // The square root strengthens light pressure: 0.25 acts as 0.5, with 0.3175 for vibrato.
    // Negative input is taken as 0 to keep the root defined.
    const float s = std::sqrt(v > 0.0f ? v : 0.0f);
    setSwitchedEffects(s, s * 0.635f);
  } else {
    setModulationWheel(v);
  }
}

void KestrinXtproc::setModulationWheel(float v) {
  if (bad(v)) return;
  setSwitchedEffects(v, v / 1.574803113937378f);
}

// Wow and brilliance store into the same value, so one call serves either switch. The scaled
// setters use effectAmount as it is now; changing the amount later has no effect until the
// controller moves again.
void KestrinXtproc::setSwitchedEffects(float v, float vibrato) {
  if (pitchBendEffectSw) setPitchBendEffect(v);
  if (wowEffectSw || brillianceEffectSw) setWowEffect(v);
  if (growlEffectSw) setGrowlEffect(v);
  if (volumeEffectSw) setVolumeEffect(v);
  if (vibratoEffectSw) setVibratoEffect(vibrato);
}

// ---------------------------------------------------------------------------
// Voice selection

void KestrinXtproc::envelopeReset() {
  arEnv->reset();
  adsrEnv->reset();
  if constexpr (kBuildVariant == BuildVariant::KestrinVst) lfo->reset();
}

void KestrinXtproc::setWaveform() {
  // Comes first so that the segments set below follow only the current voice's flags.
  vco->resetPulseWaveform();
  for (int i = 0; i < 5; ++i)
    if (voice.pulseSegment[i]) vco->setPulseWaveform(64, kPulseSegment[i][0], kPulseSegment[i][1]);
}

void KestrinXtproc::KestrinXtpresetCommon() {
  for (int i = 0; i < 4; ++i) highPassGain[i] = 1.0f;
}

void KestrinXtproc::loadPreset(int v) {
  // No such voice: the previous values stay.
  if (const KestrinPreset* preset = kestrinPreset(v)) voice = preset->voice;
}

// The two variants differ in order and in what a repeated selection does. The KestrinVst one loads
// the preset first, because the envelope times are read from it, and touches the envelopes only if
// the number differs. The other resets envelopes and filters on a difference, then loads the
// preset and sets the times in either case.
void KestrinXtproc::setVoice(int v) {
  const bool differs = (v != static_cast<int>(currentVoice));
  auto applyEnvelopeTimes = [this] {
    adsrEnv->setAttack(voice.adsrAttack);
    adsrEnv->setDecay(voice.adsrDecay);
    adsrEnv->setSustain(voice.adsrSustain);
    adsrEnv->setRelease(voice.adsrRelease);
    adsrEnv->setSR(voice.adsrSR);
    arEnv->setAttack(voice.arAttack);
    arEnv->setRelease(voice.arRelease);
  };

  if constexpr (kBuildVariant == BuildVariant::KestrinVst) {
    loadPreset(v);
    if (differs) {
      applyEnvelopeTimes();
      envelopeReset();
      levelSmoothed = 0.0;
      currentVoice = static_cast<std::uint8_t>(v);
    }
  } else {
    if (differs) {
      envelopeReset();
      initFilters(sampleRate);
      levelSmoothed = 0.0;
      currentVoice = static_cast<std::uint8_t>(v);
    }
    loadPreset(v);
    applyEnvelopeTimes();
  }
  // These read the voice record, so they must come after loadPreset() in both variants.
  // updateOctaveFactor() also marks a change, so the render picks up the new pitch.
  updateKeyTrackFactor();
  updateWowBias();
  updateOctaveFactor();
  updateLfoTiming();
  setWaveform();
  setMainLevel();
}

// ---------------------------------------------------------------------------
// Render

void KestrinXtproc::applyChange(float cutoffTarget) {
  const int note = stackNote[stackTop];
  targetIncrement = octaveFactor * noteInc(note);
  if (snapPitch) {
    snapPitch = false;
    currentIncrement = targetIncrement;
  }
  // Bend, cutoff, resonance and level jump to their targets here, so a note starts with settled
  // values and smoothing covers only later control moves.
  bendSmoothed = bendSum;
  bendDownIncrement = octaveFactor * noteInc(note + bendDownRange);
  bendUpIncrement = octaveFactor * noteInc(note + bendUpRange);
  renderRetrigger = retriggerPending;
  retriggerPending = false;
  renderGate = gate;
  cutoffSmoothed = cutoffTarget;
  resonanceSmoothed = wowBias;
  levelSmoothed = mainLevel;
  changed = false;
}

void KestrinXtproc::doProcess(float** /*inputs*/, float** outputs, int n, int replacing) {
  if (outputs == nullptr) return;
  doProcess(outputs[0], outputs[1], n, replacing);
}

void KestrinXtproc::doProcess(float* out0, float* out1, int n, int replacing) {
  if (n <= 0 || out0 == nullptr || out1 == nullptr) return;

  const float cutoffTarget = (brilliance + wowBrillianceEffect) * 200.0f;

  for (int s = 0; s < n; ++s) {
    // 1. Note changes, at their sample.
    if (stackDelay[stackTop] > 0) {
      // While the top note waits for its start, the previous pitch and gate go on sounding and
      // queued events are held back.
      --stackDelay[stackTop];
    } else {
      if (eventCount > 0) runDueEvents();
      if (changed && stackDelay[stackTop] <= 0) applyChange(cutoffTarget);
    }

    // 2. Level.
    if (snapLevel != 0.0f) {
      levelSmoothed = mainLevel;
      snapLevel = 0.0f;
    } else {
      smoothToward(levelSmoothed, mainLevel);
    }

    // 3. LFO: vibrato, cutoff modulation and (in repeat mode) the
    // period-end retrigger of the ADSR envelope.
    const float depth = vibratoEffectSw ? vibratoEffect : voice.lfoDepth;
    double lfoOut;
    if (repeatSw) {
      lfoOut = lfo->LFO(1, &renderRetrigger) * depth;
    } else {
      // The LFO receives a copy, so anything it writes back stays out of the ADSR envelope. In
      // repeat mode it is given renderRetrigger itself, which 5.5 passes on.
      bool restart = renderRetrigger;
      lfoOut = lfo->LFO(1, &restart) * depth;
    }

    // 4. Silence.
    if (!renderGate && ampEnvSum < 0.0001) {
      // ampEnvSum is still the previous sample's value, so a release runs on until its sum falls
      // below 0.0001. After that the envelopes, oscillator and filters stand still until the gate
      // opens; the LFO above keeps running. In adding mode the outputs are left as they are.
      if (replacing) {
        out0[s] = 0.0f;
        out1[s] = 0.0f;
      }
      renderRetrigger = false;
      // The clock must advance in silence too, or queued events would never come due.
      ++renderClock;
      continue;
    }

    // 5.1 Portamento.
    double diff = 0.0;
    if (portamentoSw) {
      diff = targetIncrement - currentIncrement;
      // The dead band of 0.01 is about 0.43 Hz at 44100 Hz. Within it the pitch is set to the
      // target exactly.
      if (diff > 0.009999999776482582)
        currentIncrement = currentIncrement + currentIncrement * glideCoef;
      else if (diff < -0.009999999776482582)
        currentIncrement = currentIncrement - currentIncrement * glideCoef;
      else
        currentIncrement = targetIncrement;
    } else {
      currentIncrement = targetIncrement;
    }

    // 5.2 Bend toward the targets three semitones away.
    smoothToward(bendSmoothed, bendSum);
    // Bend is interpolated linearly in frequency, not in semitones: a half bend up gives a ratio
    // of about 1.095, or 1.56 semitones. The bend targets belong to the target note, so at full
    // bend a running glide is not heard.
    double f = currentIncrement;
    if (bendSmoothed > 0.0)
      f = currentIncrement + bendSmoothed * (bendUpIncrement - currentIncrement);
    else if (bendSmoothed < 0.0)
      f = currentIncrement - bendSmoothed * (bendDownIncrement - currentIncrement);

    // 5.3 Key follow.
    keyTrack = static_cast<float>(keyTrackFactor * f);

    // 5.4 Growl: a 32 Hz sine.
    growlPhase = growlPhase + 32.0 * incrementPerHz;
    while (growlPhase >= 1024.0) growlPhase -= 1024.0;
    int gi = static_cast<int>(growlPhase);
    if (gi < 0 || gi > 1023) gi = 0;
    // The voice's own growl depth applies even with the switch off; the switch only adds the
    // controller's share.
    const double growlAmount =
        growlEffectSw ? voice.growlDepth + growlEffect : static_cast<double>(voice.growlDepth);
    const float g = static_cast<float>(growlAmount * sineTable[gi]);

    // 5.5 Envelopes.
    ampEnvSum = 0.0f;
    filterEnvSum = 0.0f;
    const float ar = arEnv->AR_EG(renderGate, sustain);
    // Only this envelope takes the retrigger; the AR envelope is driven by the gate and sustain
    // alone.
    const float adsr = adsrEnv->ADSR_EG(renderGate, renderRetrigger, sustain);
    if (voice.adsrToFilter) filterEnvSum += adsr;
    if (voice.arToFilter) filterEnvSum += ar;
    if (voice.adsrToAmp) ampEnvSum += adsr;
    if (voice.arToAmp) ampEnvSum += ar;

    // 5.6 Cutoff multiplier.
    const float fe = (keyTrack + 1.0f) * voice.filterEnvAmount * filterEnvSum;
    // Growl scales the envelope part, so it vanishes when the envelope sum is 0. With key follow
    // 0.5, envelope amount 2, envelope sum 1 and no offset or growl, fe is 3 and m is 3.7; a
    // smoothed cutoff of 200 then becomes 740.
    float m = 0.2f + voice.cutoffOffset + keyTrack + g * fe + fe;
    if (voice.lfoToCutoff) m = m + static_cast<float>(lfoOut * 3.0);
    filterEnvSum = m;

    // 5.7 Pitch with vibrato, smaller while gliding.
    double vib = 0.0;
    // At rest full LFO output shifts the pitch by 6 percent of f. A remaining glide distance of 1
    // divides that by 11.
    if (voice.lfoToPitch) vib = f * 0.06 / (10.0 * std::fabs(diff) + 1.0) * lfoOut;
    const double increment = f + vib;

    // 5.8 Oscillator.
    float saw = 0.0f;
    float pulse = 0.0f;
    vco->VCO_Saw_Pulse(increment, adsr, voice.pulseWidthFromEnvelope, &saw, &pulse);

    // 5.9 Sources.
    const float h = pulse * voice.pulseToHighPass + saw * voice.sawToHighPass;
    const float r = pulse * voice.pulseToResonators;

    // 5.10 High-pass bank.
    float hp = 0.0f;
    for (int i = 0; i < 4; ++i)
      if (voice.highPassOn[i]) hp = hp + highPass[i]->HP_filter(h) * highPassGain[i];

    // 5.11 Resonator groups.
    auto group = [&](const ResonatorGroup& wiring) {
      float sum = 0.0f;
      for (int i = wiring.first; i < wiring.end; ++i)
        if (voice.resonatorOn[i]) sum += resonator[kResonatorAt[i]]->Resonator(r);
      return sum;
    };
    const float a = group(kGroupA);
    const float b = group(kGroupB);
    const float c = group(kGroupC);

    // 5.12 Paths.
    const float direct = (b + a + (voice.groupCDirect ? c : 0.0f)) * voice.directGain;
    // Group C can feed the direct path, the ladder filter, both or neither. The direct path skips
    // the ladder filter but not the amplifier.
    const float filterIn = (hp + (voice.groupCToFilter ? c : 0.0f)) * voice.filterInputGain;

    // 5.13 Cutoff and resonance smoothing.
    smoothToward(cutoffSmoothed, cutoffTarget);
    smoothToward(resonanceSmoothed, wowBias);

    // 5.14 Ladder filter, 5.15 amplifier.
    const float v = vcf->VCF(filterIn, static_cast<float>(cutoffSmoothed) * m,
                             static_cast<float>(resonanceSmoothed) + voice.resonance);
    const float out = static_cast<float>(
        vca->VCA(direct + v, 0.0, static_cast<float>(levelSmoothed) * ampEnvSum));

    if (replacing) {
      out0[s] = out;
      out1[s] = out;
    } else {
      out0[s] += out;
      out1[s] += out;
    }

    // 6.
    renderRetrigger = false;
    ++renderClock;
  }
}
