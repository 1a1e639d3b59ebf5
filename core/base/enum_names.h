// Stored names of enumerations. An enumeration takes part by specializing
// EnumNames with its names in case order; rawValue() and fromRaw() then give
// the text form, and the JSON coding its stored form.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillaro {

template <class E>
struct EnumNames;  // static constexpr std::array<std::string_view, N> names;

template <class E>
concept NamedEnum = requires { EnumNames<E>::names; };

template <NamedEnum E>
constexpr std::string_view rawValue(E value) {
    return EnumNames<E>::names[static_cast<std::size_t>(value)];
}

// Exactly one of the stored names (case-sensitive, whole text), else absent.
template <NamedEnum E>
constexpr std::optional<E> fromRaw(std::string_view text) {
    const auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<E>(i);
    return std::nullopt;
}

// Every case in declaration order.
template <NamedEnum E>
constexpr auto allCases() {
    std::array<E, EnumNames<E>::names.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = static_cast<E>(i);
    return cases;
}

}  // namespace quillaro
