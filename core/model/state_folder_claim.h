// StateFolderClaim: one service per state folder. Two services on one folder
// would both answer hooks and each overwrite the other's saved chats, so a
// service claims its folder before it writes anything there, and holds the
// claim until it has written its last file.
//
// The claim is a name in the system's abstract socket namespace made from
// the folder's path: it needs no file (deleting or replacing the state folder
// cannot drop it, nor can a second service that makes the folder again), and
// it goes with the process that holds it, however that process ends.
#pragma once

#include "core/base/result.h"
#include "core/base/scoped_fd.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {

class StateFolderClaim {
public:
    // Claims the paths' state folder for this process; fails with a sentence
    // for the user when another process holds it.
    static Result<StateFolderClaim> take(const QuillaroPaths& paths);

private:
    explicit StateFolderClaim(ScopedFd fd) : fd_(std::move(fd)) {}
    ScopedFd fd_;
};

}  // namespace quillaro
