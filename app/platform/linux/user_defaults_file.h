// The user defaults kept as one JSON object in the state folder
// ("defaults.json", 0600, written whole and atomically on every change). A
// file that cannot be read is kept aside as "defaults.json.bad", never lost.
#pragma once

#include <filesystem>
#include <mutex>

#include "app/platform/user_defaults.h"
#include "core/model/state_file.h"

namespace quillaro::app {

class UserDefaultsFile : public UserDefaults {
public:
    explicit UserDefaultsFile(std::filesystem::path path);

    std::optional<quillaro::JSONValue> value(std::string_view key) const override;
    void set(std::string_view key, quillaro::JSONValue value) override;
    void remove(std::string_view key) override;
    void writeAgain() override;

private:
    void save();

    quillaro::StateFile file_;
    mutable std::mutex mutex_;  // guards values_; held across a save, so saves keep the changes' order
    quillaro::JSONValue values_ = quillaro::JSONValue::object();
};

}  // namespace quillaro::app
