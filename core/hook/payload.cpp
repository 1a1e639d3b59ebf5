/*
 * Reads typed values out of one hook call's JSON object. The lookups start from value() and then
 * check for the kind they need, so a missing key and a value of the wrong kind end the same way.
 * The view holds a bare pointer; anything but an object is replaced by the shared empty object,
 * which keeps that pointer from being null.
 */
#include "core/hook/payload.h"

#include <cmath>

namespace quillaro {

// Held in a static because a view of the empty object keeps only its address, not a share in it.
const SharedPayload& emptyPayload() {
    static const SharedPayload empty = std::make_shared<const JSONValue>(JSONValue::object());
    return empty;
}

Payload::Payload() : raw_(emptyPayload().get()) {}

Payload::Payload(const JSONValue& raw) : raw_(raw.isObject() ? &raw : emptyPayload().get()) {}

std::optional<std::string> Payload::string(std::string_view key) const {
    const JSONValue* v = value(key);
    const std::string* text = v ? v->stringValue() : nullptr;
    if (!text || text->empty()) return std::nullopt;
    return *text;
}

const JSONValue* Payload::dict(std::string_view key) const {
    const JSONValue* v = value(key);
    return v && v->isObject() ? v : nullptr;
}

const JSONValue::Array* Payload::array(std::string_view key) const {
    const JSONValue* v = value(key);
    return v ? v->arrayValue() : nullptr;
}

std::optional<bool> Payload::boolean(std::string_view key) const {
    const JSONValue* v = value(key);
    if (!v) return std::nullopt;
    if (auto flag = v->boolValue()) return flag;
    auto number = v->doubleValue();
    if (number && (*number == 0 || *number == 1)) return *number == 1;
    return std::nullopt;
}

std::optional<int64_t> Payload::integer(std::string_view key) const {
    const JSONValue* v = value(key);
    if (!v) return std::nullopt;
    if (auto flag = v->boolValue()) return *flag ? 1 : 0;
    // Asked before the double, which cannot hold every integer above 2^53: 9007199254740993 would
    // come back as 9007199254740992.
    if (auto exact = v->int64Value()) return exact;
    auto number = v->doubleValue();
    // 2^63 itself does not fit; everything below it in magnitude does.
    if (!number || !std::isfinite(*number) || std::fabs(*number) >= 9223372036854775808.0) return std::nullopt;
    // The cast is defined only because NaN, infinities and magnitudes from 2^63 up have been
    // turned away; -2.7 gives -2.
    return static_cast<int64_t>(std::trunc(*number));
}

std::optional<std::string> Payload::firstText(std::string_view key) const {
    if (const auto* items = array(key))
        for (const JSONValue& item : *items)
            if (const std::string* text = item.stringValue()) return *text;
    return std::nullopt;
}

std::vector<std::string> Payload::texts(std::string_view key) const {
    std::vector<std::string> found;
    if (const auto* items = array(key))
        for (const JSONValue& item : *items)
            if (const std::string* text = item.stringValue()) found.push_back(*text);
    return found;
}

}  // namespace quillaro
