// ShownNotifications: the notifications shown for requests, remembered in
// the state folder, so that the start after a run that could not close them
// (it crashed, or was killed) closes them then.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/model/state_file.h"
#include "core/model/uuid.h"

namespace quillaro::app {

struct ShownNotification {
    quillaro::UUID request;
    uint32_t id = 0;
    QString shownBy;  // the server that showed it, as Notifications::shownBy words it
    bool operator==(const ShownNotification&) const = default;
};

class ShownNotifications {
public:
    // No path: nothing is remembered.
    explicit ShownNotifications(std::filesystem::path file);

    // What the file holds; an entry that cannot be read is left out.
    std::vector<ShownNotification> read();
    // Replaces the file's list; a failure is logged, and the next write tries again.
    void write(const std::vector<ShownNotification>& shown);

private:
    std::optional<quillaro::StateFile> file_;
    std::vector<ShownNotification> written_;
};

}  // namespace quillaro::app
