#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CChorus.h"
#include "CDelay.h"
#include "COverdrive.h"
#include "CPhaser.h"
#include "CReverb.h"
#include "CRotary.h"
#include "CThreeBandEq.h"
#include "CVibrato.h"

// Cost of one stereo block of 256 frames, processed in place as the output
// sections do. The items counted are frames.
namespace {

constexpr int kBlock = 256;

struct Block {
  std::vector<float> l, r, srcL, srcR;
  float* io[2];
  explicit Block(float sampleRate)
      : l(kBlock), r(kBlock), srcL(kBlock), srcR(kBlock), io{l.data(), r.data()} {
    for (int i = 0; i < kBlock; ++i) {
      srcL[i] = static_cast<float>(0.5 * std::sin(i * 2.0 * 3.14159265 * 440.0 / sampleRate));
      srcR[i] = static_cast<float>(0.5 * std::sin(i * 2.0 * 3.14159265 * 660.0 / sampleRate));
    }
  }
  void refill() {
    std::copy(srcL.begin(), srcL.end(), l.begin());
    std::copy(srcR.begin(), srcR.end(), r.begin());
  }
};

template <class F>
void runBlocks(benchmark::State& state, Block& b, F process) {
  for (auto _ : state) {
    b.refill();
    process(b.io);
    benchmark::DoNotOptimize(b.l.data());
    benchmark::DoNotOptimize(b.r.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

}  // namespace

static void BM_CChorus(benchmark::State& state) {
  CChorus fx(6.8f, 44100.0f);
  fx.SetDepth(0.7f);
  Block b(44100.0f);
  runBlocks(state, b, [&](float** io) { fx.Chorus(io, io, kBlock); });
}
BENCHMARK(BM_CChorus);

static void BM_CPhaser(benchmark::State& state) {
  CPhaser fx(0.3f, 44100.0f);
  fx.SetDepth(0.7f);
  Block b(44100.0f);
  runBlocks(state, b, [&](float** io) { fx.Phaser(io, io, kBlock); });
}
BENCHMARK(BM_CPhaser);

static void BM_CVibrato(benchmark::State& state) {
  CVibrato fx(6.8f, 44100.0f);
  fx.SetDepth(0.6f);
  fx.SetVibratoChorusSw(state.range(0) != 0);
  Block b(44100.0f);
  runBlocks(state, b, [&](float** io) { fx.Vibrato(io, io, kBlock); });
}
BENCHMARK(BM_CVibrato)->ArgName("chorus")->Arg(0)->Arg(1);

static void BM_COverdrive(benchmark::State& state) {
  COverdrive fx(44100.0f);
  fx.setParameter(0, 0.6f);
  fx.setParameter(1, 0.4f);
  fx.setParameter(2, 0.7f);
  Block b(44100.0f);
  runBlocks(state, b, [&](float** io) { fx.Overdrive(io, io, kBlock); });
}
BENCHMARK(BM_COverdrive);

static void BM_CReverb(benchmark::State& state) {
  const float sr = static_cast<float>(state.range(0));
  CReverb fx(44100.0f);
  fx.SetFrequencies(sr);
  fx.SetDepth(0.5f);
  Block b(sr);
  runBlocks(state, b, [&](float** io) { fx.Reverb(io, io, kBlock); });
}
BENCHMARK(BM_CReverb)->ArgName("rate")->Arg(44100)->Arg(96000);

// The tail long after the last note: the ring has flushed to zero.
static void BM_CReverbSilentTail(benchmark::State& state) {
  CReverb fx(44100.0f);
  fx.SetDepth(0.5f);
  Block b(44100.0f);
  std::fill(b.srcL.begin(), b.srcL.end(), 0.0f);
  std::fill(b.srcR.begin(), b.srcR.end(), 0.0f);
  b.refill();
  b.l[0] = 1.0f;
  fx.Reverb(b.io, b.io, kBlock);
  for (int i = 0; i < 44100 * 60 / kBlock; ++i) {
    b.refill();
    fx.Reverb(b.io, b.io, kBlock);
  }
  runBlocks(state, b, [&](float** io) { fx.Reverb(io, io, kBlock); });
}
BENCHMARK(BM_CReverbSilentTail);

static void BM_CRotary(benchmark::State& state) {
  const float sr = static_cast<float>(state.range(0));
  CRotary fx(44100.0f);
  fx.SetFrequencies(sr);
  fx.setSpeed(1);
  Block b(sr);
  runBlocks(state, b, [&](float** io) { fx.Rotary(io, io, kBlock, true); });
}
BENCHMARK(BM_CRotary)->ArgName("rate")->Arg(44100)->Arg(96000);

static void BM_CThreeBandEq(benchmark::State& state) {
  CThreeBandEq eqL(44100.0f), eqR(44100.0f);
  eqL.set_lowGain(0.8f);
  eqR.set_lowGain(0.8f);
  Block b(44100.0f);
  runBlocks(state, b, [&](float** io) {
    for (int i = 0; i < kBlock; ++i) {
      io[0][i] = eqL.do_3band(io[0][i]);
      io[1][i] = eqR.do_3band(io[1][i]);
    }
  });
}
BENCHMARK(BM_CThreeBandEq);

static void BM_CThreeBandEqBass(benchmark::State& state) {
  CThreeBandEq eq(44100.0f);
  eq.set_lowGain(0.8f);
  Block b(44100.0f);
  runBlocks(state, b, [&](float** io) {
    for (int i = 0; i < kBlock; ++i) io[0][i] = io[1][i] = eq.bass(io[0][i]);
  });
}
BENCHMARK(BM_CThreeBandEqBass);

static void BM_CDelay(benchmark::State& state) {
  CDelay fx(44100.0f);
  fx.SetDepth(0.5f);
  fx.SetFeedback(0.6f);
  fx.SetRate(0.7f);
  Block b(44100.0f);
  runBlocks(state, b, [&](float** io) { fx.Delay(io, io, kBlock); });
}
BENCHMARK(BM_CDelay);
