/*
 * Cuts a stream of bytes into lines, with one buffer and two offsets into it. The caller appends a
 * chunk, calls next() until it gives nothing, and calls finish() once the input ends.
 */
#include "service_host/command_reader.h"

#include <utility>

#include "core/base/text.h"

namespace quillaro {

void CommandReader::append(std::string_view bytes) {
    // Lines already taken are let go before the buffer grows.
    if (start_ > 0 && start_ >= pending_.size() / 2) {
        // Waiting until about half of the buffer is taken means an erase moves roughly no more
        // bytes than it frees, so many short lines stay cheap.
        pending_.erase(0, start_);
        scanned_ -= start_;
        start_ = 0;
    }
    pending_.append(bytes);
}

void CommandReader::drop() {
    pending_.clear();
    start_ = scanned_ = 0;
}

std::optional<CommandReader::Line> CommandReader::next() {
    while (true) {
        const size_t feed = pending_.find('\n', scanned_);
        if (feed == std::string::npos) {
            scanned_ = pending_.size();
            if (skipping_) drop();  // more of a line reported already
            if (skipping_ || pending_.size() - start_ <= kMaxLineBytes) return std::nullopt;
            drop();
            skipping_ = true;
            return Line{{}, true};
        }
        const std::string_view text = std::string_view(pending_).substr(start_, feed - start_);
        const bool skipped = std::exchange(skipping_, false);
        start_ = scanned_ = feed + 1;
        if (skipped) continue;  // the end of a line reported already
        // A line can pass the limit and end within one chunk, before the check above ever sees it
        // unfinished.
        if (text.size() > kMaxLineBytes) return Line{{}, true};
        return Line{repairUTF8(text)};
    }
}

std::optional<CommandReader::Line> CommandReader::finish() {
    const bool skipped = std::exchange(skipping_, false);
    const std::string_view rest = std::string_view(pending_).substr(start_);
    std::optional<Line> last;
    if (!skipped && !rest.empty()) last = Line{repairUTF8(rest)};
    drop();
    return last;
}

}  // namespace quillaro
