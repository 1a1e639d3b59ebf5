/*
 * Erases the contents of the attachments directory and the two debug files, going on after a
 * failure and returning the first error.
 */
#include "app/shell/local_data.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace quillaro::app {

namespace fs = std::filesystem;

namespace {

// remove_all removes a link itself and never descends through one.
void removeEntry(const fs::path& path, Status& first) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error && first) first = systemError("Couldn't erase " + path.filename().string(), error.value());
}

}  // namespace

Status eraseLocalData(const QuillaroPaths& paths) {
    Status first = success();
    const fs::path attachments = paths.attachmentsDirectory();
    std::error_code error;
    // Doesn't follow a link: if the directory is a symbolic link, the link alone is removed below
    // and its target stays.
    const fs::file_status status = fs::symlink_status(attachments, error);
    if (fs::is_directory(status)) {
        // Collected first, because removing entries while iterating leaves open what the iterator
        // still finds.
        std::vector<fs::path> items;
        for (fs::directory_iterator it(attachments, error), end; !error && it != end; it.increment(error))
            items.push_back(it->path());
        if (error) first = systemError("Couldn't erase the attached files", error.value());
        for (const fs::path& item : items) removeEntry(item, first);
    } else if (fs::exists(status)) {
        removeEntry(attachments, first);
    }
    // remove_all() reports no error for a missing path, so an absent file counts as success.
    removeEntry(paths.debugMarkerFile(), first);
    removeEntry(paths.debugTraceFile(), first);
    return first;
}

}  // namespace quillaro::app
