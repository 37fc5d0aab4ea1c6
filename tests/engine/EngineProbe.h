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

struct KestrinXtprocProbe {
    explicit KestrinXtprocProbe(KestrinXtproc& engine) : e(engine) {}
    KestrinXtproc& e;

    // Note stack, as the stack operations leave it (no render involved).
    void stackOn(unsigned char note, int delay = 0) { e.applyNoteOn(note, delay); }
    void stackOff(unsigned char note) { e.applyNoteOff(note); }
    std::vector<int> stack() const
    {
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
    float octaveFactor() const { return e.octaveFactor; }
    float keyTrackFactor() const { return e.keyTrackFactor; }
    float resonance() const { return e.resonance; }
    float loudness() const { return e.loudness; }
    float presetGain() const { return e.presetGain; }
    float octaveRegister() const { return e.octaveRegister; }
    float cutoffOffset() const { return e.cutoffOffset; }
    float growlDepth() const { return e.growlDepth; }
    float adsrSR() const { return e.adsrSR; }
    float adsrSustain() const { return e.adsrSustain; }
    bool pulseWidthFromEnvelope() const { return e.pulseWidthFromEnvelope; }
    bool highPassOn(int i) const { return e.highPassOn[i]; }
    bool resonatorOn(int i) const { return e.resonatorOn[i]; }
    bool groupCDirect() const { return e.groupCDirect; }
    bool groupCToFilter() const { return e.groupCToFilter; }
    bool arToAmp() const { return e.arToAmp; }
    bool adsrToAmp() const { return e.adsrToAmp; }
    bool arToFilter() const { return e.arToFilter; }
    bool adsrToFilter() const { return e.adsrToFilter; }
    const unsigned char* pulseMask() const { return e.vco->pulseMask.get(); }

    // Render state.
    double noteIncrement(int note) const { return e.noteInc(note); }
    double targetIncrement() const { return e.targetIncrement; }
    double currentIncrement() const { return e.currentIncrement; }
    double bendUpIncrement() const { return e.bendUpIncrement; }
    double bendDownIncrement() const { return e.bendDownIncrement; }
    double levelSmoothed() const { return e.levelSmoothed; }
    float ampEnvSum() const { return e.ampEnvSum; }
    float arLevel() const { return e.arEnv->level; }
    float adsrLevel() const { return e.adsrEnv->level; }
    bool adsrInAttack() const { return e.adsrEnv->stage == CADSR_EG::kAttack; }
    float vcfState() const { return e.vcf->y4; }
    float highPassState(int i) const { return e.highPass[i]->y; }
    double vcoPhase() const { return e.vco->phase; }
};

// Renders n samples in replacing mode and returns the left channel (the right
// one is checked to be identical by the render tests).
inline std::vector<float> render(KestrinXtproc& e, int n)
{
    std::vector<float> l(n), r(n);
    e.doProcess(l.data(), r.data(), n, 1);
    return l;
}

// Phase advance of the oscillator over one rendered sample, in table steps:
// the increment the oscillator was actually driven with.
inline double renderedIncrement(KestrinXtproc& e)
{
    KestrinXtprocProbe p(e);
    const double before = p.vcoPhase();
    float l = 0.0f, r = 0.0f;
    e.doProcess(&l, &r, 1, 1);
    double d = p.vcoPhase() - before;
    if (d < 0.0) d += 1024.0;
    return d;
}

// A ready-to-play engine: level, brilliance and transpose as a shell sets them.
inline void playable(KestrinXtproc& e, float sampleRate = 44100.0f)
{
    e.setSAMPLERATEparams(sampleRate);
    e.setLevel(0.8f);
    e.setExpression(1.0f);
    e.setBrilliance(0.5f);
    e.setOctaveTranspose(2.0f);
}

inline double rms(const std::vector<float>& v, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > v.size()) to = v.size();
    double s = 0.0;
    for (size_t i = from; i < to; ++i) s += static_cast<double>(v[i]) * v[i];
    return to > from ? std::sqrt(s / static_cast<double>(to - from)) : 0.0;
}

// Fundamental frequency of a periodic signal, searched between lo and hi Hz:
// the lag minimising the normalised squared difference, refined by a parabola.
// Returns 0 when no lag fits (the difference stays above a quarter of the
// signal energy).
inline double estimateFrequency(const std::vector<float>& x, double sampleRate, double lo, double hi)
{
    const int minLag = static_cast<int>(std::floor(sampleRate / hi));
    const int maxLag = static_cast<int>(std::ceil(sampleRate / lo));
    const int n = static_cast<int>(x.size()) - maxLag - 1;
    if (n <= 0 || minLag < 2) return 0.0;
    std::vector<double> d(maxLag + 2, 0.0);
    double energy = 0.0;
    for (int i = 0; i < n; ++i) energy += static_cast<double>(x[i]) * x[i];
    if (energy <= 0.0) return 0.0;
    int best = -1;
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double s = 0.0;
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(x[i]) - x[i + lag];
            s += t * t;
        }
        d[lag] = s / energy;
    }
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (best < 0 || d[lag] < d[best]) best = lag;
    if (d[best] > 0.5) return 0.0;
    const double a = d[best - 1], b = d[best], c = d[best + 1];
    const double den = a - 2.0 * b + c;
    const double shift = den > 0.0 ? 0.5 * (a - c) / den : 0.0;
    return sampleRate / (best + shift);
}
