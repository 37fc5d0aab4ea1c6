// Render cost of the solo-voice engine: one held note per voice, plain and
// with every performance effect switched on and driven by the wheel.
// Reported as nanoseconds per sample and as a real-time factor at 44100 Hz
// (seconds of audio rendered per second of CPU time).

#include <benchmark/benchmark.h>

#include <vector>

#include "KestrinXtproc.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;

void prepare(KestrinXtproc& e, int voice, bool effects) {
  e.setSAMPLERATEparams(static_cast<float>(kRate));
  e.setLevel(0.8f);
  e.setExpression(1.0f);
  e.setBrilliance(0.5f);
  e.setOctaveTranspose(2.0f);
  e.setVoice(voice);
  if (effects) {
    e.setEffectAmount(1.0f);
    e.setPitchBendEffectSw(1);
    e.setWowEffectSw(1);
    e.setGrowlEffectSw(1);
    e.setBrillianceEffectSw(1);
    e.setVolumeEffectSw(1);
    e.setVibratoEffectSw(1);
    e.setPortamentoSw(1);
    e.setPortamentoRatio(0.3f);
    e.setModulationWheel(0.6f);
    e.setPitchBender(0.2f);
  }
  e.noteOn(57, 100, 0);
}

void render(benchmark::State& state, bool effects) {
  const int voice = static_cast<int>(state.range(0));
  KestrinXtproc engine;
  prepare(engine, voice, effects);
  std::vector<float> left(kBlock), right(kBlock);
  // Past the attack, into the sustained part of the note.
  for (int i = 0; i < 40; ++i) engine.doProcess(left.data(), right.data(), kBlock, 1);

  for (auto _ : state) {
    engine.doProcess(left.data(), right.data(), kBlock, 1);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  const double samples = static_cast<double>(state.iterations()) * kBlock;
  state.SetLabel(KestrinXtproc::voiceName(voice));
  // CPU time per sample (shown with its SI prefix, e.g. "140ns") and
  // seconds of audio per CPU second.
  state.counters["per_sample"] =
      benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_x"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
}

void BM_HeldNote(benchmark::State& state) {
  render(state, false);
}
void BM_HeldNoteEffects(benchmark::State& state) {
  render(state, true);
}

}  // namespace

BENCHMARK(BM_HeldNote)->DenseRange(0, KestrinXtproc::kNumVoices - 1);
BENCHMARK(BM_HeldNoteEffects)->DenseRange(0, KestrinXtproc::kNumVoices - 1);
