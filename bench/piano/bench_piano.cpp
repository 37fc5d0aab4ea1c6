// The piano's render cost with 8, 32 and 128 held notes, with the default
// program and with phaser, chorus and reverb on, at 44100 and 96000 Hz in
// blocks of 256 frames. One iteration renders the first second of freshly
// struck notes (the notes are stopped and struck again, untimed, before
// each), so the reported CPU time is CPU seconds per audio second (its
// inverse is the multiple of real time, the counter x_realtime).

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
    // keys sound twice), after an all-notes-off.
    midi.resize(static_cast<std::size_t>(notes) + 1);
    midi[0] = message(0xB0, 123, 0);
    for (int i = 0; i < notes; ++i)
      midi[static_cast<std::size_t>(i) + 1] =
          message(0x90, static_cast<char>(36 + (i * 37) % 61), static_cast<char>(64 + i % 60));
    storage.resize(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
    events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = static_cast<int32_t>(midi.size());
    for (std::size_t i = 0; i < midi.size(); ++i)
      events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    blocksPerSecond = static_cast<int>(rate / kBlock + 0.5);
    strike();
    renderSecond();
  }

  static VstMidiEvent message(int status, char data1, char data2) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = data1;
    e.midiData[2] = data2;
    return e;
  }

  void strike() { plugin->processEvents(events); }

  void renderSecond() {
    float* outputs[2] = {left.data(), right.data()};
    for (int b = 0; b < blocksPerSecond; ++b) plugin->processReplacing(nullptr, outputs, kBlock);
  }

  std::unique_ptr<PianoPlugin> plugin;
  std::vector<float> left, right;
  std::vector<VstMidiEvent> midi;
  std::vector<char> storage;
  VstEvents* events = nullptr;
  int blocksPerSecond = 0;
};

void BM_PianoHeldNotes(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  const int notes = static_cast<int>(state.range(1));
  const bool effectsOn = state.range(2) != 0;
  Rig rig(rate, notes, effectsOn);
  for (auto _ : state) {
    state.PauseTiming();
    rig.strike();
    state.ResumeTiming();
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
