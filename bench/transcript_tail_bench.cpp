// Reading a very long transcript: a 200 MB chat file of which only the head
// and the last 6 MiB are read. The file is sparse (made in a temporary
// folder) with real JSON Lines in the parts that are read, so the numbers
// cover the reading, the line splitting and the parsing of what is kept.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/records/bounded_file.h"
#include "core/records/conversation_jsonl_reader.h"

namespace quillaro {
namespace {

constexpr int64_t kFileSize = 200LL * 1000 * 1000;

// JSON Lines of a busy chat: messages, tool calls and their results.
std::string chatLines(int64_t bytes) {
    std::string text;
    for (int i = 0; static_cast<int64_t>(text.size()) < bytes; ++i) {
        const std::string n = std::to_string(i);
        text += R"({"type":"user","timestamp":"2025-01-31T09:15:00.000Z","message":{"content":"Please look at step )" + n + R"("}})" "\n";
        text += R"({"type":"assistant","timestamp":"2025-01-31T09:15:01.000Z","message":{"content":[{"type":"text","text":"Working on it."},)"
                R"({"type":"tool_use","id":"t)" + n + R"(","name":"Edit","input":{"file_path":"src/file)" + n + R"(.ts","old_string":"a","new_string":"b"}}]}})" "\n";
        text += R"({"type":"user","timestamp":"2025-01-31T09:15:02.000Z","message":{"content":[{"type":"tool_result","tool_use_id":"t)" + n +
                R"(","content":")" + std::string(300, 'o') + R"("}]}})" "\n";
    }
    return text;
}

class LongTranscript {
public:
    LongTranscript() {
        char folder[] = "/tmp/qv-bench-XXXXXX";
        if (!::mkdtemp(folder)) return;
        folder_ = folder;
        path_ = folder_ / "long.jsonl";
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return;
        const std::string head = chatLines(BoundedFile::kHeadBytes + 4096);
        const std::string tail = "\n" + chatLines(BoundedFile::kTailBytes + 4096);
        ok_ = ::ftruncate(fd, kFileSize) == 0 &&
              ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
              ::pwrite(fd, tail.data(), tail.size(), kFileSize - static_cast<off_t>(tail.size())) == static_cast<ssize_t>(tail.size());
        ::close(fd);
    }
    ~LongTranscript() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    bool ok() const { return ok_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path folder_, path_;
    bool ok_ = false;
};

void BM_BoundedLinesOfLongTranscript(benchmark::State& state) {
    LongTranscript file;
    if (!file.ok()) return state.SkipWithError("could not make the transcript");
    for (auto _ : state) {
        auto lines = BoundedFile::lines(file.path());
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * (BoundedFile::kHeadBytes + BoundedFile::kTailBytes));
}
BENCHMARK(BM_BoundedLinesOfLongTranscript)->Unit(benchmark::kMillisecond);

void BM_ReadLongClaudeTranscript(benchmark::State& state) {
    LongTranscript file;
    if (!file.ok()) return state.SkipWithError("could not make the transcript");
    const ConversationJSONLReader reader(AgentKind::claude);
    size_t events = 0;
    for (auto _ : state) {
        TranscriptRead read = reader.read(file.path());
        events = read.events.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["events"] = static_cast<double>(events);
    state.SetBytesProcessed(state.iterations() * (BoundedFile::kHeadBytes + BoundedFile::kTailBytes));
}
BENCHMARK(BM_ReadLongClaudeTranscript)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillaro
