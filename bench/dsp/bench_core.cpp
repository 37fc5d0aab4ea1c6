#include <benchmark/benchmark.h>

#include "CHPFilter.h"

static void BM_CHPFilter(benchmark::State& state)
{
    CHPFilter hp(1000.0f, 44100.0f);
    float x = 0.0f;
    for (auto _ : state) {
        x = hp.HP_filter(x * 0.5f + 0.25f);
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CHPFilter);
