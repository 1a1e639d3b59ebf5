// User defaults for tests, kept in memory.
#pragma once

#include <map>
#include <string>

#include "app/platform/user_defaults.h"

namespace quillaro::app {

class FakeUserDefaults : public UserDefaults {
public:
    // Absent only for a key that is not in the map; otherwise the caller gets a copy, which later
    // changes to the map leave alone.
    std::optional<quillaro::JSONValue> value(std::string_view key) const override {
        // This map's find() takes a std::string, not a view, hence the temporary.
        auto found = values.find(std::string(key));
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    void set(std::string_view key, quillaro::JSONValue value) override { values[std::string(key)] = std::move(value); }
    void remove(std::string_view key) override { values.erase(std::string(key)); }

    std::map<std::string, quillaro::JSONValue> values;
};

}  // namespace quillaro::app
