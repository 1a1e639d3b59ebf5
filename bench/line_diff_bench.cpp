// The line diff of a connect preview at the size guard's edge: two texts of
// 2,000 lines each (4,000,000 compared pairs) with scattered changes, and a
// typical settings file of a few hundred lines.
#include <benchmark/benchmark.h>

#include <string>

#include "core/connections/line_diff.h"

namespace {

std::string textOf(int lines, int changeEvery) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "  \"key" + std::to_string(i) + "\": " + (changeEvery && i % changeEvery == 0 ? "\"new\"" : "1") + ",\n";
    return text;
}

void BM_LineDiff(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string oldText = textOf(lines - 1, 0), newText = textOf(lines - 1, 37);
    for (auto _ : state) benchmark::DoNotOptimize(quillaro::LineDiff::diff(oldText, newText));
}
BENCHMARK(BM_LineDiff)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
