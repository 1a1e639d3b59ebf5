// Reading Codex's config.toml when it is large: many keys in one table, and
// many tables. Keys are looked up by name, so both grow linearly with the
// file (a lookup along each table's keys took 6-10 s for 80,000 keys and
// over a minute and a half for 200,000 tables).
#include <benchmark/benchmark.h>

#include <string>

#include "core/connections/toml_document.h"

namespace {

std::string manyKeys(int count) {
    std::string text = "[features]\n";
    for (int i = 0; i < count; ++i) text += "k" + std::to_string(i) + " = 1\n";
    return text + "hooks = false\n";
}

std::string manyTables(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "[t" + std::to_string(i) + "]\n";
    return text + "[features]\nhooks = false\n";
}

void BM_ManyKeys(benchmark::State& state) {
    const std::string text = manyKeys(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(quillaro::TOMLDocument::parse(text));
}
BENCHMARK(BM_ManyKeys)->Arg(1000)->Arg(80'000)->Unit(benchmark::kMillisecond);

void BM_ManyTables(benchmark::State& state) {
    const std::string text = manyTables(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(quillaro::TOMLDocument::parse(text));
}
BENCHMARK(BM_ManyTables)->Arg(1000)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
