// The answer given to a held hook call.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace quillaro {

struct Decision {
    // The user refused; absent message: the adapter's own default text.
    struct Deny {
        std::optional<std::string> message;
        bool operator==(const Deny&) const = default;
    };
    // The user answered a waiting chat.
    struct Reply {
        std::string text;
        bool operator==(const Reply&) const = default;
    };
    struct Allow { bool operator==(const Allow&) const = default; };
    struct LetStop { bool operator==(const LetStop&) const = default; };
    struct Timeout { bool operator==(const Timeout&) const = default; };

    std::variant<Deny, Reply, Allow, LetStop, Timeout> value;

    static Decision deny(std::optional<std::string> message = std::nullopt) { return {Deny{std::move(message)}}; }
    static Decision reply(std::string text) { return {Reply{std::move(text)}}; }
    static Decision allow() { return {Allow{}}; }
    static Decision letStop() { return {LetStop{}}; }
    static Decision timeout() { return {Timeout{}}; }

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }

    bool operator==(const Decision&) const = default;
};

}  // namespace quillaro
