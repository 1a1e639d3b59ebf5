#include "core/service/cursor_log_watcher.h"

#include <algorithm>
#include <system_error>

#include "core/base/text.h"
#include "core/records/file_slice.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = "[ComposerWakelockManager]";
constexpr std::string_view kApprovalReason = "user-approval-requested";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::vector<std::string> entryNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        names.push_back(entry->path().filename().string());
    return names;
}

}  // namespace

CursorLogWatcher::CursorLogWatcher(const fs::path& home) : logsRoot_(home / ".config" / "Cursor" / "logs") {}

std::optional<std::string> CursorLogWatcher::value(std::string_view key, std::string_view line) {
    const std::string pattern = std::string(key) + "=";
    size_t at = line.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + pattern.size());
    if (rest.starts_with('"')) {
        size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(rest.substr(1, close - 1));
    }
    size_t end = std::find_if(rest.begin(), rest.end(), isSpace) - rest.begin();
    return std::string(rest.substr(0, end));
}

std::vector<fs::path> CursorLogWatcher::rendererLogs() const {
    // The log session folders are named by their start time: the greatest is the current one.
    std::optional<std::string> session;
    for (auto& name : entryNames(logsRoot_))
        if (!name.starts_with('.') && (!session || name > *session)) session = std::move(name);
    std::vector<fs::path> logs;
    if (!session) return logs;
    const fs::path folder = logsRoot_ / *session;
    for (const auto& name : entryNames(folder)) {
        if (!name.starts_with("window")) continue;
        fs::path log = folder / name / "renderer.log";
        std::error_code error;
        if (fs::is_regular_file(log, error)) logs.push_back(std::move(log));
    }
    return logs;
}

void CursorLogWatcher::read(const fs::path& log) {
    const std::string key = log.string();
    auto saved = offsets_.find(key);
    auto slice = readFileSlice(log, [&](int64_t size) -> int64_t {
        if (saved == offsets_.end()) return size >= kFirstReadBytes ? size - kFirstReadBytes : 0;
        return saved->second > size ? 0 : saved->second;  // a shorter log was truncated or replaced
    });
    if (!slice) return;
    // Only whole lines are taken; a line still being written is read again,
    // whole, next time. Bad bytes in whole lines become U+FFFD and are passed.
    size_t complete = slice->bytes.rfind('\n');
    complete = complete == std::string::npos ? 0 : complete + 1;
    offsets_[key] = slice->start + static_cast<int64_t>(complete);
    if (complete == 0) return;

    std::string text = repairUTF8(std::string_view(slice->bytes).substr(0, complete));
    for (std::string_view line : nonEmptyLines(text)) {
        if (line.find(kMarker) == std::string_view::npos) continue;
        auto reason = value("reason", line);
        auto composer = value("composerId", line);
        if (reason && composer) lastReason_[*composer] = *reason;
    }
}

std::set<std::string> CursorLogWatcher::waitingChats() {
    std::lock_guard lock(mutex_);
    for (const auto& log : rendererLogs()) read(log);
    std::set<std::string> waiting;
    for (const auto& [composer, reason] : lastReason_)
        if (reason == kApprovalReason) waiting.insert(composer);
    return waiting;
}

}  // namespace quillaro
