// The service host's standard input cut into command lines. Bytes go in as
// they arrive and whole lines come out; each byte is looked at once, and no
// more than one line's worth is kept, so a very long line costs neither
// quadratic time nor memory while other commands wait.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillaro {

class CommandReader {
public:
    // The longest command line; a longer one is dropped whole.
    static constexpr size_t kMaxLineBytes = 1024 * 1024;

    // One line of input, without its line feed and with bytes that are not
    // UTF-8 repaired (U+FFFD); or the news that a line was too long.
    struct Line {
        std::string text;
        bool tooLong = false;
    };

    void append(std::string_view bytes);
    // The next complete line, if one has arrived. A line past the limit is
    // reported once, as soon as it passes the limit; the rest of it, up to
    // its line feed, is skipped.
    std::optional<Line> next();
    // At the end of the input, once next() has nothing more: the last line
    // when it had no line feed.
    std::optional<Line> finish();

private:
    void drop();

    std::string pending_;
    size_t start_ = 0;     // where the next line begins in pending_
    size_t scanned_ = 0;   // pending_ before this holds no line feed after start_
    bool skipping_ = false;  // inside a line already reported as too long
};

}  // namespace quillaro
