/*
 * Holds a JSON value as one variant and gives access to it by kind. The factories choose the
 * alternative by index, the accessors ask for it by the same index, and kind() casts that index to
 * the enum, so State, Kind and the numbers used here must change together. An accessor asked for
 * another kind returns absent or a null pointer and converts nothing. Numbers stay text until
 * doubleValue() or int64Value() parses them, anew on each call.
 */
#include "core/json/json_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace quillaro {

// A default-constructed variant would hold its first alternative, a bool, so null is named
// explicitly.
JSONValue::JSONValue() : state_(std::monostate{}) {}

JSONValue::JSONValue(State state) : state_(std::move(state)) {}

JSONValue JSONValue::null() { return JSONValue(); }
JSONValue JSONValue::boolean(bool value) { return JSONValue(State(std::in_place_index<0>, value)); }
JSONValue JSONValue::number(std::string literal) { return JSONValue(State(std::in_place_index<1>, NumberLiteral{std::move(literal)})); }
JSONValue JSONValue::integer(int64_t value) { return number(std::to_string(value)); }
JSONValue JSONValue::string(std::string text) { return JSONValue(State(std::in_place_index<2>, std::move(text))); }
JSONValue JSONValue::array(Array elements) { return JSONValue(State(std::in_place_index<3>, std::move(elements))); }
JSONValue JSONValue::object(Object members) { return JSONValue(State(std::in_place_index<4>, std::move(members))); }
JSONValue JSONValue::array() { return array(Array{}); }
JSONValue JSONValue::object() { return object(Object{}); }

// 3.0 becomes "3" and 0.1 becomes "0.1". The bound is 2 to the power 53, under which doubles hold
// integers exactly. JSON has no spelling for infinity or NaN, so they become null.
JSONValue JSONValue::real(double value) {
    if (!std::isfinite(value)) return null();
    if (value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15)
        return integer(static_cast<int64_t>(value));
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return number(std::string(buffer, result.ptr));
}

std::optional<bool> JSONValue::boolValue() const {
    if (auto* b = std::get_if<0>(&state_)) return *b;
    return std::nullopt;
}

const std::string* JSONValue::numberText() const {
    if (auto* n = std::get_if<1>(&state_)) return &n->text;
    return nullptr;
}

namespace {

// Whether a literal that no double holds is too small rather than too large:
// its first significant digit, moved by its exponent, sits right of the point.
bool tooSmallToHold(std::string_view literal) {
    const size_t e = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = literal.substr(e + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        // from_chars takes a minus but no plus, so the sign is stripped here and applied after the
        // digits are read.
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc())
            return negative;  // an exponent beyond 64 bits decides alone
        if (negative) exponent = -exponent;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return true;
    // This is the power of ten of the first nonzero digit: 2 for 123, -3 for 0.001. With the
    // exponent added, 0.001e-400 comes to -403 and is too small, while 123e400 comes to 402 and is
    // not. A leading sign shifts both positions alike and cancels out.
    const long long order = first < point ? static_cast<long long>(point - first) - 1
                                          : -static_cast<long long>(first - point);
    return order + exponent < 0;
}

}  // namespace

std::optional<double> JSONValue::doubleValue() const {
    const std::string* text = numberText();
    if (!text) return std::nullopt;
    // from_chars reads the same under every locale (the C library's reader
    // stops at the "." where the user's locale writes a comma). It takes no
    // leading "+", which the parser accepts.
    const char* begin = text->data() + (!text->empty() && (*text)[0] == '+' ? 1 : 0);
    const char* end = text->data() + text->size();
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // This test can come before the range check because from_chars moves ptr past the whole number
    // even when its value is out of range.
    if (result.ptr != end) return std::nullopt;
    // 1e-999 reads as 0 and -1e-999 as -0, while 1e999 is absent.
    if (result.ec == std::errc::result_out_of_range) {
        if (!tooSmallToHold(*text)) return std::nullopt;
        return *begin == '-' ? -0.0 : 0.0;
    }
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int64_t> JSONValue::int64Value() const {
    const std::string* text = numberText();
    if (!text) return std::nullopt;
    int64_t value = 0;
    const char* begin = text->data() + (!text->empty() && (*text)[0] == '+' ? 1 : 0);
    // Reading the digits directly keeps integers above 2 to the power 53 exact, where a double
    // could round them.
    auto result = std::from_chars(begin, text->data() + text->size(), value);
    if (result.ec == std::errc() && result.ptr == text->data() + text->size()) return value;
    auto d = doubleValue();
    // Catches integral values in another spelling, such as 5.0 or 1e3. The bound lies just under 2
    // to the power 63, about 9.223e18, so the cast stays in range.
    if (d && *d == std::trunc(*d) && std::fabs(*d) < 9.2e18) return static_cast<int64_t>(*d);
    return std::nullopt;
}

const std::string* JSONValue::stringValue() const { return std::get_if<2>(&state_); }
std::string* JSONValue::stringValue() { return std::get_if<2>(&state_); }
const JSONValue::Array* JSONValue::arrayValue() const { return std::get_if<3>(&state_); }
JSONValue::Array* JSONValue::arrayValue() { return std::get_if<3>(&state_); }
const JSONValue::Object* JSONValue::objectPairs() const { return std::get_if<4>(&state_); }
JSONValue::Object* JSONValue::objectPairs() { return std::get_if<4>(&state_); }

const JSONValue* JSONValue::get(std::string_view key) const {
    if (const Object* members = objectPairs())
        for (const Member& m : *members)
            if (m.key == key) return &m.value;
    return nullptr;
}

JSONValue* JSONValue::get(std::string_view key) {
    return const_cast<JSONValue*>(static_cast<const JSONValue*>(this)->get(key));
}

void JSONValue::set(std::string_view key, JSONValue value) {
    Object* members = objectPairs();
    if (!members) return;
    for (Member& m : *members) {
        if (m.key == key) {
            m.value = std::move(value);
            return;
        }
    }
    // Appending may move the members in memory, so pointers from an earlier get() must not be used
    // afterwards.
    members->push_back(Member{std::string(key), std::move(value)});
}

void JSONValue::remove(std::string_view key) {
    Object* members = objectPairs();
    if (!members) return;
    for (auto it = members->begin(); it != members->end(); ++it) {
        if (it->key == key) {
            // If the key is repeated, the next one stays, and get() finds that one from then on.
            members->erase(it);
            return;
        }
    }
}

void JSONValue::set(std::string_view key, std::optional<JSONValue> value) {
    // The unwrapped JSONValue selects the other overload, so this does not call itself.
    if (value) set(key, std::move(*value));
    else remove(key);
}

// Numbers compare by their text, so 1 and 1.0 differ, and members compare in order, so a reordered
// object differs too. JSONSplice::rewrite() depends on this to notice such changes.
bool operator==(const JSONValue& a, const JSONValue& b) { return a.state_ == b.state_; }

}  // namespace quillaro
