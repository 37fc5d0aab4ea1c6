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

// Pulse-mask segment sets (step 64) switched in by the voice's segment flags.
constexpr int kPulseSegment[5][2] = {{3, 7}, {1, 7}, {0, 0}, {0, 32}, {8, 15}};

constexpr const char* kVoiceNames[KestrinXtproc::kNumVoices] = {
    "Bassoon",  "EnglHorn", "Oboe",     "Clarinet", "Flute",    "Tuba",    "Trombone", "FrchHorn",
    "Trumpet",  "Cello",    "Violin",   "Bass",     "Piano",    "Banjo",   "FuzGtr1",  "BuzBassn",
    "Sax",      "SpaceRd",  "Telstar",  "SngWhstl", "Noze",     "Pulsar",  "ComicWow", "MutTrump",
    "SteelGtr", "Harpsich", "SpaceBas", "SteelDrm", "CntryGtr", "FuzGtr2",
};

constexpr double kSmoothing = 0.0010000000474974513;  // 0.001f as double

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
  currentVoice = 30;

  setSAMPLERATEparams(44100.0f);
  KestrinXtpresetCommon();
  setVoice(0);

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

  setPortamentoRatio(portamentoValue);
  snapPitch = true;

  // Notes 0..127 by repeated multiplication from note 0; the notes the bend
  // targets reach beyond either end continue the same series.
  tone::forEachNoteFrequency<double>(-kNoteTableLow, 127 + kNoteTableHigh, [this](int n, double f) {
    noteIncrement[n + kNoteTableLow] = f * incrementPerHz;
  });
}

double KestrinXtproc::noteInc(int note) const {
  int i = note + kNoteTableLow;
  constexpr int kLast = kNoteTableLow + 127 + kNoteTableHigh;
  if (i < 0) i = 0;
  if (i > kLast) i = kLast;
  return noteIncrement[i];
}

const char* KestrinXtproc::voiceName(int v) {
  if (v < 0 || v >= kNumVoices) return "";
  return kVoiceNames[v];
}

// ---------------------------------------------------------------------------
// Note stack

unsigned char KestrinXtproc::searchNote(unsigned char note, unsigned char top) const {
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

bool KestrinXtproc::deleteNote(unsigned char index, unsigned char& top) {
  const bool wasTop = (index == top);
  for (int i = index + 1; i <= top; ++i) stackNote[i - 1] = stackNote[i];
  if (top > 0) --top;
  return wasTop;
}

bool KestrinXtproc::insertNote(unsigned char note, unsigned char& top, int delay) {
  const unsigned char found = searchNote(note, top);
  if (found != 255) return found == top;
  // A key beyond the stack's room is ignored.
  if (top >= kStackSize - 1) return false;

  if (notePriority != 0 && notePriority != 1) {
    ++top;
    stackNote[top] = note;
    stackDelay[top] = delay;
    return true;
  }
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
  if (stackTop == 0) {
    gate = false;
    changed = true;
    return;
  }
  if (deleteNote(i, stackTop) && retriggerOnChange && !repeatSw) retriggerPending = true;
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
  if (e.on)
    applyNoteOn(e.note, 0);
  else
    applyNoteOff(e.note);
}

void KestrinXtproc::flushEvents() {
  // Only reached when the queue overflows: apply everything in order now.
  while (eventCount > 0) {
    stackDelay[stackTop] = 0;
    applyNextEvent();
  }
}

void KestrinXtproc::runDueEvents() {
  // A change that opens the gate is rendered before the next event is
  // applied, so a note-off never lands on the sample of the start it ends.
  while (eventCount > 0 && eventQueue[eventHead].due <= renderClock && !(changed && gate) &&
         stackDelay[stackTop] <= 0)
    applyNextEvent();
}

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
  const float l = loudness * levelSquared * expressionSquared;
  mainLevel = l * (1.0f + volumeEffect) * presetGain / 1.5f;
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
  brilliance = (v > 0.5f) ? (v - 0.5f) * 5.5f + 1.0f : v * 0.8f + 0.6f;
}

void KestrinXtproc::setPortamentoRatio(float v) {
  if (bad(v)) return;
  portamentoValue = v;
  const float p = static_cast<float>(std::pow(static_cast<double>(v + 0.01f), 2.4000000953674316));
  glideCoef = 0.5f / (p * sampleRate * 1.65f + 1.0f);
  if (!(glideCoef <= 0.2f)) glideCoef = 0.2f;
}

void KestrinXtproc::setPortamentoSw(int on) {
  portamentoSw = on;
}

void KestrinXtproc::updateLfoTiming() {
  if (repeatSw) {
    lfo->SetInitialDly(0.0f);
    lfo->SetRate(0.65f * lfoPeriod);
  } else {
    lfo->SetInitialDly(lfoDelay);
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

void KestrinXtproc::updateKeyTrackFactor() {
  keyTrackFactor = (512.0f * keyTrackAmount) / (rateRatio * 1024.0f);
}

void KestrinXtproc::updateOctaveFactor() {
  const int k = value2ivalue(0, 6, octaveRegister);
  octaveFactor = transposeFactor * static_cast<float>(1 << k) * 0.0625f;
  changed = true;
  snapPitch = true;
}

void KestrinXtproc::setOctaveTranspose(float factor) {
  if (bad(factor)) return;
  transposeFactor = factor;
  updateOctaveFactor();
}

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
    wowBias = (1.0f - resonance) * 0.7f;
    if (wowBias + static_cast<double>(resonance) > 0.800000011920929) wowBias = 0.0;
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
  vco->resetPulseWaveform();
  for (int i = 0; i < 5; ++i)
    if (pulseSegment[i]) vco->setPulseWaveform(64, kPulseSegment[i][0], kPulseSegment[i][1]);
}

void KestrinXtproc::KestrinXtpresetCommon() {
  for (int i = 0; i < 4; ++i) highPassGain[i] = 1.0f;
}

void KestrinXtproc::loadPreset(int v) {
  switch (v) {
    case 0:
      KestrinXtpreset00();
      break;
    case 1:
      KestrinXtpreset01();
      break;
    case 2:
      KestrinXtpreset02();
      break;
    case 3:
      KestrinXtpreset03();
      break;
    case 4:
      KestrinXtpreset04();
      break;
    case 5:
      KestrinXtpreset05();
      break;
    case 6:
      KestrinXtpreset06();
      break;
    case 7:
      KestrinXtpreset07();
      break;
    case 8:
      KestrinXtpreset08();
      break;
    case 9:
      KestrinXtpreset09();
      break;
    case 10:
      KestrinXtpreset10();
      break;
    case 11:
      KestrinXtpreset11();
      break;
    case 12:
      KestrinXtpreset12();
      break;
    case 13:
      KestrinXtpreset13();
      break;
    case 14:
      KestrinXtpreset14();
      break;
    case 15:
      KestrinXtpreset15();
      break;
    case 16:
      KestrinXtpreset16();
      break;
    case 17:
      KestrinXtpreset17();
      break;
    case 18:
      KestrinXtpreset18();
      break;
    case 19:
      KestrinXtpreset19();
      break;
    case 20:
      KestrinXtpreset20();
      break;
    case 21:
      KestrinXtpreset21();
      break;
    case 22:
      KestrinXtpreset22();
      break;
    case 23:
      KestrinXtpreset23();
      break;
    case 24:
      KestrinXtpreset24();
      break;
    case 25:
      KestrinXtpreset25();
      break;
    case 26:
      KestrinXtpreset26();
      break;
    case 27:
      KestrinXtpreset27();
      break;
    case 28:
      KestrinXtpreset28();
      break;
    case 29:
      KestrinXtpreset29();
      break;
    default:
      break;  // no such voice: the previous values stay
  }
}

void KestrinXtproc::setVoice(int v) {
  const bool differs = (v != static_cast<int>(currentVoice));
  auto applyEnvelopeTimes = [this] {
    adsrEnv->setAttack(adsrAttack);
    adsrEnv->setDecay(adsrDecay);
    adsrEnv->setSustain(adsrSustain);
    adsrEnv->setRelease(adsrRelease);
    adsrEnv->setSR(adsrSR);
    arEnv->setAttack(arAttack);
    arEnv->setRelease(arRelease);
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
    const float depth = vibratoEffectSw ? vibratoEffect : lfoDepth;
    double lfoOut;
    if (repeatSw) {
      lfoOut = lfo->LFO(1, &renderRetrigger) * depth;
    } else {
      bool restart = renderRetrigger;
      lfoOut = lfo->LFO(1, &restart) * depth;
    }

    // 4. Silence.
    if (!renderGate && ampEnvSum < 0.0001) {
      if (replacing) {
        out0[s] = 0.0f;
        out1[s] = 0.0f;
      }
      renderRetrigger = false;
      ++renderClock;
      continue;
    }

    // 5.1 Portamento.
    double diff = 0.0;
    if (portamentoSw) {
      diff = targetIncrement - currentIncrement;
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
    const double growlAmount =
        growlEffectSw ? growlDepth + growlEffect : static_cast<double>(growlDepth);
    const float g = static_cast<float>(growlAmount * sineTable[gi]);

    // 5.5 Envelopes.
    ampEnvSum = 0.0f;
    filterEnvSum = 0.0f;
    const float ar = arEnv->AR_EG(renderGate, sustain);
    const float adsr = adsrEnv->ADSR_EG(renderGate, renderRetrigger, sustain);
    if (adsrToFilter) filterEnvSum += adsr;
    if (arToFilter) filterEnvSum += ar;
    if (adsrToAmp) ampEnvSum += adsr;
    if (arToAmp) ampEnvSum += ar;

    // 5.6 Cutoff multiplier.
    const float fe = (keyTrack + 1.0f) * filterEnvAmount * filterEnvSum;
    float m = 0.2f + cutoffOffset + keyTrack + g * fe + fe;
    if (lfoToCutoff) m = m + static_cast<float>(lfoOut * 3.0);
    filterEnvSum = m;

    // 5.7 Pitch with vibrato, smaller while gliding.
    double vib = 0.0;
    if (lfoToPitch) vib = f * 0.06 / (10.0 * std::fabs(diff) + 1.0) * lfoOut;
    const double increment = f + vib;

    // 5.8 Oscillator.
    float saw = 0.0f;
    float pulse = 0.0f;
    vco->VCO_Saw_Pulse(increment, adsr, pulseWidthFromEnvelope, &saw, &pulse);

    // 5.9 Sources.
    const float h = pulse * pulseToHighPass + saw * sawToHighPass;
    const float r = pulse * pulseToResonators;

    // 5.10 High-pass bank.
    float hp = 0.0f;
    for (int i = 0; i < 4; ++i)
      if (highPassOn[i]) hp = hp + highPass[i]->HP_filter(h) * highPassGain[i];

    // 5.11 Resonator groups.
    float a = 0.0f;
    if (resonatorOn[0]) a += resonator[1]->Resonator(r);
    if (resonatorOn[1]) a += resonator[4]->Resonator(r);
    float b = 0.0f;
    if (resonatorOn[2]) b += resonator[6]->Resonator(r);
    if (resonatorOn[3]) b += resonator[0]->Resonator(r);
    if (resonatorOn[4]) b += resonator[5]->Resonator(r);
    float c = 0.0f;
    if (resonatorOn[5]) c += resonator[3]->Resonator(r);
    if (resonatorOn[6]) c += resonator[2]->Resonator(r);
    if (resonatorOn[7]) c += resonator[7]->Resonator(r);
    if (resonatorOn[8]) c += resonator[8]->Resonator(r);
    if (resonatorOn[9]) c += resonator[9]->Resonator(r);

    // 5.12 Paths.
    const float direct = (b + a + (groupCDirect ? c : 0.0f)) * directGain;
    const float filterIn = (hp + (groupCToFilter ? c : 0.0f)) * filterInputGain;

    // 5.13 Cutoff and resonance smoothing.
    smoothToward(cutoffSmoothed, cutoffTarget);
    smoothToward(resonanceSmoothed, wowBias);

    // 5.14 Ladder filter, 5.15 amplifier.
    const float v = vcf->VCF(filterIn, static_cast<float>(cutoffSmoothed) * m,
                             static_cast<float>(resonanceSmoothed) + resonance);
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

// ---------------------------------------------------------------------------
// Voice presets

// "Bassoon"
void KestrinXtproc::KestrinXtpreset00() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = true;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = true;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = true;
  arToFilter = false;
  adsrToAmp = false;
  adsrToFilter = false;
  octaveRegister = 0.357143f;
  keyTrackAmount = 0.1442f;
  lfoDepth = 0.05f;
  lfoDelay = 0.6f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 4.083762f;
  pulseToResonators = 0.0f;
  directGain = 0.008333f;
  filterInputGain = 0.027778f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 0.372768f;
  resonance = 0.734133f;
  cutoffOffset = 1.543862f;
  arAttack = 0.004406f;
  arRelease = 0.022557f;
  adsrAttack = 0.1f;
  adsrDecay = 0.126316f;
  adsrSustain = 0.25f;
  adsrRelease = 0.028571f;
  adsrSR = 0.072727f;
  loudness = 17.777775f;
}

// "EnglHorn"
void KestrinXtproc::KestrinXtpreset01() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = true;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = true;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = true;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = true;
  arToFilter = false;
  adsrToAmp = false;
  adsrToFilter = false;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.0f;
  lfoDepth = 0.051697f;
  lfoDelay = 0.393384f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 93.64964f;
  directGain = 0.014468f;
  filterInputGain = 0.027778f;
  growlDepth = 0.0f;
  presetGain = 0.16f;
  filterEnvAmount = 0.3024f;
  resonance = 0.8f;
  cutoffOffset = 1.88f;
  arAttack = 0.015853f;
  arRelease = 0.019461f;
  adsrAttack = 0.1f;
  adsrDecay = 0.126316f;
  adsrSustain = 0.25f;
  adsrRelease = 0.028571f;
  adsrSR = 0.072727f;
  loudness = 17.777775f;
}

// "Oboe"
void KestrinXtproc::KestrinXtpreset02() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = true;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = true;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = true;
  arToFilter = false;
  adsrToAmp = false;
  adsrToFilter = true;
  octaveRegister = 0.642857f;
  keyTrackAmount = 0.293643f;
  lfoDepth = 0.059821f;
  lfoDelay = 0.462263f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 93.64964f;
  directGain = 0.008333f;
  filterInputGain = 0.011344f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 0.206786f;
  resonance = 0.8249f;
  cutoffOffset = 4.682482f;
  arAttack = 0.004406f;
  arRelease = 0.01694f;
  adsrAttack = 0.002199f;
  adsrDecay = 0.126316f;
  adsrSustain = 1.0f;
  adsrRelease = 0.271506f;
  adsrSR = 0.0f;
  loudness = 23.41241f;
}

// "Clarinet"
void KestrinXtproc::KestrinXtpreset03() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = true;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = true;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.467319f;
  lfoDepth = 0.007877f;
  lfoDelay = 0.6f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 3.933837f;
  pulseToResonators = 136.56468f;
  directGain = 0.0f;
  filterInputGain = 0.046132f;
  growlDepth = 0.0f;
  presetGain = 0.172873f;
  filterEnvAmount = 1.050495f;
  resonance = 0.079156f;
  cutoffOffset = 1.341305f;
  arAttack = 0.000984f;
  arRelease = 0.053438f;
  adsrAttack = 0.019461f;
  adsrDecay = 0.022557f;
  adsrSustain = 0.548604f;
  adsrRelease = 0.015853f;
  adsrSR = 0.0f;
  loudness = 29.075163f;
}

// "Flute"
void KestrinXtproc::KestrinXtpreset04() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.642857f;
  keyTrackAmount = 0.125659f;
  lfoDepth = 0.087124f;
  lfoDelay = 0.408376f;
  sawToHighPass = 16.258047f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 0.0f;
  directGain = 0.008333f;
  filterInputGain = 0.055556f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 0.133895f;
  resonance = 0.038722f;
  cutoffOffset = 0.888889f;
  arAttack = 0.000984f;
  arRelease = 0.18f;
  adsrAttack = 0.047368f;
  adsrDecay = 0.126316f;
  adsrSustain = 1.0f;
  adsrRelease = 0.048813f;
  adsrSR = 0.0f;
  loudness = 3.702649f;
}

// "Tuba"
void KestrinXtproc::KestrinXtpreset05() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = true;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = true;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = true;
  arToFilter = false;
  adsrToAmp = false;
  adsrToFilter = true;
  octaveRegister = 0.214286f;
  keyTrackAmount = 0.073704f;
  lfoDepth = 0.0f;
  lfoDelay = 0.6f;
  sawToHighPass = 3.298755f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 16.0f;
  directGain = 0.008333f;
  filterInputGain = 0.035765f;
  growlDepth = 0.067838f;
  presetGain = 1.0f;
  filterEnvAmount = 4.0f;
  resonance = 0.012137f;
  cutoffOffset = 0.00249f;
  arAttack = 0.007751f;
  arRelease = 0.127701f;
  adsrAttack = 0.092374f;
  adsrDecay = 0.067047f;
  adsrSustain = 0.603469f;
  adsrRelease = 0.046637f;
  adsrSR = 0.0f;
  loudness = 10.662276f;
}

// "Trombone"
void KestrinXtproc::KestrinXtpreset06() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = true;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = true;
  arToFilter = false;
  adsrToAmp = false;
  adsrToFilter = true;
  octaveRegister = 0.357143f;
  keyTrackAmount = 0.433634f;
  lfoDepth = 0.178154f;
  lfoDelay = 0.18843f;
  sawToHighPass = 3.92f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 16.0f;
  directGain = 0.008333f;
  filterInputGain = 0.030008f;
  if constexpr (kBuildVariant == BuildVariant::KestrinVst)
    growlDepth = 0.058471f;
  else
    growlDepth = 0.066176f;
  presetGain = 1.0f;
  filterEnvAmount = 1.892369f;
  resonance = 0.178154f;
  cutoffOffset = 0.142439f;
  arAttack = 0.005455f;
  arRelease = 0.015853f;
  adsrAttack = 0.018137f;
  adsrDecay = 0.092374f;
  adsrSustain = 0.35124f;
  adsrRelease = 0.014137f;
  adsrSR = 0.0f;
  loudness = 15.800519f;
}

// "FrchHorn"
void KestrinXtproc::KestrinXtpreset07() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = true;
  highPassOn[2] = true;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.111111f;
  lfoDepth = 0.0f;
  lfoDelay = 0.6f;
  sawToHighPass = 6.287734f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 0.0f;
  directGain = 0.008333f;
  filterInputGain = 0.027778f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 0.569619f;
  resonance = 0.35124f;
  cutoffOffset = 0.261488f;
  arAttack = 0.06f;
  arRelease = 0.01314f;
  adsrAttack = 0.103493f;
  adsrDecay = 0.356409f;
  adsrSustain = 0.66275f;
  adsrRelease = 0.019461f;
  adsrSR = 0.0f;
  loudness = 10.784351f;
}

// "Trumpet"
void KestrinXtproc::KestrinXtpreset08() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = true;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.204188f;
  lfoDepth = 0.0f;
  lfoDelay = 0.6f;
  sawToHighPass = 8.888887f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 16.0f;
  directGain = 0.000097f;
  filterInputGain = 0.018876f;
  if constexpr (kBuildVariant == BuildVariant::KestrinVst)
    growlDepth = 0.052607f;
  else
    growlDepth = 0.067374f;
  presetGain = 0.467948f;
  filterEnvAmount = 3.791674f;
  if constexpr (kBuildVariant == BuildVariant::KestrinVst)
    resonance = 0.233974f;
  else
    resonance = 0.00652f;
  if constexpr (kBuildVariant == BuildVariant::KestrinVst)
    cutoffOffset = 1.371693f;
  else
    cutoffOffset = 1.714459f;
  arAttack = 0.0001f;
  arRelease = 0.0001f;
  adsrAttack = 0.019461f;
  adsrDecay = 0.033692f;
  adsrSustain = 0.616547f;
  adsrRelease = 0.033692f;
  adsrSR = 0.0f;
  loudness = 26.844013f;
}

// "Cello"
void KestrinXtproc::KestrinXtpreset09() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = true;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = true;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = true;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = true;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = true;
  groupCToFilter = false;
  arToAmp = false;
  arToFilter = true;
  adsrToAmp = true;
  adsrToFilter = false;
  octaveRegister = 0.357143f;
  keyTrackAmount = 0.269609f;
  lfoDepth = 0.123184f;
  lfoDelay = 0.30794f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 18.725258f;
  pulseToResonators = 79.48627f;
  directGain = 0.006412f;
  filterInputGain = 0.018555f;
  growlDepth = 0.0f;
  presetGain = 0.16f;
  filterEnvAmount = 0.356308f;
  resonance = 0.043495f;
  cutoffOffset = 1.153597f;
  arAttack = 0.005455f;
  arRelease = 0.18f;
  adsrAttack = 0.047368f;
  adsrDecay = 0.16f;
  adsrSustain = 1.0f;
  adsrRelease = 0.030769f;
  adsrSR = 0.0f;
  loudness = 21.229408f;
}

// "Violin"
void KestrinXtproc::KestrinXtpreset10() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = true;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = true;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = true;
  resonatorOn[5] = true;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = true;
  groupCToFilter = false;
  arToAmp = false;
  arToFilter = true;
  adsrToAmp = true;
  adsrToFilter = false;
  octaveRegister = 0.642857f;
  keyTrackAmount = 0.634041f;
  lfoDepth = 0.171462f;
  lfoDelay = 0.6f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 9.672361f;
  pulseToResonators = 122.56216f;
  directGain = 0.010276f;
  filterInputGain = 0.014809f;
  growlDepth = 0.0f;
  presetGain = 0.16f;
  filterEnvAmount = 1.124073f;
  resonance = 0.043495f;
  cutoffOffset = 4.505329f;
  arAttack = 0.005455f;
  arRelease = 0.053438f;
  adsrAttack = 0.067047f;
  adsrDecay = 0.8f;
  adsrSustain = 1.0f;
  adsrRelease = 0.028571f;
  adsrSR = 0.0f;
  loudness = 9.245259f;
}

// "Bass"
void KestrinXtproc::KestrinXtpreset11() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = true;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = true;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.214286f;
  keyTrackAmount = 0.322939f;
  lfoDepth = 0.0f;
  lfoDelay = 0.6f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 38.4f;
  directGain = 0.008333f;
  filterInputGain = 0.005414f;
  growlDepth = 0.0f;
  presetGain = 0.833383f;
  filterEnvAmount = 0.444444f;
  resonance = 0.111111f;
  cutoffOffset = 0.44159f;
  arAttack = 0.06f;
  arRelease = 0.053438f;
  adsrAttack = 0.003509f;
  adsrDecay = 0.126316f;
  adsrSustain = 1.0f;
  adsrRelease = 0.4f;
  adsrSR = 0.533114f;
  loudness = 9.358956f;
}

// "Piano"
void KestrinXtproc::KestrinXtpreset12() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = false;
  pulseSegment[1] = true;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = true;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.111111f;
  lfoDepth = 0.0f;
  lfoDelay = 0.6f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 71.1111f;
  directGain = 0.008333f;
  filterInputGain = 0.027778f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 2.033873f;
  resonance = 0.0f;
  cutoffOffset = 0.753719f;
  arAttack = 0.06f;
  arRelease = 0.053438f;
  adsrAttack = 0.000723f;
  adsrDecay = 0.600989f;
  adsrSustain = 0.365804f;
  adsrRelease = 0.2f;
  adsrSR = 0.533114f;
  loudness = 13.359508f;
}

// "Banjo"
void KestrinXtproc::KestrinXtpreset13() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = true;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = true;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = true;
  adsrToAmp = true;
  adsrToFilter = false;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.167663f;
  lfoDepth = 0.0f;
  lfoDelay = 0.6f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 17.602543f;
  pulseToResonators = 15.074375f;
  directGain = 0.0f;
  filterInputGain = 0.016691f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 0.712617f;
  resonance = 0.776975f;
  cutoffOffset = 0.784674f;
  arAttack = 0.001176f;
  arRelease = 0.053438f;
  adsrAttack = 0.003377f;
  adsrDecay = 0.126316f;
  adsrSustain = 0.25f;
  adsrRelease = 0.030769f;
  adsrSR = 0.072313f;
  loudness = 11.373453f;
}

// "FuzGtr1"
void KestrinXtproc::KestrinXtpreset14() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = true;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = true;
  highPassOn[3] = false;
  resonatorOn[0] = true;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = true;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = true;
  resonatorOn[7] = true;
  resonatorOn[8] = true;
  resonatorOn[9] = true;
  groupCDirect = true;
  groupCToFilter = false;
  arToAmp = true;
  arToFilter = true;
  adsrToAmp = false;
  adsrToFilter = false;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.094215f;
  lfoDepth = 0.15397f;
  lfoDelay = 0.372768f;
  sawToHighPass = 3.318597f;
  pulseToHighPass = 5.286516f;
  pulseToResonators = 137.19272f;
  directGain = 0.004443f;
  filterInputGain = 0.037087f;
  growlDepth = 0.0f;
  presetGain = 0.16f;
  filterEnvAmount = 0.819911f;
  resonance = 0.059821f;
  cutoffOffset = 2.953516f;
  arAttack = 0.000984f;
  arRelease = 0.019461f;
  adsrAttack = 0.003377f;
  adsrDecay = 0.126316f;
  adsrSustain = 0.25f;
  adsrRelease = 0.4f;
  adsrSR = 0.8f;
  loudness = 10.57303f;
}

// "BuzBassn"
void KestrinXtproc::KestrinXtpreset15() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = true;
  pulseSegment[1] = false;
  pulseSegment[2] = true;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = true;
  resonatorOn[0] = false;
  resonatorOn[1] = true;
  resonatorOn[2] = true;
  resonatorOn[3] = false;
  resonatorOn[4] = true;
  resonatorOn[5] = true;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = true;
  resonatorOn[9] = false;
  groupCDirect = true;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = true;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.214286f;
  keyTrackAmount = 0.570654f;
  lfoDepth = 0.0f;
  lfoDelay = 0.0f;
  sawToHighPass = 15.539492f;
  pulseToHighPass = 15.151921f;
  pulseToResonators = 11.792595f;
  directGain = 0.013322f;
  filterInputGain = 0.023402f;
  growlDepth = 0.0f;
  presetGain = 0.065372f;
  filterEnvAmount = 3.153743f;
  resonance = 0.300445f;
  cutoffOffset = 4.079395f;
  arAttack = 0.005455f;
  arRelease = 0.067047f;
  adsrAttack = 0.028571f;
  adsrDecay = 0.069222f;
  adsrSustain = 0.508468f;
  adsrRelease = 0.019461f;
  adsrSR = 0.0f;
  loudness = 21.944168f;
}

// "Sax"
void KestrinXtproc::KestrinXtpreset16() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = true;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = true;
  highPassOn[0] = true;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = true;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = true;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.416691f;
  lfoDepth = 0.1294f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 12.527693f;
  pulseToResonators = 27.942791f;
  directGain = 0.006461f;
  filterInputGain = 0.01459f;
  growlDepth = 0.0f;
  presetGain = 0.16f;
  filterEnvAmount = 0.712617f;
  resonance = 0.444444f;
  cutoffOffset = 6.236595f;
  arAttack = 0.005455f;
  arRelease = 0.025215f;
  adsrAttack = 0.01694f;
  adsrDecay = 1.298758f;
  adsrSustain = 0.776975f;
  adsrRelease = 0.007751f;
  adsrSR = 0.0f;
  loudness = 26.844013f;
}

// "SpaceRd"
void KestrinXtproc::KestrinXtpreset17() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = true;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = true;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = true;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = true;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = true;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.642857f;
  keyTrackAmount = 0.186384f;
  lfoDepth = 0.0f;
  lfoDelay = 0.0f;
  sawToHighPass = 6.193855f;
  pulseToHighPass = 3.123382f;
  pulseToResonators = 137.78938f;
  directGain = 0.016667f;
  filterInputGain = 0.043802f;
  growlDepth = 0.0f;
  presetGain = 0.046537f;
  filterEnvAmount = 0.745537f;
  resonance = 0.348729f;
  cutoffOffset = 1.888587f;
  arAttack = 0.06f;
  arRelease = 0.18f;
  adsrAttack = 0.003846f;
  adsrDecay = 0.045325f;
  adsrSustain = 0.264326f;
  adsrRelease = 0.028203f;
  adsrSR = 0.0f;
  loudness = 40.0f;
}

// "Telstar"
void KestrinXtproc::KestrinXtpreset18() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = true;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = true;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.264326f;
  lfoDepth = 0.402303f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 5.392177f;
  pulseToResonators = 0.0f;
  directGain = 0.016667f;
  filterInputGain = 0.014456f;
  growlDepth = 0.0f;
  presetGain = 1.141308f;
  filterEnvAmount = 4.0f;
  resonance = 0.718188f;
  cutoffOffset = 0.478568f;
  arAttack = 0.06f;
  arRelease = 0.053438f;
  adsrAttack = 0.003194f;
  adsrDecay = 0.312438f;
  adsrSustain = 0.473092f;
  adsrRelease = 0.548167f;
  adsrSR = 0.842463f;
  loudness = 12.01778f;
}

// "SngWhstl"
void KestrinXtproc::KestrinXtpreset19() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = true;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = true;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = false;
  octaveRegister = 0.642857f;
  keyTrackAmount = 0.421232f;
  lfoDepth = 0.0f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 3.36f;
  pulseToResonators = 16.0f;
  directGain = 0.008333f;
  filterInputGain = 0.027778f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 0.712617f;
  resonance = 0.6f;
  cutoffOffset = 0.077443f;
  arAttack = 0.06f;
  arRelease = 0.053438f;
  adsrAttack = 0.047368f;
  adsrDecay = 0.342857f;
  adsrSustain = 1.0f;
  adsrRelease = 0.031239f;
  adsrSR = 0.0f;
  loudness = 5.176005f;
}

// "Noze"
void KestrinXtproc::KestrinXtpreset20() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = true;
  pulseSegment[1] = false;
  pulseSegment[2] = true;
  pulseSegment[3] = false;
  pulseSegment[4] = true;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = true;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = true;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = true;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.357143f;
  keyTrackAmount = 0.464849f;
  lfoDepth = 0.0f;
  lfoDelay = 0.0f;
  sawToHighPass = 6.193855f;
  pulseToHighPass = 3.727685f;
  pulseToResonators = 101.44651f;
  directGain = 0.009143f;
  filterInputGain = 0.03858f;
  growlDepth = 0.0f;
  presetGain = 0.16f;
  filterEnvAmount = 2.106699f;
  resonance = 0.530735f;
  cutoffOffset = 0.779666f;
  arAttack = 0.005455f;
  arRelease = 0.019461f;
  adsrAttack = 0.045325f;
  adsrDecay = 0.077543f;
  adsrSustain = 0.082329f;
  adsrRelease = 0.08f;
  adsrSR = 0.0f;
  loudness = 18.923687f;
}

// "Pulsar"
void KestrinXtproc::KestrinXtpreset21() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = false;
  pulseSegment[1] = true;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = true;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = true;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.266557f;
  lfoDepth = 1.0f;
  lfoDelay = 0.0f;
  sawToHighPass = 1.50455f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 81.35493f;
  directGain = 0.010276f;
  filterInputGain = 0.012999f;
  growlDepth = 0.0f;
  presetGain = 1.311718f;
  filterEnvAmount = 4.0f;
  resonance = 0.333988f;
  cutoffOffset = 0.00249f;
  arAttack = 0.031239f;
  arRelease = 0.731709f;
  adsrAttack = 0.065472f;
  adsrDecay = 0.8f;
  adsrSustain = 0.965025f;
  adsrRelease = 0.645979f;
  adsrSR = 0.0f;
  loudness = 7.455369f;
}

// "ComicWow"
void KestrinXtproc::KestrinXtpreset22() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = true;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = false;
  arToAmp = true;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.167663f;
  lfoDepth = 0.05f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 6.458788f;
  pulseToResonators = 0.0f;
  directGain = 0.008333f;
  filterInputGain = 0.040103f;
  growlDepth = 0.0f;
  presetGain = 0.33186f;
  filterEnvAmount = 2.684401f;
  resonance = 0.721862f;
  cutoffOffset = 0.0f;
  arAttack = 0.005455f;
  arRelease = 0.053438f;
  adsrAttack = 0.087091f;
  adsrDecay = 0.393484f;
  adsrSustain = 0.01557f;
  adsrRelease = 0.028571f;
  adsrSR = 0.0f;
  loudness = 9.245259f;
}

// "MutTrump"
void KestrinXtproc::KestrinXtpreset23() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = true;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = true;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = true;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.264326f;
  lfoDepth = 0.0f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 7.316087f;
  pulseToResonators = 30.597778f;
  directGain = 0.008333f;
  filterInputGain = 0.027778f;
  growlDepth = 0.037387f;
  presetGain = 1.0f;
  filterEnvAmount = 4.0f;
  resonance = 0.204188f;
  cutoffOffset = 3.077816f;
  arAttack = 0.005455f;
  arRelease = 0.019461f;
  adsrAttack = 0.048466f;
  adsrDecay = 0.256692f;
  adsrSustain = 0.473092f;
  adsrRelease = 0.044444f;
  adsrSR = 0.0f;
  loudness = 14.049603f;
}

// "SteelGtr"
void KestrinXtproc::KestrinXtpreset24() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = false;
  pulseSegment[1] = true;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = true;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = true;
  resonatorOn[8] = false;
  resonatorOn[9] = true;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.709897f;
  lfoDepth = 0.178154f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 61.875824f;
  directGain = 0.001852f;
  filterInputGain = 0.024691f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 4.0f;
  resonance = 0.0f;
  cutoffOffset = 2.671901f;
  arAttack = 0.000474f;
  arRelease = 0.132404f;
  adsrAttack = 0.000674f;
  adsrDecay = 1.17072f;
  adsrSustain = 0.0f;
  adsrRelease = 0.833483f;
  adsrSR = 2.0f;
  loudness = 7.455369f;
}

// "Harpsich"
void KestrinXtproc::KestrinXtpreset25() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = true;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = true;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = true;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = true;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 1.0f;
  lfoDepth = 0.0f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 20.0f;
  pulseToResonators = 30.877237f;
  directGain = 0.016667f;
  filterInputGain = 0.02315f;
  growlDepth = 0.0f;
  presetGain = 0.30794f;
  filterEnvAmount = 3.357857f;
  resonance = 0.0f;
  cutoffOffset = 8.0f;
  arAttack = 0.000984f;
  arRelease = 0.045325f;
  adsrAttack = 0.003846f;
  adsrDecay = 0.055656f;
  adsrSustain = 1.0f;
  adsrRelease = 0.099707f;
  adsrSR = 0.194916f;
  loudness = 5.767985f;
}

// "SpaceBas"
void KestrinXtproc::KestrinXtpreset26() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = true;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = true;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = true;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = true;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.214286f;
  keyTrackAmount = 0.640162f;
  lfoDepth = 0.0f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 0.0f;
  pulseToResonators = 87.77667f;
  directGain = 0.016667f;
  filterInputGain = 0.029485f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 2.495812f;
  resonance = 0.233974f;
  cutoffOffset = 1.871791f;
  arAttack = 0.06f;
  arRelease = 0.064279f;
  adsrAttack = 0.003377f;
  adsrDecay = 0.222322f;
  adsrSustain = 0.25f;
  adsrRelease = 0.028571f;
  adsrSR = 0.060916f;
  loudness = 9.358956f;
}

// "SteelDrm"
void KestrinXtproc::KestrinXtpreset27() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = false;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = true;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = false;
  highPassOn[2] = true;
  highPassOn[3] = true;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = true;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = false;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = false;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.5f;
  keyTrackAmount = 0.28844f;
  lfoDepth = 0.0f;
  lfoDelay = 0.000277f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 3.36f;
  pulseToResonators = 16.0f;
  directGain = 0.008333f;
  filterInputGain = 0.027778f;
  growlDepth = 0.0f;
  presetGain = 1.0f;
  filterEnvAmount = 1.574195f;
  resonance = 0.331164f;
  cutoffOffset = 0.537982f;
  arAttack = 0.000723f;
  arRelease = 0.053438f;
  adsrAttack = 0.000995f;
  adsrDecay = 0.126316f;
  adsrSustain = 0.25f;
  adsrRelease = 0.4f;
  adsrSR = 0.037295f;
  loudness = 11.74573f;
}

// "CntryGtr"
void KestrinXtproc::KestrinXtpreset28() {
  lfoToPitch = false;
  lfoToCutoff = true;
  pulseSegment[0] = true;
  pulseSegment[1] = false;
  pulseSegment[2] = false;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = false;
  highPassOn[0] = false;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = false;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = false;
  resonatorOn[5] = false;
  resonatorOn[6] = false;
  resonatorOn[7] = true;
  resonatorOn[8] = false;
  resonatorOn[9] = true;
  groupCDirect = false;
  groupCToFilter = true;
  arToAmp = true;
  arToFilter = false;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.214286f;
  keyTrackAmount = 0.281018f;
  lfoDepth = 0.047058f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 17.14909f;
  pulseToResonators = 5.355791f;
  directGain = 0.01295f;
  filterInputGain = 0.045505f;
  growlDepth = 0.0f;
  presetGain = 0.147407f;
  filterEnvAmount = 3.832586f;
  resonance = 0.082329f;
  cutoffOffset = 0.58963f;
  arAttack = 0.000984f;
  arRelease = 0.18f;
  adsrAttack = 0.0001f;
  adsrDecay = 0.393484f;
  adsrSustain = 0.087124f;
  adsrRelease = 0.4f;
  adsrSR = 1.468265f;
  loudness = 14.049603f;
}

// "FuzGtr2"
void KestrinXtproc::KestrinXtpreset29() {
  lfoToPitch = true;
  lfoToCutoff = false;
  pulseSegment[0] = true;
  pulseSegment[1] = true;
  pulseSegment[2] = true;
  pulseSegment[3] = false;
  pulseSegment[4] = false;
  pulseWidthFromEnvelope = true;
  highPassOn[0] = false;
  highPassOn[1] = true;
  highPassOn[2] = false;
  highPassOn[3] = false;
  resonatorOn[0] = false;
  resonatorOn[1] = true;
  resonatorOn[2] = false;
  resonatorOn[3] = false;
  resonatorOn[4] = true;
  resonatorOn[5] = true;
  resonatorOn[6] = false;
  resonatorOn[7] = false;
  resonatorOn[8] = false;
  resonatorOn[9] = true;
  groupCDirect = true;
  groupCToFilter = true;
  arToAmp = true;
  arToFilter = true;
  adsrToAmp = true;
  adsrToFilter = true;
  octaveRegister = 0.357143f;
  keyTrackAmount = 1.0f;
  lfoDepth = 0.0f;
  lfoDelay = 0.0f;
  sawToHighPass = 0.0f;
  pulseToHighPass = 16.518408f;
  pulseToResonators = 29.821478f;
  directGain = 0.002403f;
  filterInputGain = 0.006173f;
  growlDepth = 0.0f;
  presetGain = 0.16f;
  filterEnvAmount = 3.107898f;
  resonance = 0.135703f;
  cutoffOffset = 8.0f;
  arAttack = 0.005455f;
  arRelease = 0.026403f;
  adsrAttack = 0.003846f;
  adsrDecay = 0.16f;
  adsrSustain = 0.694444f;
  adsrRelease = 0.081476f;
  adsrSR = 0.8f;
  loudness = 21.229408f;
}
