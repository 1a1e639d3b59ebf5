// Coding the system's own records as JSONValue. Conventions of our files:
// enumerations as their stored names, an absent optional member left out
// (null reads as absent), dates as seconds since 1970; an unknown enumeration
// name or a missing required member makes the record unreadable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/base/enum_names.h"
#include "core/json/json_value.h"

namespace quillaro {

// Encoding of plain values.
inline JSONValue toJSON(const std::string& text) { return JSONValue::string(text); }
inline JSONValue toJSON(std::string_view text) { return JSONValue::string(std::string(text)); }
inline JSONValue toJSON(const char* text) { return JSONValue::string(text); }
inline JSONValue toJSON(bool flag) { return JSONValue::boolean(flag); }
inline JSONValue toJSON(double number) { return JSONValue::real(number); }
inline JSONValue toJSON(int number) { return JSONValue::integer(number); }
inline JSONValue toJSON(int64_t number) { return JSONValue::integer(number); }
template <NamedEnum E>
JSONValue toJSON(E value) { return JSONValue::string(std::string(rawValue(value))); }
template <class T>
JSONValue toJSON(const std::vector<T>& items) {
    JSONValue::Array elements;
    elements.reserve(items.size());
    for (const auto& item : items) elements.push_back(toJSON(item));
    return JSONValue::array(std::move(elements));
}
inline JSONValue toJSON(const JSONValue& value) { return value; }

// Decoding of plain values: false when the value has the wrong form.
inline bool fromJSON(const JSONValue& v, std::string& out) {
    if (auto* s = v.stringValue()) { out = *s; return true; }
    return false;
}
// A view of the value's text, for a reader that copies it before the value goes.
inline bool fromJSON(const JSONValue& v, std::string_view& out) {
    if (auto* s = v.stringValue()) { out = *s; return true; }
    return false;
}
inline bool fromJSON(const JSONValue& v, bool& out) {
    if (auto b = v.boolValue()) { out = *b; return true; }
    return false;
}
inline bool fromJSON(const JSONValue& v, double& out) {
    if (auto d = v.doubleValue()) { out = *d; return true; }
    return false;
}
inline bool fromJSON(const JSONValue& v, int64_t& out) {
    if (auto i = v.int64Value()) { out = *i; return true; }
    return false;
}
inline bool fromJSON(const JSONValue& v, int& out) {
    auto i = v.int64Value();
    if (!i || *i < INT32_MIN || *i > INT32_MAX) return false;
    out = static_cast<int>(*i);
    return true;
}
template <NamedEnum E>
bool fromJSON(const JSONValue& v, E& out) {
    auto* s = v.stringValue();
    if (!s) return false;
    auto value = fromRaw<E>(*s);
    if (!value) return false;
    out = *value;
    return true;
}
template <class T>
bool fromJSON(const JSONValue& v, std::vector<T>& out) {
    auto* elements = v.arrayValue();
    if (!elements) return false;
    std::vector<T> items;
    items.reserve(elements->size());
    for (const auto& element : *elements) {
        T item{};
        if (!fromJSON(element, item)) return false;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}
inline bool fromJSON(const JSONValue& v, JSONValue& out) { out = v; return true; }

// Decoding that takes the text out of a value no longer needed instead of
// copying it: for reading many records. Other kinds read as above.
inline bool fromJSON(JSONValue&& v, std::string& out) {
    auto* s = v.stringValue();
    if (!s) return false;
    // A text parsed in pieces (around escapes) has room to spare, which a
    // record kept for long should not hold.
    out = std::move(*s);
    out.shrink_to_fit();
    return true;
}
template <class T>
bool fromJSON(JSONValue&& v, std::vector<T>& out) {
    auto* elements = v.arrayValue();
    if (!elements) return false;
    std::vector<T> items;
    items.reserve(elements->size());
    for (auto& element : *elements) {
        T item{};
        if (!fromJSON(std::move(element), item)) return false;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

// Builds an object member by member; absent optionals are left out.
class JSONObjectBuilder {
public:
    template <class T>
    JSONObjectBuilder& add(std::string_view key, const T& value) {
        object_.set(key, toJSON(value));
        return *this;
    }
    template <class T>
    JSONObjectBuilder& add(std::string_view key, const std::optional<T>& value) {
        if (value) object_.set(key, toJSON(*value));
        return *this;
    }
    JSONValue build() { return std::move(object_); }

private:
    JSONValue object_ = JSONValue::object();
};

// Reads members of an object; the first missing required member or member
// of the wrong form marks the whole record unreadable (ok() false). The
// reader of a value it may take apart (`Taking`, JSONObjectTaker) moves the
// members' texts out of it.
template <bool Taking>
class BasicJSONObjectReader {
public:
    using Value = std::conditional_t<Taking, JSONValue, const JSONValue>;
    explicit BasicJSONObjectReader(Value& value) : value_(value), ok_(value.isObject()) {}

    template <class T>
    BasicJSONObjectReader& required(std::string_view key, T& out) {
        Value* member = value_.get(key);
        if (!member || member->isNull() || !read(*member, out)) fail(key);
        return *this;
    }
    // A missing or null member gives absent; one of the wrong form fails.
    template <class T>
    BasicJSONObjectReader& optional(std::string_view key, std::optional<T>& out) {
        Value* member = value_.get(key);
        if (!member || member->isNull()) {
            out.reset();
            return *this;
        }
        T item{};
        if (read(*member, item)) out = std::move(item);
        else fail(key);
        return *this;
    }
    // A missing or null member leaves `out` as it is; one of the wrong form fails.
    template <class T>
    BasicJSONObjectReader& withDefault(std::string_view key, T& out) {
        Value* member = value_.get(key);
        if (member && !member->isNull() && !read(*member, out)) fail(key);
        return *this;
    }

    bool ok() const { return ok_; }
    // The first member that could not be read, for messages.
    const std::string& failedKey() const { return failedKey_; }

private:
    template <class T>
    static bool read(Value& member, T& out) {
        if constexpr (Taking) return fromJSON(std::move(member), out);
        else return fromJSON(member, out);
    }

    void fail(std::string_view key) {
        if (ok_) failedKey_ = std::string(key);
        ok_ = false;
    }

    Value& value_;
    bool ok_;
    std::string failedKey_;
};

using JSONObjectReader = BasicJSONObjectReader<false>;
using JSONObjectTaker = BasicJSONObjectReader<true>;

}  // namespace quillaro
