// The fuzz input read front to back as a target builds structured input
// from it: bytes, numbers, runs with a length byte. Past the end, zeros and
// empty runs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillaro::fuzzing {

struct FuzzBytes {
    std::string_view rest;

    uint8_t byte() {
        if (rest.empty()) return 0;
        const uint8_t first = uint8_t(rest.front());
        rest.remove_prefix(1);
        return first;
    }
    // The next sizeof(T) bytes as they lie in memory.
    template <typename T>
    T number() {
        T value{};
        const std::string_view taken = take(sizeof value);
        std::memcpy(&value, taken.data(), taken.size());
        return value;
    }
    std::string_view take(size_t count) {
        const std::string_view taken = rest.substr(0, count);
        rest.remove_prefix(taken.size());
        return taken;
    }
    // A length byte, then that many bytes.
    std::string_view run() { return take(byte()); }
};

}  // namespace quillaro::fuzzing
