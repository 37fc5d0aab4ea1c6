// The organ at 44100 Hz in blocks of 256 frames, through the plug-in class
// as a host drives it: every drawbar out, percussion, vibrato/chorus,
// overdrive, rotary and both reverbs on. Each benchmark reports
// cpu_per_audio_s, the CPU seconds spent per second of audio,
// worst_block_ratio, the CPU time of the slowest block over the block's
// duration, and p999_block_ratio, the same for the block at the 99.9th
// percentile (the worst block also catches the machine's own interruptions,
// which the thread's CPU clock counts). Keys are struck again every two seconds (with a short gap,
// so the percussion triggers each time).

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "OrganPluginGui.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 256;
constexpr int kCycleBlocks = 344;  // about two seconds
constexpr int kGapBlocks = 4;      // keys up for about 23 ms

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Keys {
  int channel;
  std::vector<int> notes;
};

// Ten keys: a spread chord on the upper manual (MIDI channel 1); the lower
// (2) and pedal (3) manuals take their own ten for the 30-key case.
const Keys kUpperKeys{0, {48, 52, 55, 60, 64, 67, 72, 76, 79, 84}};
const Keys kLowerKeys{1, {41, 45, 48, 53, 57, 60, 65, 69, 72, 77}};
const Keys kPedalKeys{2, {24, 26, 28, 29, 31, 33, 35, 36, 38, 40}};

// The organ as a host has it: started, one block of events at a time.
class Organ {
 public:
  Organ() : plugin(std::make_unique<OrganPluginGui>(nullptr)) {
    plugin->setSampleRate(kRate);
    plugin->setBlockSize(kBlock);
    plugin->resume();
    for (int i = 13; i <= 21; ++i) plugin->setParameter(i, 1.0f);  // upper drawbars
    for (int i = 6; i <= 12; ++i) plugin->setParameter(i, 1.0f);   // lower drawbars
    const int on[] = {24, 25, 28, 30, 31, 32, 52, 53, 62, 67};
    for (int i : on) plugin->setParameter(i, 1.0f);  // percussion, effects, key click
    plugin->setParameter(26, 0.0f);                  // slow percussion decay
    events.reserve(64);
    render();
  }

  void strike(const std::vector<Keys>& keys, bool down) {
    for (const Keys& k : keys) {
      for (int n : k.notes) add((down ? 0x90 : 0x80) | k.channel, n, down ? 100 : 0);
    }
  }
  void add(int status, int data1, int data2) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    events.push_back(e);
  }
  // One block: the pending events, then the audio. Returns its CPU time.
  double render() {
    const double start = threadSeconds();
    if (!events.empty()) {
      // The host's list: the header, then one pointer per event.
      const std::size_t count = std::min<std::size_t>(events.size(), kMaxEvents);
      auto* list = reinterpret_cast<VstEvents*>(listStorage);
      list->numEvents = static_cast<int32_t>(count);
      list->reserved = 0;
      auto* slots = reinterpret_cast<VstEvent**>(listStorage + offsetof(VstEvents, events));
      for (std::size_t i = 0; i < count; ++i) slots[i] = reinterpret_cast<VstEvent*>(&events[i]);
      plugin->processEvents(list);
      events.clear();
    }
    float* outputs[2] = {left, right};
    plugin->processReplacing(nullptr, outputs, kBlock);
    benchmark::DoNotOptimize(left[0]);
    return threadSeconds() - start;
  }

  static constexpr std::size_t kMaxEvents = 64;
  std::unique_ptr<OrganPluginGui> plugin;
  std::vector<VstMidiEvent> events;
  alignas(VstEvents) unsigned char listStorage[offsetof(VstEvents, events) +
                                               kMaxEvents * sizeof(VstEvent*)] = {};
  float left[kBlock] = {};
  float right[kBlock] = {};
};

void report(benchmark::State& state, std::vector<double>& blockTimes) {
  const double blockSeconds = kBlock / static_cast<double>(kRate);
  state.counters["cpu_per_audio_s"] = benchmark::Counter(
      blockSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (blockTimes.empty()) return;
  std::sort(blockTimes.begin(), blockTimes.end());
  const std::size_t p999 = blockTimes.size() * 999 / 1000;
  state.counters["worst_block_ratio"] = blockTimes.back() / blockSeconds;
  state.counters["p999_block_ratio"] = blockTimes[p999] / blockSeconds;
}

// Renders blocks while the benchmark runs; `perBlock` may change settings
// before each block.
template <class PerBlock>
void run(benchmark::State& state, const std::vector<Keys>& keys, PerBlock&& perBlock) {
  Organ organ;
  organ.strike(keys, true);
  for (int i = 0; i < 8; ++i) organ.render();
  long block = 0;
  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state) {
    const long phase = block % kCycleBlocks;
    if (phase == kCycleBlocks - kGapBlocks) organ.strike(keys, false);
    if (phase == 0) organ.strike(keys, true);
    perBlock(organ, block);
    const double t = organ.render();
    if (times.size() < times.capacity()) times.push_back(t);
    ++block;
  }
  report(state, times);
}

void noChange(Organ&, long) {}

void BM_OrganChord10Upper(benchmark::State& state) {
  run(state, {kUpperKeys}, noChange);
}
BENCHMARK(BM_OrganChord10Upper);

void BM_OrganChord30ThreeManuals(benchmark::State& state) {
  run(state, {kUpperKeys, kLowerKeys, kPedalKeys}, noChange);
}
BENCHMARK(BM_OrganChord30ThreeManuals);

// One upper drawbar moves every block (as a host's automation would): every
// voice of the manual refills its ring.
void BM_OrganChord10DrawbarSweep(benchmark::State& state) {
  run(state, {kUpperKeys}, [](Organ& organ, long block) {
    const int drawbar = static_cast<int>(block % 9);
    organ.plugin->setParameter(13 + drawbar, static_cast<float>((block / 9) % 9) / 8.0f);
  });
}
BENCHMARK(BM_OrganChord10DrawbarSweep);

// The cost follows the keys held.
void BM_OrganKeysHeld(benchmark::State& state) {
  Keys keys{0, {}};
  for (int i = 0; i < state.range(0); ++i) keys.notes.push_back(kUpperKeys.notes[i]);
  run(state, {keys}, noChange);
}
BENCHMARK(BM_OrganKeysHeld)->Arg(1)->Arg(5)->Arg(10);

// Silence long after the last note: the output section is idle.
void BM_OrganSilenceAfterTail(benchmark::State& state) {
  Organ organ;
  organ.strike({kUpperKeys}, true);
  for (int i = 0; i < 200; ++i) organ.render();
  organ.strike({kUpperKeys}, false);
  for (int i = 0; i < 172 * 30; ++i) organ.render();
  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state) {
    const double t = organ.render();
    if (times.size() < times.capacity()) times.push_back(t);
  }
  report(state, times);
}
BENCHMARK(BM_OrganSilenceAfterTail);

}  // namespace
