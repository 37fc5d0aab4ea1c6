// Render cost of KestrinAU through our Audio Unit layer, opened by the test
// host as a host opens it: one held note, slices of 64, 256 and 1024 frames
// into two buffers, with and without a controller and a pitch-wheel message
// before every slice. Reported as a real-time factor at 44100 Hz (seconds of
// audio rendered per second of CPU time).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AuHost.h"

namespace {

using qnl::host::AuBundle;
using qnl::host::AuInstance;

constexpr double kRate = 44100.0;

void render(benchmark::State& state, bool midi) {
  const auto slice = static_cast<UInt32>(state.range(0));
  std::string error;
  auto bundle = AuBundle::open(KESTRIN_AU_BUNDLE_PATH, error);
  auto au = bundle ? AuInstance::open(bundle->instrument(), error) : nullptr;
  if (!au || au->start(kRate, slice) != noErr) {
    state.SkipWithError(error.empty() ? "KestrinAU does not start" : error.c_str());
    return;
  }
  au->midi(0x90, 57, 100);
  for (int i = 0; i < 100; ++i) au->render(slice, 2);  // into the sustained part

  int n = 0;
  for (auto _ : state) {
    if (midi) {
      au->midi(0xB0, 1, static_cast<uint8_t>(n & 0x7F));
      au->midi(0xE0, 0, static_cast<uint8_t>(64 + (n & 7)));
      ++n;
    }
    au->render(slice, 2);
    benchmark::DoNotOptimize(au->output(0));
  }
  const double samples = static_cast<double>(state.iterations()) * slice;
  state.counters["realtime_x"] = benchmark::Counter(samples / kRate, benchmark::Counter::kIsRate);
}

void BM_KestrinAU_Render(benchmark::State& state) {
  render(state, false);
}
void BM_KestrinAU_RenderWithMidi(benchmark::State& state) {
  render(state, true);
}

BENCHMARK(BM_KestrinAU_Render)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(BM_KestrinAU_RenderWithMidi)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace
