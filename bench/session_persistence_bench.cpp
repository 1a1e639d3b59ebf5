// Saving and restoring 500 chats of 200 timeline entries each: the start of
// a service with a full history (goal: restored in at most 200 ms, and the
// process under 100 MiB; rss_mib is the whole benchmark process's resident
// size with the history restored, as the process holds it after the timed
// restores: an upper bound. The service host's own figure is in
// store_history_bench.cpp). A damaged file whose damage nests deeply is
// read around in time linear in the damage's size. The saves after single
// events write in proportion to the chat that changed, at 500 and 2,000 chats.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "core/model/session_persistence.h"
#include "core/model/session_store.h"
#include "support/full_history.h"

namespace {

using namespace quillaro;

std::filesystem::path benchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// This process's resident size, from /proc/self/statm.
double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_RestoreFullHistory(benchmark::State& state) {
    auto folder = benchFolder();
    SessionPersistence persistence(folder / "sessions.json");
    persistence.save(bench::fullHistory());
    ManualClock clock;
    for (auto _ : state) {
        SessionStore store(clock);
        store.restore(persistence.load());
        benchmark::DoNotOptimize(store.session({AgentKind::claude, "session-1"}));
    }
    SessionStore kept(clock);
    kept.restore(persistence.load());
    state.counters["rss_mib"] = residentMiB();
    std::filesystem::remove_all(folder);
}

void BM_SaveFullHistory(benchmark::State& state) {
    auto folder = benchFolder();
    SessionPersistence persistence(folder / "sessions.json");
    ManualClock clock;
    SessionStore store(clock);
    store.restore(bench::fullHistory());
    for (auto _ : state) persistence.save(store.snapshot());
    std::filesystem::remove_all(folder);
}

// This process's bytes written to files so far (the "wchar" of
// /proc/self/io: what the write calls passed, whatever the file system).
double bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string name;
    double value = 0;
    while (io >> name >> value)
        if (name == "wchar:") return value;
    return 0;
}

// The save that follows one event, as the service makes it (from the
// store's records) after each change, with a history of range(0) chats:
// bytes_per_event is what the saves write to files on average, the whole
// file's writes (once the journal has grown to half of it) shared out
// among the events before them.
void BM_SaveFullHistoryAfterOneChange(benchmark::State& state) {
    auto folder = benchFolder();
    SessionPersistence persistence(folder / "sessions.json");
    const std::vector<Session> history = bench::fullHistory(1'700'000'000, int(state.range(0)));
    ManualClock clock(history.front().lastActivityAt);
    SessionStore store(clock);
    store.restore(history);
    persistence.saveRecords(store.chats());
    AgentEvent event;
    event.agent = AgentKind::claude;
    event.sessionId = "session-0";
    event.kind = EventKind::toolFinished;
    event.title = "Ran npm test";
    const double before = bytesWritten();
    for (auto _ : state) {
        state.PauseTiming();
        event.receivedAt = clock.now();
        store.apply(event);
        state.ResumeTiming();
        persistence.saveRecords(store.chats());
    }
    state.counters["bytes_per_event"] = (bytesWritten() - before) / double(state.iterations());
    state.counters["file_bytes"] = double(std::filesystem::file_size(folder / "sessions.json"));
    std::filesystem::remove_all(folder);
}

// The full history with deeply nested damage of the given size in its middle.
void BM_RestoreAroundNestedDamage(benchmark::State& state) {
    auto folder = benchFolder();
    SessionPersistence persistence(folder / "sessions.json");
    persistence.save(bench::fullHistory());
    std::string text;
    {
        std::ifstream in(folder / "sessions.json", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string damage;
    while (damage.size() < static_cast<size_t>(state.range(0))) damage += R"({"a":)";
    const size_t middle = text.find("},{\"key\"", text.size() / 2) + 2;
    std::ofstream(folder / "sessions.json", std::ios::binary | std::ios::trunc)
        << text.substr(0, middle) << damage << "," << text.substr(middle);
    for (auto _ : state) benchmark::DoNotOptimize(SessionPersistence(folder / "sessions.json").load());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_RestoreFullHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreAroundNestedDamage)->Arg(100'000)->Arg(400'000)->Arg(1'600'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFullHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFullHistoryAfterOneChange)->Arg(500)->Arg(2000)->Iterations(8000)->Unit(benchmark::kMillisecond);

}  // namespace
