#include "hook/hook_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "core/base/clock.h"
#include "core/base/growing_read.h"

namespace quillaro {
namespace {

constexpr size_t kMaxInputBytes = 32 * 1024 * 1024;

bool isJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Finds where the first top-level JSON object of a text ends, looking at
// each byte once as the text grows. Only braces, brackets and strings are
// followed: the parser judges the rest.
class ObjectEndScanner {
public:
    enum class State { reading, complete, notAnObject };

    // Scans the bytes of `text` not scanned before; `text` only ever grows.
    State scan(const std::string& text);

private:
    size_t scanned_ = 0;
    size_t depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    State state_ = State::reading;
};

ObjectEndScanner::State ObjectEndScanner::scan(const std::string& text) {
    for (; scanned_ < text.size() && state_ == State::reading; ++scanned_) {
        const char c = text[scanned_];
        if (inString_) {
            if (escaped_) escaped_ = false;
            else if (c == '\\') escaped_ = true;
            else if (c == '"') inString_ = false;
        } else if (depth_ == 0) {
            if (c == '{') depth_ = 1;
            else if (!isJSONSpace(c)) state_ = State::notAnObject;
        } else if (c == '"') {
            inString_ = true;
        } else if (c == '{' || c == '[') {
            ++depth_;
        } else if (c == '}' || c == ']') {
            if (--depth_ == 0) state_ = State::complete;
        }
    }
    return state_;
}

}  // namespace

HookInput readHookInput(int fd, InputWaits waits) {
    std::string input;
    if (::isatty(fd)) return {HookInput::Read{}};
    // The first byte has the longer wait, and each later wait counts from the
    // last byte: an agent slow to begin writing is still heard, one that
    // stops halfway is not waited for.
    double deadline = monotonicSeconds() + waits.firstByte;
    ObjectEndScanner scanner;
    while (input.size() < kMaxInputBytes) {
        const double remaining = deadline - monotonicSeconds();
        if (remaining <= 0) return {HookInput::TimedOut{.started = !input.empty()}};
        pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
        int ready = ::poll(&waiting, 1, static_cast<int>(std::ceil(remaining * 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = readAppending(input, [fd](char* buffer, size_t size) { return ::read(fd, buffer, size); });
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        deadline = monotonicSeconds() + waits.idle;
        if (scanner.scan(input) != ObjectEndScanner::State::reading) break;
    }
    return {HookInput::Read{std::move(input)}};
}

}  // namespace quillaro
