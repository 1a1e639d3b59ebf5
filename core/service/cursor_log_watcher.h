// CursorLogWatcher: which Cursor agent chats (composers) wait for the
// user's approval inside the editor right now. Cursor's renderer logs say
// so: its wake-lock manager writes a line with a reason each time a
// composer's state changes. The watcher tails the newest log session's
// renderer logs from where it last stopped and remembers each composer's
// last reason for as long as it lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/records/file_slice.h"

namespace quillaro {

class CursorLogWatcher {
public:
    // The most of a log that one look reads: a first look, or one at a log
    // that gained more than this, reads its end. Longer lines are passed over.
    static constexpr int64_t kFirstReadBytes = 262'144;
    static constexpr size_t kMaxLineBytes = 65'536;

    // Cursor's logs lie under `home`'s ".config/Cursor/logs".
    explicit CursorLogWatcher(const std::filesystem::path& home);

    // The composer ids whose last reason asks for the user's approval.
    // Reads what the logs gained since the last call; may be called from
    // any thread (calls run one at a time).
    std::set<std::string> waitingChats();

    // The value of `key` in a log line ("key=value" or key="value"), or
    // absent; a quoted value without its closing quote is absent.
    static std::optional<std::string> value(std::string_view key, std::string_view line);

private:
    std::vector<std::filesystem::path> rendererLogs() const;
    void read(const std::filesystem::path& log);

    std::filesystem::path logsRoot_;
    std::mutex mutex_;
    std::unordered_map<std::string, LineCursor> cursors_;
    std::unordered_map<std::string, std::string> lastReason_;
};

}  // namespace quillaro
