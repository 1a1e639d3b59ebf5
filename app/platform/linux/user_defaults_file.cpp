/*
 * Serves the defaults from values_ in memory, loaded once by the constructor, and writes the whole
 * object out through file_ after a change. Readers and writers share values_ under mutex_.
 */
#include "app/platform/linux/user_defaults_file.h"

namespace quillaro::app {

using quillaro::JSONValue;

UserDefaultsFile::UserDefaultsFile(std::filesystem::path path) : file_(std::move(path)) {
    auto text = file_.read();
    if (text.ok() && !*text) return;
    auto parsed = text.ok() ? JSONValue::parseData(**text) : text.error();
    // Valid JSON that is no object, such as [1], counts as damaged too; values_ then stays the
    // empty object.
    if (parsed.ok() && parsed->isObject()) values_ = std::move(*parsed);
    else file_.markDamaged();
}

std::optional<JSONValue> UserDefaultsFile::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const JSONValue* found = values_.get(key);
    if (!found) return std::nullopt;
    return *found;
}

void UserDefaultsFile::set(std::string_view key, JSONValue value) {
    std::lock_guard lock(mutex_);
    values_.set(key, std::move(value));
    save();
}

void UserDefaultsFile::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!values_.get(key)) return;
    values_.remove(key);
    save();
}

void UserDefaultsFile::writeAgain() {
    std::lock_guard lock(mutex_);
    save();
}

// Call with mutex_ held. A failed write leaves the change in values_ for the next save.
void UserDefaultsFile::save() { (void)file_.write(values_.written({.pretty = true})); }

}  // namespace quillaro::app
