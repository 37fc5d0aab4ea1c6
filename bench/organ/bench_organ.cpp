// The organ's sound at 44100 Hz in blocks of 256 frames, with percussion,
// vibrato/chorus, overdrive, rotary and reverb on and every drawbar out.
// Each benchmark reports cpu_per_audio_s, the CPU seconds spent per second
// of audio, and worst_block_ratio, the CPU time of the slowest block over
// the block's duration. Keys are struck again every two seconds (with a
// short gap, so the percussion triggers each time).

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "OrganRig.h"

namespace {

using organ_test::OrganRig;

constexpr float kRate = 44100.0f;
constexpr int kBlock = 256;
constexpr int kCycleBlocks = 344;  // about two seconds
constexpr int kGapBlocks = 4;      // keys up for about 23 ms

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::unique_ptr<OrganRig> makeOrgan() {
  auto rig = std::make_unique<OrganRig>(kRate);
  rig->rawOutput = false;
  for (int i = 0; i < 9; ++i) rig->upper().setUpperDrawbar(i, 8.0f);
  for (int i = 0; i < 7; ++i) rig->lower().setLowerDrawbar(i, 8.0f);
  rig->pedal().setPedalDrawbar(1.0f);
  rig->upper().setPerc2ndHarmonic(true);
  rig->upper().setPerc3rdHarmonic(true);
  rig->upper().setPercFastDecay(false);
  for (OrganManual& m : rig->manuals) m.getToneGenerator().setKeyClick(true);
  OrganEffects& fx = rig->effects;
  fx.setLevel(0.5f);
  fx.setVibratoNormal(true);
  fx.setVibratoChorus(true);
  fx.setOverdrive(true);
  fx.setSaturation(0.4f);
  fx.setOverdriveTone(0.5f);
  fx.setOverdriveGain(0.7f);
  fx.setRotator(true);
  fx.setRotorSpeed(true);
  fx.setReverb1(true);
  fx.setReverb2(true);
  return rig;
}

struct Keys {
  int channel;
  std::vector<int> notes;
};

// Ten keys: a spread chord on the upper manual; the lower and pedal
// manuals take their own ten for the 30-key case.
const Keys kUpperKeys{0, {48, 52, 55, 60, 64, 67, 72, 76, 79, 84}};
const Keys kLowerKeys{1, {41, 45, 48, 53, 57, 60, 65, 69, 72, 77}};
const Keys kPedalKeys{2, {24, 26, 28, 29, 31, 33, 35, 36, 38, 40}};

void strike(OrganRig& rig, const std::vector<Keys>& keys, bool down) {
  for (const Keys& k : keys) {
    for (int n : k.notes) down ? rig.keyDown(k.channel, n) : rig.keyUp(k.channel, n);
  }
}

// Renders blocks while the benchmark runs; `perBlock` may change settings
// before each block.
template <class PerBlock>
void run(benchmark::State& state, const std::vector<Keys>& keys, PerBlock&& perBlock) {
  auto rig = makeOrgan();
  std::vector<float> left(kBlock), right(kBlock);
  float* outputs[2] = {left.data(), right.data()};
  long block = 0;
  double worst = 0.0;
  strike(*rig, keys, true);
  for (int i = 0; i < 8; ++i) rig->processReplacing(nullptr, outputs, kBlock);
  for (auto _ : state) {
    const long phase = block % kCycleBlocks;
    if (phase == kCycleBlocks - kGapBlocks) strike(*rig, keys, false);
    if (phase == 0) strike(*rig, keys, true);
    perBlock(*rig, block);
    const double start = threadSeconds();
    rig->processReplacing(nullptr, outputs, kBlock);
    worst = std::max(worst, threadSeconds() - start);
    benchmark::DoNotOptimize(left.data());
    ++block;
  }
  const double blockSeconds = kBlock / static_cast<double>(kRate);
  state.counters["cpu_per_audio_s"] = benchmark::Counter(
      blockSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["worst_block_ratio"] = worst / blockSeconds;
}

void noChange(OrganRig&, long) {}

void BM_OrganChord10Upper(benchmark::State& state) {
  run(state, {kUpperKeys}, noChange);
}
BENCHMARK(BM_OrganChord10Upper)->MinTime(3.0);

void BM_OrganChord30ThreeManuals(benchmark::State& state) {
  run(state, {kUpperKeys, kLowerKeys, kPedalKeys}, noChange);
}
BENCHMARK(BM_OrganChord30ThreeManuals)->MinTime(3.0);

// One upper drawbar moves every block: every voice refills its ring.
void BM_OrganChord10DrawbarSweep(benchmark::State& state) {
  run(state, {kUpperKeys}, [](OrganRig& rig, long block) {
    const int drawbar = static_cast<int>(block % 9);
    rig.upper().setUpperDrawbar(drawbar, static_cast<float>((block / 9) % 9));
  });
}
BENCHMARK(BM_OrganChord10DrawbarSweep)->MinTime(3.0);

// The cost follows the keys held.
void BM_OrganKeysHeld(benchmark::State& state) {
  Keys keys{0, {}};
  for (int i = 0; i < state.range(0); ++i) keys.notes.push_back(kUpperKeys.notes[i]);
  run(state, {keys}, noChange);
}
BENCHMARK(BM_OrganKeysHeld)->Arg(0)->Arg(1)->Arg(5)->Arg(10)->MinTime(1.0);

// Silence long after the last note: the output section is idle.
void BM_OrganSilenceAfterTail(benchmark::State& state) {
  auto rig = makeOrgan();
  std::vector<float> left(kBlock), right(kBlock);
  float* outputs[2] = {left.data(), right.data()};
  strike(*rig, {kUpperKeys}, true);
  for (int i = 0; i < 200; ++i) rig->processReplacing(nullptr, outputs, kBlock);
  strike(*rig, {kUpperKeys}, false);
  for (int i = 0; i < 172 * 30; ++i) rig->processReplacing(nullptr, outputs, kBlock);
  for (auto _ : state) {
    rig->processReplacing(nullptr, outputs, kBlock);
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["cpu_per_audio_s"] = benchmark::Counter(
      kBlock / static_cast<double>(kRate),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["idle"] = rig->effects.isIdle() ? 1 : 0;
}
BENCHMARK(BM_OrganSilenceAfterTail);

}  // namespace
