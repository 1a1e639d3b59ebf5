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
    // No byte came in time before any of those.
    struct TimedOut {
        bool started = false;  // some bytes came before the input fell silent
    };

    std::variant<Read, TimedOut> value;
};

// How long reading waits: for the first byte, which an agent on a loaded
// machine may be slow to write, and after each piece for the next.
struct InputWaits {
    double firstByte = 0;
    double idle = 0;
};

// The total is bounded by the input's size.
HookInput readHookInput(int fd, InputWaits waits);

}  // namespace quillaro
