/*
 * Keeps one non-blocking inotify descriptor with a watch on the folder and one on its parent, and
 * reduces their events to a yes or no. changed() empties the queue but renews no watch, so
 * following a new folder at the same path takes a call to rewatch().
 */
#include "core/hook/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace quillaro {
namespace {

// An overflow counts as gone because events were lost, and the one that mattered may be among
// them.
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW;
// The files the channel cannot do without; every other file of the folder
// (the chats' saves among them) comes and goes freely.
constexpr std::string_view kChannelFiles[] = {"quillaro.sock", "secret"};

}  // namespace

FolderWatch::FolderWatch(std::filesystem::path folder)
    : folder_(std::move(folder)), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    rewatch();
}

void FolderWatch::rewatch() {
    if (fd_.get() < 0) return;
    if (watch_ >= 0) ::inotify_rm_watch(fd_.get(), watch_);
    if (parentWatch_ >= 0) ::inotify_rm_watch(fd_.get(), parentWatch_);
    // IN_ONLYDIR makes this fail when the path is missing or is a file; the parent's watch then
    // still reports what comes to that name.
    watch_ = ::inotify_add_watch(fd_.get(), folder_.c_str(),
                                 IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    parentWatch_ = ::inotify_add_watch(fd_.get(), folder_.parent_path().c_str(),
                                       IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
}

bool FolderWatch::changed() {
    bool gone = false;
    const std::string folderName = folder_.filename().string();
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(fd_.get(), buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        // An empty queue ends the loop here with EAGAIN, and a descriptor of -1 with an error.
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            // The kernel pads names with null bytes, so event.len may be 16 for "secret"; strnlen
            // cuts it to 6.
            const std::string_view name(buffer + at + sizeof event, ::strnlen(buffer + at + sizeof event, event.len));
            if (event.wd == parentWatch_) {
                // The parent's own end, or anything at the folder's name.
                gone = gone || (event.mask & kFolderGone) || name == folderName;
            } else {
                if (event.mask & kFolderGone) gone = true;
                for (std::string_view file : kChannelFiles) gone = gone || (event.len > 0 && name == file);
            }
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    return gone;
}

}  // namespace quillaro
