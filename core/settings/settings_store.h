// SettingsStore: owns "settings.json". Keeps the current settings under a
// lock, saves every change at once and reports it through onChange.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/model/state_file.h"
#include "core/settings/settings.h"

namespace quillaro {

class SettingsStore {
public:
    // Loads the file; never writes it. A missing or unreadable file gives the
    // defaults; a key that cannot be read gives its default alone, and the
    // file is kept aside as "settings.json.bad" before the first save.
    explicit SettingsStore(std::filesystem::path url);

    QuillaroSettings current() const;
    // The same without a copy: the settings as they are now, kept unchanged
    // for as long as the caller holds them while later updates go on.
    std::shared_ptr<const QuillaroSettings> snapshot() const;

    // Changes the settings through `mutation` (run under the lock: it must not
    // use the store), saves them and calls onChange on this thread, also when
    // nothing changed. Values are saved as given; time-outs are clamped at load.
    void update(const std::function<void(QuillaroSettings&)>& mutation);

    // A damaged file kept aside now (StateFile::keepDamagedCopyNow).
    std::optional<std::filesystem::path> keepDamagedCopyNow() { return file_.keepDamagedCopyNow(); }

    // Set by the owner before the store is shared between threads.
    std::function<void(const QuillaroSettings&)> onChange;

private:
    StateFile file_;
    // Held by an update from its change to the end of its save, so that saves
    // reach the file in the order of the changes. Taken before mutex_.
    std::mutex saveMutex_;
    mutable std::mutex mutex_;  // guards value_
    // Replaced whole by each update, never changed in place.
    std::shared_ptr<const QuillaroSettings> value_ = std::make_shared<const QuillaroSettings>();
};

}  // namespace quillaro
