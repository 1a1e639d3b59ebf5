/*
 * Loads the settings once, at construction, and from then on hands out immutable snapshots that
 * each update replaces. An update copies the current value, changes the copy, publishes it, saves
 * it and then reports it. Readers take only mutex_, which is free again before the file is
 * written, so they do not wait for the disk.
 */
#include "core/settings/settings_store.h"

#include "core/base/system_log.h"

namespace quillaro {

SettingsStore::SettingsStore(std::filesystem::path url) : file_(std::move(url)) {
    auto data = file_.read();
    if (!data) logToSystem(data.error().message + "; using the default settings");
    // Either way value_ keeps the defaults from its member initializer.
    if (!data || !*data) return;
    auto json = JSONValue::parseData(**data);
    if (!json) {
        file_.markDamaged();
        logToSystem("settings.json could not be read (" + json.error().message + "); using the defaults");
        return;
    }
    DecodedSettings decoded = decodeSettings(*json);
    value_ = std::make_shared<const QuillaroSettings>(std::move(decoded.settings));
    if (!decoded.unreadableKeys.empty()) {
        file_.markDamaged();
        std::string keys;
        for (const auto& key : decoded.unreadableKeys) keys += (keys.empty() ? "" : ", ") + (key.empty() ? "(the whole file)" : key);
        logToSystem("settings.json: could not read " + keys + "; using the defaults there");
    }
}

QuillaroSettings SettingsStore::current() const { return *snapshot(); }

std::shared_ptr<const QuillaroSettings> SettingsStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return value_;
}

void SettingsStore::update(const std::function<void(QuillaroSettings&)>& mutation) {
    QuillaroSettings changed;
    {
        std::lock_guard saving(saveMutex_);
        {
            std::lock_guard lock(mutex_);
            changed = *value_;
            // The mutation works on a copy, so if it throws, value_ still holds the old settings.
            mutation(changed);
            value_ = std::make_shared<const QuillaroSettings>(changed);
        }
        (void)file_.write(toJSON(changed).written({.pretty = true, .sortedKeys = true}));
    }
    // Both locks are released by now, so the callback can call current() or snapshot() without
    // deadlock.
    if (onChange) onChange(changed);
}

}  // namespace quillaro
