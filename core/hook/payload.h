// Payload: the read-only view of one hook call's JSON object. Every lookup
// matches its key exactly and gives absent, never an error, when the key is
// missing or holds another kind of value; nothing is converted between kinds.
// It reads the object in place, never a copy: the object must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "core/json/json_value.h"

namespace quillaro {

// A hook call's JSON object: parsed once where the call comes in, then read
// and kept (a chat's tool calls keep their inputs) by any thread, never copied.
using SharedPayload = std::shared_ptr<const JSONValue>;

// The empty object, shared.
const SharedPayload& emptyPayload();

class Payload {
public:
    // The empty object.
    Payload();
    // A value that is not an object reads as the empty object.
    explicit Payload(const JSONValue& raw);
    // A view of a value about to go would outlive it.
    explicit Payload(JSONValue&&) = delete;

    // The whole object.
    const JSONValue& raw() const { return *raw_; }

    // The value under `key` of any kind, or null pointer.
    const JSONValue* value(std::string_view key) const { return raw_->get(key); }
    // A JSON string of at least one character.
    std::optional<std::string> string(std::string_view key) const;
    // A JSON object (null pointer otherwise).
    const JSONValue* dict(std::string_view key) const;
    // A JSON array (null pointer otherwise).
    const JSONValue::Array* array(std::string_view key) const;
    // JSON true or false; the numbers 1 and 0 read as true and false too.
    std::optional<bool> boolean(std::string_view key) const;
    // Any JSON number (a fraction cut toward zero) or boolean (true is 1);
    // absent outside the signed 64-bit range.
    std::optional<int64_t> integer(std::string_view key) const;

    // The first element of the array under `key` that is a text (the empty
    // text included).
    std::optional<std::string> firstText(std::string_view key) const;
    // Every element of the array under `key` that is a text.
    std::vector<std::string> texts(std::string_view key) const;

private:
    const JSONValue* raw_;
};

}  // namespace quillaro
