// FolderWatch: tells when a folder, or the hook channel's files in it, are
// deleted, moved or replaced, and when something comes or goes at the
// folder's name in its parent (so that a folder gone for good, or a file in
// its way, is seen going too). Its descriptor becomes readable on a change,
// for the owner's wait; it costs nothing while nothing happens.
#pragma once

#include <filesystem>

#include "core/base/scoped_fd.h"

namespace quillaro {

class FolderWatch {
public:
    // Watches `folder` when it exists; fd() is -1 when the system gives no watch.
    explicit FolderWatch(std::filesystem::path folder);

    int fd() const { return fd_.get(); }
    // Reads what came; true when the folder itself or the socket or secret in
    // it went (or the system lost count).
    bool changed();
    // Watches whatever folder is at the path now, and its parent, in place
    // of the ones before.
    void rewatch();

private:
    std::filesystem::path folder_;
    ScopedFd fd_;
    int watch_ = -1;
    int parentWatch_ = -1;
};

}  // namespace quillaro
