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
    auto saved = cursors_.find(key);
    // Only whole lines are taken; a line still being written is read again,
    // whole, next time, and one too long to be a wake-lock line is passed over.
    auto read = readNewLines(log, [&](int64_t size) -> LineCursor {
        // On a first look, and when the log gained more than a first look
        // reads, only its end tells the composers' states now.
        if (saved == cursors_.end() || size - saved->second.offset > kFirstReadBytes)
            return size > kFirstReadBytes ? LineCursor{size - kFirstReadBytes, true} : LineCursor{};
        return saved->second.offset > size ? LineCursor{} : saved->second;  // a shorter log was truncated or replaced
    }, kFirstReadBytes, kMaxLineBytes);
    if (!read) return;
    cursors_[key] = read->next;
    for (const std::string& bytes : read->lines) {
        if (bytes.find(kMarker) == std::string::npos) continue;
        // Bad bytes become U+FFFD and are passed on.
        const std::string line = repairUTF8(bytes);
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
