// What the hook helper prints and the exit status it returns.
#pragma once

#include <cstdint>
#include <string>

namespace quillaro {

struct HookOutput {
    // The text printed on standard output ("stdout" itself is a C macro).
    std::string stdoutText;
    int32_t exitCode = 0;

    // The empty text with exit code 0: nothing to say.
    static HookOutput silent() { return {}; }

    bool operator==(const HookOutput&) const = default;
};

}  // namespace quillaro
