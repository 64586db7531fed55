// Splitting a script line into words and tails, against the number of words: linear time.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/script_driver.h"

namespace {

void BM_SplitWords(benchmark::State& state) {
    std::string line = "call Canvas/Panel Type.Operation";
    for (int64_t i = 0; i < state.range(0); ++i)
        line += " word" + std::to_string(i);
    line += " # a comment";
    std::vector<std::string_view> tails;
    for (auto _ : state) {
        tails.clear();
        benchmark::DoNotOptimize(app::SplitWords(line, &tails));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitWords)->RangeMultiplier(4)->Range(256, 65536)->Complexity(benchmark::oN);

}  // namespace
