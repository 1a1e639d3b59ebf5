// UUID: the identity of pending requests, timeline entries and activity
// records. Written in the standard upper-case 8-4-4-4-12 form; read in either case.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_value.h"

namespace quillaro {

struct UUID {
    std::array<uint8_t, 16> bytes{};

    // A fresh random (version 4) UUID.
    static UUID random();
    // Exactly 36 characters: hexadecimal digits in groups of 8-4-4-4-12 joined by "-".
    static std::optional<UUID> parse(std::string_view text);
    std::string uuidString() const;

    auto operator<=>(const UUID&) const = default;
};

JSONValue toJSON(const UUID& id);
bool fromJSON(const JSONValue& value, UUID& id);

}  // namespace quillaro

template <>
struct std::hash<quillaro::UUID> {
    size_t operator()(const quillaro::UUID& id) const noexcept {
        uint64_t h = 0;
        for (uint8_t b : id.bytes) h = h * 1099511628211ULL ^ b;
        return static_cast<size_t>(h);
    }
};
