/*
 * Computes the five tonewheel waveforms and holds the settings a manual's voices read while
 * rendering. The sine sums are worked out once; each generator blends its own tables from them
 * whenever the harmonic level changes. Setters for drawbars, tabs and harmonics raise changed and
 * mix() lowers it, so a manual's voices must render before its mix to see the flag.
 */
#include "OrganToneGenerator.h"

#include <cmath>

namespace {

constexpr int kN = OrganToneGenerator::kWaveSize;

// The sine partials of the wheel waveforms, one cycle over 511 steps (entry
// 511 repeats entry 0). Waveform A is fixed; B to E are s1 + H x partials,
// so a new H only needs one multiply-add per entry.
struct WheelPartials {
  double s1[kN];
  double upper[4][kN];  // the H-scaled sums of waveforms B, C, D, E
  float waveA[kN];
};

WheelPartials makePartials() {
  WheelPartials p{};
  constexpr double kStep = 0.012295861657885715;  // 2 pi / 511
  for (int i = 0; i < kN; ++i) {
    const double x = i * kStep;
    auto s = [x](int n) { return std::sin(n * x); };
    const double s1 = s(1), s2 = s(2), s3 = s(3), s4 = s(4), s8 = s(8), s16 = s(16);
    p.s1[i] = s1;
    p.waveA[i] = static_cast<float>(s1 + 0.01 * s2 + 0.004 * s3 + 0.002 * s4 + 0.001 * s8);
    p.upper[0][i] = 0.08 * s2 + 0.05 * s3 + 0.04 * s4 + 0.02 * s16;
    p.upper[1][i] = 0.06 * s2 + 0.04 * s3 + 0.02 * s4 + 0.005 * s8 + 0.01 * s16;
    p.upper[2][i] = 0.05 * s2 + 0.02 * s3 + 0.01 * s4 + 0.005 * s8 + 0.005 * s16;
    p.upper[3][i] = 0.05 * s2 + 0.01 * s8;
  }
  return p;
}

const WheelPartials& partials() {
  // Built on the first call, which a constructor makes, and shared by all generators, so later
  // rebuilds compute no sines.
  static const WheelPartials table = makePartials();
  return table;
}

}  // namespace

OrganToneGenerator::OrganToneGenerator() {
  buildWheelTables();
  for (Bank& bank : banks) {
    for (const float*& wheel : bank.wheel) wheel = nullptr;
    bank.defined = false;
  }
  // Bank 0 plays waveform A on every wheel. In bank 1, wheel 64 fails k < 50, passes k < 65 and
  // gets C; wheels from 80 up keep E. Banks 2 to 7 stay undefined, so getWheel() returns null for
  // them.
  for (int k = 0; k < kWheels; ++k) {
    banks[0].wheel[k] = waveforms[kWaveA];
    Waveform w = kWaveE;
    if (k < 50) {
      w = kWaveB;
    } else if (k < 65) {
      w = kWaveC;
    } else if (k < 80) {
      w = kWaveD;
    }
    banks[1].wheel[k] = waveforms[w];
  }
  banks[0].defined = true;
  banks[1].defined = true;
}

// Rewrites the tables in place, so the wheel map's pointers stay valid and pick up the new shapes.
void OrganToneGenerator::buildWheelTables() {
  const WheelPartials& p = partials();
  const double h = harmLevel;
  for (int i = 0; i < kN; ++i) {
    waveforms[kWaveA][i] = p.waveA[i];
    for (int w = 0; w < 4; ++w) {
      // Relies on kWaveB to kWaveE being consecutive and in the order of upper.
      waveforms[kWaveB + w][i] = static_cast<float>(p.s1[i] + h * p.upper[w][i]);
    }
  }
  changed = true;
}

const float* OrganToneGenerator::getWheel(int bank, int wheel) const {
  if (bank < 0 || bank >= kBanks || wheel < 0 || wheel >= kWheels) return nullptr;
  if (!banks[bank].defined) return nullptr;
  return banks[bank].wheel[wheel];
}

void OrganToneGenerator::mix(float* partLeft, float* partRight, float* mixLeft, float* mixRight,
                             int frames, bool firstPart) {
  if (partLeft != nullptr && partRight != nullptr && mixLeft != nullptr && mixRight != nullptr) {
    // The first part assigns, which spares clearing the mix; it has to come before the parts that
    // add.
    if (firstPart) {
      for (int i = 0; i < frames; ++i) {
        mixLeft[i] = partLeft[i];
        mixRight[i] = partRight[i];
      }
    } else {
      for (int i = 0; i < frames; ++i) {
        mixLeft[i] += partLeft[i];
        mixRight[i] += partRight[i];
      }
    }
  }
  changed = false;
}

// Derives percLevel from the enable, soft and harmonic flags, so a setter that changes one of them
// must call this. With both harmonics on, the level drops by a fifth: 0.34 becomes 0.272.
void OrganToneGenerator::updatePercLevel() {
  if (!percEnabled) {
    percLevel = 0.0f;
    return;
  }
  const float x = percSoft ? 0.13f : 0.34f;
  percLevel = perc2nd && perc3rd ? 0.8f * x : x;
}

void OrganToneGenerator::setSustain(bool on) {
  sustain = on;
}

void OrganToneGenerator::setDecayTime(float v) {
  decay = v > 0.001f ? (1.0f - v) * 0.0004f : 0.02f;
}

void OrganToneGenerator::setPerc2ndHarmonic(bool on) {
  perc2nd = on;
  changed = true;
  updatePercLevel();
}

void OrganToneGenerator::setPerc3rdHarmonic(bool on) {
  perc3rd = on;
  changed = true;
  updatePercLevel();
}

void OrganToneGenerator::setPercFastDecay(bool on) {
  percDecay = on ? 2000.0f : 7000.0f;
}

void OrganToneGenerator::setPercSoft(bool on) {
  percSoft = on;
  updatePercLevel();
}

void OrganToneGenerator::setPedalDrawbar(float level) {
  pedalDrawbar = level;
  changed = true;
}

void OrganToneGenerator::setLowerDrawbar(int index, float level) {
  if (index < 0 || index >= kLowerDrawbars) return;
  lowerDrawbars[index] = level;
  changed = true;
}

void OrganToneGenerator::setUpperDrawbar(int index, float level) {
  if (index < 0 || index >= kUpperDrawbars) return;
  upperDrawbars[index] = level;
  changed = true;
}

float OrganToneGenerator::getLowerDrawbar(int index) const {
  return index >= 0 && index < kLowerDrawbars ? lowerDrawbars[index] : 0.0f;
}

float OrganToneGenerator::getUpperDrawbar(int index) const {
  return index >= 0 && index < kUpperDrawbars ? upperDrawbars[index] : 0.0f;
}

void OrganToneGenerator::setLowerPresetTab(int tab) {
  lowerPresetTab = tab;
  changed = true;
}

void OrganToneGenerator::setUpperPresetTab(int tab) {
  // percEnabled starts false and is set only here, so percLevel stays 0 until a call selects tab
  // 0.
  percEnabled = tab == 0;
  updatePercLevel();
  upperPresetTab = tab;
  changed = true;
}

void OrganToneGenerator::setHarmSw(bool on) {
  harmSw = on;
  changed = true;
}

void OrganToneGenerator::setKeyClick(bool on) {
  keyClick = on;
}

void OrganToneGenerator::setHarmLevel(float v) {
  // v = 0.6 gives 1.88, the initial value. The rebuild also raises changed.
  harmLevel = 2.8f * v + 0.2f;
  buildWheelTables();
}

void OrganToneGenerator::setKeyClickLevel(float v) {
  keyClickLevel = v + 0.1f;
}

void OrganToneGenerator::setManualKind(int kind) {
  manualKind = kind;
  // Each manual draws its own click sequence.
  clickSeed = 1u + static_cast<uint32_t>(kind);
}
