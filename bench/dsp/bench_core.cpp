// Per-sample cost of the core DSP classes at 44100 Hz. Each iteration runs
// 256 samples from a prepared input; the "per_sample" counter gives the time
// of one sample.
#include <benchmark/benchmark.h>

#include <cmath>

#include "CADSR_EG.h"
#include "CAR_EG.h"
#include "CHPFilter.h"
#include "CLFO.h"
#include "CLPFilter.h"
#include "CResampling.h"
#include "CResonator.h"
#include "CVCA.h"
#include "CVCF.h"
#include "CVCO.h"

namespace {
// The float rate is also the divisor in the sine below and the table step in BM_CVCO, so changing
// it moves their pitch as well as the filter and envelope timing.
constexpr float kRate = 44100.0f;
constexpr int kFrames = 256;

struct Input {
  float x[kFrames];
  Input() {
    for (int i = 0; i < kFrames; ++i)
      x[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 220.0 * i / kRate));
  }
};
const Input kInput;

// Runs step(i) for the 256 frames of every iteration and sums its results,
// so that nothing is optimised away.
template <class Step>
void runFrames(benchmark::State& state, Step step) {
  for (auto _ : state) {
    decltype(step(0)) acc{};
    for (int i = 0; i < kFrames; ++i) acc += step(i);
    benchmark::DoNotOptimize(acc);
  }
  state.counters["per_sample"] = benchmark::Counter(
      kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
}  // namespace

static void BM_CHPFilter(benchmark::State& state) {
  CHPFilter hp(1000.0f, kRate);
  runFrames(state, [&](int i) { return hp.HP_filter(kInput.x[i]); });
}
BENCHMARK(BM_CHPFilter);

static void BM_CLPFilter(benchmark::State& state) {
  CLPFilter lp(5000.0f, kRate);
  runFrames(state, [&](int i) { return lp.LP_filter(kInput.x[i]); });
}
BENCHMARK(BM_CLPFilter);

static void BM_CResampling_Linear(benchmark::State& state) {
  CResampling rs(31);
  float table[1024];
  for (int i = 0; i < 1024; ++i) table[i] = static_cast<float>(i) / 512.0f - 1.0f;
  double pos = 0.0;
  runFrames(state, [&](int) {
    pos += 10.2;
    if (pos >= 1024.0) pos -= 1024.0;
    return rs.sampleComputeLinear(pos, 1024, table, true);
  });
}
BENCHMARK(BM_CResampling_Linear);

static void BM_CVCO(benchmark::State& state) {
  CVCO vco(kRate);
  vco.resetPulseWaveform();
  vco.setPulseWaveform(64, 0, 32);
  const double inc = 1024.0 * 440.0 / kRate;
  runFrames(state, [&](int i) {
    float saw, pulse;
    vco.VCO_Saw_Pulse(inc, kInput.x[i], true, &saw, &pulse);
    return saw + pulse;
  });
}
BENCHMARK(BM_CVCO);

static void BM_CVCF(benchmark::State& state) {
  CVCF vcf(kRate);
  runFrames(state,
            [&](int i) { return vcf.VCF(kInput.x[i], 800.0f + 2000.0f * kInput.x[i], 0.7f); });
}
BENCHMARK(BM_CVCF);

static void BM_CVCA(benchmark::State& state) {
  CVCA vca;
  runFrames(state, [&](int i) { return vca.VCA(kInput.x[i], 0.0, 2.5f); });
}
BENCHMARK(BM_CVCA);

static void BM_CADSR_EG(benchmark::State& state) {
  CADSR_EG env(kRate);
  env.setAttack(0.01f);
  env.setDecay(0.3f);
  env.setSustain(0.6f);
  env.setRelease(0.5f);
  env.setSR(4.0f);
  long n = 0;
  runFrames(state, [&](int) {
    const long t = n++ % 44100;
    return env.ADSR_EG(t < 30000, t == 0, false);
  });
}
BENCHMARK(BM_CADSR_EG);

static void BM_CAR_EG(benchmark::State& state) {
  CAR_EG env(kRate);
  env.setAttack(0.005f);
  env.setRelease(0.2f);
  long n = 0;
  runFrames(state, [&](int) { return env.AR_EG(n++ % 44100 < 30000, false); });
}
BENCHMARK(BM_CAR_EG);

static void BM_CLFO(benchmark::State& state) {
  CLFO lfo(kRate);
  lfo.SetRate(0.2f);
  lfo.SetInitialDly(0.0f);
  const unsigned char shape = static_cast<unsigned char>(state.range(0));
  runFrames(state, [&](int) {
    bool restart = false;
    return lfo.LFO(shape, &restart);
  });
}
BENCHMARK(BM_CLFO)->Arg(0)->Arg(1);  // cosine, triangle

static void BM_CResonator(benchmark::State& state) {
  CResonator res(344.0f, 4680.0f, 0.78f, kRate);
  runFrames(state, [&](int i) { return res.Resonator(kInput.x[i]); });
}
BENCHMARK(BM_CResonator);
