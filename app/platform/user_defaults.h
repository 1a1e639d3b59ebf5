// The app's own small preferences that are not settings of the service: the
// shortcut, whether onboarding was seen, interface sounds, demo mode, hint
// flags. A key holds one JSON value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_value.h"

namespace quillaro::app {

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<quillaro::JSONValue> value(std::string_view key) const = 0;
    virtual void set(std::string_view key, quillaro::JSONValue value) = 0;
    virtual void remove(std::string_view key) = 0;
    // The state folder was made again without the file: it is written back
    // with the values held.
    virtual void writeAgain() {}

    // The key's Boolean, or `fallback` when it is absent or not a Boolean.
    bool boolValue(std::string_view key, bool fallback = false) const {
        auto stored = value(key);
        auto flag = stored ? stored->boolValue() : std::nullopt;
        return flag.value_or(fallback);
    }
    void setBool(std::string_view key, bool flag) { set(key, quillaro::JSONValue::boolean(flag)); }
};

}  // namespace quillaro::app
