// Parsing and printing a 1 MB document with our JSON value, next to the same
// work with nlohmann::json as a yardstick.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/json/json_value.h"

namespace {

// Adds whole session objects until the text reaches 1,048,576 bytes. The size is checked before
// each one, so the result overshoots by at most one object plus the closing brackets.
std::string makeDocument() {
    std::string text = "{\"sessions\":[";
    for (int i = 0; text.size() < (1 << 20); ++i) {
        // No comma before the first object, since a leading one would make the array invalid JSON.
        if (i) text += ',';
        text += "{\"key\":{\"agent\":\"claude\",\"id\":\"session-" + std::to_string(i) +
                "\"},\"title\":\"Fix the build \\u00e9\",\"startedAt\":1700000000." + std::to_string(i % 10) +
                ",\"timeline\":[{\"kind\":\"shell\",\"text\":\"ls -la \\/tmp\",\"detail\":null,\"ok\":true}]}";
    }
    return text + "]}";
}

// Built on the first call and then shared, so both libraries work on the same bytes.
const std::string& document() {
    static const std::string text = makeDocument();
    return text;
}

void BM_QuillaroParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quillaro::JSONValue::parse(document()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void BM_QuillaroPrint(benchmark::State& state) {
    // Parsed before the loop, so only the printing is timed.
    auto value = *quillaro::JSONValue::parse(document());
    for (auto _ : state) benchmark::DoNotOptimize(value.compact());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void BM_NlohmannParse(benchmark::State& state) {
    // ordered_json keeps keys in document order, where plain nlohmann::json would sort them.
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(document()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void BM_NlohmannPrint(benchmark::State& state) {
    auto value = nlohmann::ordered_json::parse(document());
    for (auto _ : state) benchmark::DoNotOptimize(value.dump());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

BENCHMARK(BM_QuillaroParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuillaroPrint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannPrint)->Unit(benchmark::kMillisecond);

}  // namespace
