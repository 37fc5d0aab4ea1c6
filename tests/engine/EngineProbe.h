#pragma once

// White-box access to the engine for the unit tests, plus small helpers for
// rendering and measuring its output.

#include <cmath>
#include <cstdint>
#include <vector>

#include "CADSR_EG.h"
#include "CAR_EG.h"
#include "CHPFilter.h"
#include "CLFO.h"
#include "CResonator.h"
#include "CVCF.h"
#include "CVCO.h"
#include "KestrinXtproc.h"
#include "SignalMeasures.h"

struct KestrinXtprocProbe {
  explicit KestrinXtprocProbe(KestrinXtproc& engine) : e(engine) {}
  KestrinXtproc& e;

  // Note stack, as the stack operations leave it (no render involved).
  void stackOn(unsigned char note, int delay = 0) { e.applyNoteOn(note, delay); }
  void stackOff(unsigned char note) { e.applyNoteOff(note); }
  std::vector<int> stack() const {
    std::vector<int> v;
    if (!e.gate) return v;
    for (int i = 0; i <= e.stackTop; ++i) v.push_back(e.stackNote[i]);
    return v;
  }
  int top() const { return e.stackNote[e.stackTop]; }
  int stackTop() const { return e.stackTop; }
  int topDelay() const { return e.stackDelay[e.stackTop]; }
  bool gate() const { return e.gate; }
  bool changed() const { return e.changed; }
  bool& retriggerPending() { return e.retriggerPending; }
  bool renderGate() const { return e.renderGate; }
  static constexpr int eventQueueCapacity() { return KestrinXtproc::kEventQueueSize; }
  int queuedEvents() const { return e.eventCount; }

  // Performance and voice values.
  float glideCoef() const { return e.glideCoef; }
  float brilliance() const { return e.brilliance; }
  double mainLevel() const { return e.mainLevel; }
  double wowBias() const { return e.wowBias; }
  double bendSum() const { return e.bendSum; }
  float bendEffect() const { return e.bendEffect; }
  float vibratoEffect() const { return e.vibratoEffect; }
  double growlEffect() const { return e.growlEffect; }
  float volumeEffect() const { return e.volumeEffect; }
  float wowBrillianceEffect() const { return e.wowBrillianceEffect; }
  int retriggerOnChange() const { return e.retriggerOnChange; }
  float snapLevel() const { return e.snapLevel; }
  const KestrinVoice& voice() const { return e.voice; }
  KestrinVoice& voiceRecord() { return e.voice; }
  float octaveFactor() const { return e.octaveFactor; }
  float keyTrackFactor() const { return e.keyTrackFactor; }
  float resonance() const { return e.voice.resonance; }
  float loudness() const { return e.voice.loudness; }
  float presetGain() const { return e.voice.presetGain; }
  float octaveRegister() const { return e.voice.octaveRegister; }
  float cutoffOffset() const { return e.voice.cutoffOffset; }
  float growlDepth() const { return e.voice.growlDepth; }
  float adsrSR() const { return e.voice.adsrSR; }
  float adsrSustain() const { return e.voice.adsrSustain; }
  bool pulseWidthFromEnvelope() const { return e.voice.pulseWidthFromEnvelope; }
  bool highPassOn(int i) const { return e.voice.highPassOn[i]; }
  bool resonatorOn(int i) const { return e.voice.resonatorOn[i]; }
  bool groupCDirect() const { return e.voice.groupCDirect; }
  bool groupCToFilter() const { return e.voice.groupCToFilter; }
  bool arToAmp() const { return e.voice.arToAmp; }
  bool adsrToAmp() const { return e.voice.adsrToAmp; }
  bool arToFilter() const { return e.voice.arToFilter; }
  bool adsrToFilter() const { return e.voice.adsrToFilter; }
  const unsigned char* pulseMask() const { return e.vco->pulseMask.get(); }

  // Render state.
  double noteIncrement(int note) const { return e.noteInc(note); }
  double targetIncrement() const { return e.targetIncrement; }
  double currentIncrement() const { return e.currentIncrement; }
  double bendUpIncrement() const { return e.bendUpIncrement; }
  double bendDownIncrement() const { return e.bendDownIncrement; }
  double levelSmoothed() const { return e.levelSmoothed; }
  float ampEnvSum() const { return e.ampEnvSum; }
  void setAmpEnvSum(float v) { e.ampEnvSum = v; }
  float arLevel() const { return e.arEnv->level; }
  float adsrLevel() const { return e.adsrEnv->level; }
  bool adsrInAttack() const { return e.adsrEnv->stage == CADSR_EG::kAttack; }
  float vcfState() const { return e.vcf->y4; }
  float highPassState(int i) const { return e.highPass[i]->y; }
  double vcoPhase() const { return e.vco->phase; }
};

// Renders n samples in replacing mode and returns the left channel (the right
// one is checked to be identical by the render tests).
inline std::vector<float> render(KestrinXtproc& e, int n) {
  std::vector<float> l(n), r(n);
  e.doProcess(l.data(), r.data(), n, 1);
  return l;
}

// Phase advance of the oscillator over one rendered sample, in table steps:
// the increment the oscillator was actually driven with.
inline double renderedIncrement(KestrinXtproc& e) {
  KestrinXtprocProbe p(e);
  const double before = p.vcoPhase();
  float l = 0.0f, r = 0.0f;
  e.doProcess(&l, &r, 1, 1);
  double d = p.vcoPhase() - before;
  if (d < 0.0) d += 1024.0;
  return d;
}

// A ready-to-play engine: level, brilliance and transpose as a shell sets them.
inline void playable(KestrinXtproc& e, float sampleRate = 44100.0f) {
  e.setSAMPLERATEparams(sampleRate);
  e.setLevel(0.8f);
  e.setExpression(1.0f);
  e.setBrilliance(0.5f);
  e.setOctaveTranspose(2.0f);
}

using qnl::test::rms;

using qnl::test::hannWindow;
using qnl::test::powerAt;

// Fundamental frequency near `guess` (within +-30 cents): the frequency whose
// first six harmonics carry the most power, refined to a quarter cent. Returns 0
// when the signal is not periodic at that frequency (the half-way partials
// are as strong as the harmonics, or the odd harmonics are missing, as they
// would be an octave up).
inline double estimateFundamental(const std::vector<float>& x, double sampleRate, double guess) {
  const std::vector<double> xw = hannWindow(x);
  auto harmonicPower = [&](double f, double offset, int step) {
    double sum = 0.0;
    for (int k = 1; k <= 6; k += step) {
      const double hz = (k + offset) * f;
      if (hz < 0.45 * sampleRate) sum += powerAt(xw, sampleRate, hz);
    }
    return sum;
  };
  auto search = [&](double centre, double spanCents, double stepCents) {
    double best = centre, bestPower = -1.0;
    for (double c = -spanCents; c <= spanCents + 1e-9; c += stepCents) {
      const double f = centre * std::pow(2.0, c / 1200.0);
      const double pw = harmonicPower(f, 0.0, 1);
      if (pw > bestPower) {
        bestPower = pw;
        best = f;
      }
    }
    return best;
  };
  double f = search(guess, 30.0, 3.0);
  f = search(f, 1.5, 0.25);
  const double all = harmonicPower(f, 0.0, 1);
  if (!(all > 0.0)) return 0.0;
  if (harmonicPower(f, -0.5, 1) > 0.1 * all) return 0.0;
  if (harmonicPower(f, 0.0, 2) < 1e-3 * all) return 0.0;
  return f;
}
