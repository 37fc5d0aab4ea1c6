// The piano's render cost with 8, 32 and 128 held notes, with the default
// program and with phaser, chorus and reverb on, at 44100 and 96000 Hz in
// blocks of 256 frames. One iteration renders one second of audio, so the
// reported CPU time is CPU seconds per audio second (its inverse is the
// multiple of real time, the counter x_realtime).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "PianoPlugin.h"

namespace {

constexpr int kBlock = 256;

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

struct Rig {
  Rig(double rate, int notes, bool effectsOn)
      : plugin(std::make_unique<PianoPlugin>(hostCallback)) {
    plugin->setSampleRate(static_cast<float>(rate));
    plugin->setBlockSize(kBlock);
    plugin->resume();
    if (effectsOn) {
      plugin->setParameter(piano::kPhaser, 1.0f);
      plugin->setParameter(piano::kChorus, 1.0f);
      plugin->setParameter(piano::kReverb, 1.0f);
    }
    left.assign(kBlock, 0.0f);
    right.assign(kBlock, 0.0f);
    // Held notes spread over the keyboard (with more than 61 notes some
    // keys sound twice).
    std::vector<VstMidiEvent> midi(static_cast<std::size_t>(notes));
    std::vector<VstEvent*> pointers;
    for (int i = 0; i < notes; ++i) {
      VstMidiEvent& e = midi[static_cast<std::size_t>(i)];
      e.type = kVstMidiType;
      e.byteSize = sizeof(VstMidiEvent);
      e.midiData[0] = static_cast<char>(0x90);
      e.midiData[1] = static_cast<char>(36 + (i * 37) % 61);
      e.midiData[2] = static_cast<char>(64 + i % 60);
      pointers.push_back(reinterpret_cast<VstEvent*>(&e));
    }
    std::vector<char> storage(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = notes;
    for (int i = 0; i < notes; ++i) events->events[i] = pointers[static_cast<std::size_t>(i)];
    plugin->processEvents(events);
    blocksPerSecond = static_cast<int>(rate / kBlock + 0.5);
    renderSecond();  // past the attacks
  }

  void renderSecond() {
    float* outputs[2] = {left.data(), right.data()};
    for (int b = 0; b < blocksPerSecond; ++b) plugin->processReplacing(nullptr, outputs, kBlock);
  }

  std::unique_ptr<PianoPlugin> plugin;
  std::vector<float> left, right;
  int blocksPerSecond = 0;
};

void BM_PianoHeldNotes(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  const int notes = static_cast<int>(state.range(1));
  const bool effectsOn = state.range(2) != 0;
  Rig rig(rate, notes, effectsOn);
  for (auto _ : state) {
    rig.renderSecond();
    benchmark::DoNotOptimize(rig.left.data());
    benchmark::ClobberMemory();
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PianoSilence(benchmark::State& state) {
  Rig rig(static_cast<double>(state.range(0)), 0, state.range(1) != 0);
  for (auto _ : state) {
    rig.renderSecond();
    benchmark::DoNotOptimize(rig.left.data());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// Arguments: sample rate, held notes, effects on.
BENCHMARK(BM_PianoHeldNotes)
    ->ArgNames({"rate", "notes", "effects"})
    ->ArgsProduct({{44100, 96000}, {8, 32, 128}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PianoSilence)
    ->ArgNames({"rate", "effects"})
    ->ArgsProduct({{44100, 96000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
