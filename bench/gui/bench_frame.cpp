// The editor kit's costs on the user-interface thread: an idle call with
// nothing to draw, one control redrawn, the whole editor-sized frame drawn,
// and a frame built and deleted (an editor's open and close).

#include <benchmark/benchmark.h>

#include "CBitmap.h"
#include "CFrame.h"
#include "Controls.h"

namespace {

constexpr int kWidth = 898;
constexpr int kHeight = 288;

// A frame the size of the solo synthesizer's editor with 80 film-strip
// controls on a background.
struct Panel {
  Panel() : frame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr) {
    CBitmap* back = new CBitmap(kWidth, kHeight);
    frame.setBackground(back);
    back->forget();
    CBitmap* strip = new CBitmap(18, 40);
    for (int i = 0; i < 80; ++i) {
      const int x = 10 + (i % 40) * 22, y = 20 + (i / 40) * 120;
      auto* b = new CMovieButton(CRect(x, y, x + 18, y + 20), nullptr, i, 20, strip);
      frame.addView(b);
      buttons.push_back(b);
    }
    strip->forget();
    frame.idle();
  }
  CFrame frame;
  std::vector<CMovieButton*> buttons;
};

void IdleWithNothingPending(benchmark::State& state) {
  Panel p;
  for (auto _ : state) benchmark::DoNotOptimize(p.frame.idle());
}
BENCHMARK(IdleWithNothingPending);

void IdleAfterOneControlChanged(benchmark::State& state) {
  Panel p;
  float v = 0.0f;
  for (auto _ : state) {
    v = 1.0f - v;
    p.buttons[17]->setValue(v);
    benchmark::DoNotOptimize(p.frame.idle());
  }
}
BENCHMARK(IdleAfterOneControlChanged);

void WholeFrameDrawn(benchmark::State& state) {
  Panel p;
  for (auto _ : state) p.frame.draw();
}
BENCHMARK(WholeFrameDrawn);

void FrameBuiltAndDeleted(benchmark::State& state) {
  for (auto _ : state) {
    Panel p;
    benchmark::DoNotOptimize(p.frame.getSurface());
  }
}
BENCHMARK(FrameBuiltAndDeleted);

}  // namespace
