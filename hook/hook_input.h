// The hook's JSON as the agent hands it over on standard input. Some agents
// keep their end open after writing, so reading stops as soon as one whole
// JSON object has arrived, and it never waits long for a byte that does not come.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

namespace quillaro {

struct HookInput {
    // What was read: at the end of the input, once a whole object (and
    // whatever came with it) has arrived, once input that cannot start an
    // object has arrived, or past 32 MiB. Nothing is read from a terminal.
    struct Read {
        std::string bytes;
    };
    // No byte came for the idle time before any of those.
    struct TimedOut {};

    std::variant<Read, TimedOut> value;
};

// Waits at most `idleSeconds` for each next piece of the input; the total is
// bounded by its size.
HookInput readHookInput(int fd, double idleSeconds);

}  // namespace quillaro
