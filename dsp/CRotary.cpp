#include "CRotary.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTiny = 1e-10;
constexpr double kInvRamp = 0.03125;  // one ramp runs over 32 steps
constexpr int kUpdateEvery = 32;      // counter reload: an update every 33rd sample
constexpr double kQuarterTurn = 1.5707963267948966;

inline double cube(double v) {
  return v * v * v;
}
}  // namespace

CRotary::CRotary(float sampleRate_)
    : crossCoeff(0.0),
      lp1(0.0),
      lp2(0.0),
      fullTurn(static_cast<double>(6.2831854820251465f)),
      hornSpeed(0.0),
      hornTarget(0.0),
      hornInertia(0.0),
      hornAngle(static_cast<double>(1.6f)),
      hornWidth(0.0),
      hornThrobLevel(0.0),
      hornDepth(0.0),
      drumSpeed(0.0),
      drumTarget(0.0),
      drumInertia(0.0),
      drumAngle(0.0),
      drumWidth(0.0),
      drumThrobLevel(0.0),
      gain(0.0),
      hornLine(new double[kHornDelaySize]()),
      hornDelaySize(kHornDelaySize),
      hornWritePos(0),
      hornThrob(0.0),
      hornThrobStep(0.0),
      drumThrob(0.0),
      drumThrobStep(0.0),
      hornPan(0.0),
      hornPanStep(0.0),
      drumPan(0.0),
      drumPanStep(0.0),
      sampleRate(sampleRate_),
      inCoeff(0.0f),
      inFeedback(0.0f),
      in1(0.0),
      in2(0.0),
      speed(0.66f),
      output(0.5f),
      crossover(0.48f),
      hiWidth(0.7f),
      hiDepth(0.7f),
      hiThrob(0.6f),
      loWidth(0.5f),
      speedAdj(0.5f),
      loThrob(0.6f),
      dirty(true) {}

CRotary::~CRotary() {
  delete[] hornLine;
}

void CRotary::SetFrequencies(float sampleRate_) {
  sampleRate = sampleRate_;
  hornSpeed = 0.0;
  drumSpeed = 0.0;
  dirty = true;
}

void CRotary::setSpeed(int fast) {
  speed = static_cast<float>(fast);
  dirty = true;
}
void CRotary::setOutput(float v) {
  output = v;
  dirty = true;
}
void CRotary::setCrossOver(float v) {
  crossover = v;
  dirty = true;
}
void CRotary::setHiWidth(float v) {
  hiWidth = v;
  dirty = true;
}
void CRotary::setHiDepth(float v) {
  hiDepth = v;
  dirty = true;
}
void CRotary::setHiThrob(float v) {
  hiThrob = v;
  dirty = true;
}
void CRotary::setLoWidth(float v) {
  loWidth = v;
  dirty = true;
}
void CRotary::setSpeedAdj(float v) {
  speedAdj = v;
  dirty = true;
}
void CRotary::setLoThrob(float v) {
  loThrob = v;
  dirty = true;
}

void CRotary::updateRotary() {
  const double sr = sampleRate;
  const double speedScale = speedAdj * 2.0 * (fullTurn / sr);
  const double c = crossover;
  crossCoeff = 1.0 - std::pow(10.0, c * (c * -0.54 + 2.27) - 1.92);

  double hornT, drumT, hornI, drumI;
  if (0.5f > speed) {
    drumT = 0.49, hornT = 0.66, drumI = 0.27, hornI = 0.18;
  } else {
    drumT = 5.31, hornT = 6.4, drumI = 0.14, hornI = 0.09;
  }
  hornInertia = std::pow(10.0, -(1.0 / sr) / hornI);
  drumInertia = std::pow(10.0, -(1.0 / sr) / drumI);
  hornTarget = hornT * speedScale;
  drumTarget = drumT * speedScale;

  gain = 0.4 * std::pow(10.0, 2.0 * output - 1.0);
  drumWidth = static_cast<double>(loWidth) * loWidth;
  drumThrobLevel = loThrob * (gain * 0.9 * loThrob);
  hornWidth = static_cast<double>(hiWidth) * hiWidth;

  const float depthBase = sampleRate * (hiDepth * hiDepth);
  double divisor = 1940.0;
  if (sampleRate < 50000.0f)
    divisor = 760.0;
  else if (sampleRate < 100000.0f)
    divisor = 1350.0;
  // The Doppler read spans twice the depth and must stay inside the ring.
  hornDepth = std::min(depthBase / divisor, kMaxHornDepth);
  hornThrobLevel = hiThrob * (0.9 * gain * hiThrob);

  // 2 sin(w/2) reaches 1 near 10.2 kHz, where the resonance term would
  // divide by zero; hold the coefficient below that. Below 3400 Hz the
  // corner lies above half the rate and w/2 passes a quarter turn, where the
  // sine falls again and, between 850 and 1700 Hz, turns negative: a
  // negative coefficient makes the filter gain without bound. The angle is
  // held at a quarter turn there, so the coefficient stays at its limit.
  const double halfAngle = std::min(5340.707511102661 / sr, kQuarterTurn);
  inCoeff = std::min(static_cast<float>(2.0 * std::sin(halfAngle)), kMaxInputCoeff);
  inFeedback = 0.8f / (1.0f - inCoeff) + 0.8f;
  dirty = false;
}

void CRotary::Rotary(float** in, float** out, int n, bool write) {
  if (n <= 0) return;
  if (dirty) updateRotary();

  hornThrob = cube(std::cos(hornAngle));
  drumThrob = std::cos(drumAngle);
  hornPan = std::sin(hornAngle);
  drumPan = std::sin(drumAngle);
  int counter = 0;

  const double k = crossCoeff;
  const double coeff = inCoeff;
  const double fb = inFeedback;
  double* const line = hornLine;
  int wp = hornWritePos;

  for (int i = 0; i < n; ++i) {
    const float inL = in[0][i];
    const float inR = in[1][i];

    // Resonant low-pass on the mono sum.
    const double x = (inL + inR) * 0.5f;
    in1 = ((x - in1) + fb * (in1 - in2)) * coeff + in1;
    in2 = (in1 - in2) * coeff + in2;
    if (std::fabs(in2) < kTiny) in2 = 0.0;
    const double a = in2;

    if (counter == 0) {
      hornSpeed = (1.0 - hornInertia) * hornTarget + hornInertia * hornSpeed;
      drumSpeed = (1.0 - drumInertia) * drumTarget + drumInertia * drumSpeed;
      hornAngle += kUpdateEvery * hornSpeed;
      drumAngle += kUpdateEvery * drumSpeed;
      const double H = hornAngle + kUpdateEvery * hornSpeed;
      const double D = drumAngle + kUpdateEvery * drumSpeed;
      hornThrobStep = (cube(std::cos(H)) - hornThrob) * kInvRamp;
      drumThrobStep = (std::cos(D) - drumThrob) * kInvRamp;
      hornPanStep = (std::sin(H) - hornPan) * kInvRamp;
      drumPanStep = (std::sin(D) - drumPan) * kInvRamp;
      counter = kUpdateEvery;
      // Long silent blocks would otherwise take the crossover into denormals.
      if (std::fabs(lp1) <= kTiny) lp1 = 0.0;
      if (std::fabs(lp2) <= kTiny) lp2 = 0.0;
    } else {
      --counter;
    }

    lp1 = a + k * (lp1 - a);
    lp2 = lp1 + k * (lp2 - lp1);

    const double h = (gain - hornThrobLevel * hornThrob) * (a - lp2);
    const double l = (gain - drumThrobLevel * drumThrob) * lp2;

    // Doppler delay on a 201-entry ring written downwards.
    if (wp > 0)
      --wp;
    else
      wp = kHornRing - 1;
    // The ramps may overshoot their end points a little; clamping keeps
    // the read inside the ring whatever the depth (fmax also turns a
    // position that is not a number into 0).
    const double p =
        std::fmin(std::fmax((hornThrob + 1.0) * hornDepth + wp, 0.0), 2.0 * kHornRing - 1.0 - 1e-9);
    const int j = static_cast<int>(p);
    const double f = p - j;
    int j0 = j, j1 = j + 1;
    if (j > kHornRing - 2) {
      if (j >= kHornRing) j0 = j - kHornRing;
      j1 = j - (kHornRing - 1);
    }
    line[wp] = h;
    const double y = (line[j1] - line[j0]) * f + line[j0] + h;

    const double A = hornWidth * hornPan * y;
    const double B = drumWidth * drumPan * l;
    const double left = A - B + (l + y);
    const double right = B - A + (l + y);

    if (write) {
      out[0][i] = static_cast<float>(left) + inL * 0.7f;
      out[1][i] = static_cast<float>(right) + inR * 0.7f;
    }

    hornThrob += hornThrobStep;
    drumThrob += drumThrobStep;
    hornPan += hornPanStep;
    drumPan += drumPanStep;
  }

  const int m = kUpdateEvery - counter;
  drumAngle = std::fmod(drumAngle + m * drumSpeed, fullTurn);
  hornAngle = std::fmod(hornAngle + m * hornSpeed, fullTurn);
  hornWritePos = wp;
  if (std::fabs(lp1) <= kTiny) lp1 = 0.0;
  if (std::fabs(lp2) <= kTiny) lp2 = 0.0;
}

void CRotary::advanceRotors(int n) {
  if (n <= 0) return;
  if (dirty) updateRotary();
  // Updates fall on samples 0, 33, 66, ... of the block.
  const int updates = (n - 1) / (kUpdateEvery + 1) + 1;
  for (int u = 0; u < updates; ++u) {
    hornSpeed = (1.0 - hornInertia) * hornTarget + hornInertia * hornSpeed;
    drumSpeed = (1.0 - drumInertia) * drumTarget + drumInertia * drumSpeed;
    hornAngle += kUpdateEvery * hornSpeed;
    drumAngle += kUpdateEvery * drumSpeed;
  }
  const int m = (n - 1) % (kUpdateEvery + 1);
  drumAngle = std::fmod(drumAngle + m * drumSpeed, fullTurn);
  hornAngle = std::fmod(hornAngle + m * hornSpeed, fullTurn);
}
