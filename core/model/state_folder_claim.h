// StateFolderClaim: one service per state folder. Two services on one folder
// would both answer hooks and each overwrite the other's saved chats, so a
// service claims its folder before it writes anything there, and holds the
// claim until it has written its last file.
//
// The claim is a lock on a file inside the state folder, which only its
// owner can reach: no other user can take it first, and every spelling of
// the folder (a link, a bind mount, another HOME) leads to the same file.
// While held, a name in the abstract socket namespace, built from the
// resolved folder, adds what a file cannot: a second service that finds the
// folder deleted or replaced (the first has not yet made it again) is still
// turned away. That name is only believed when the process listening there
// runs as this user, so another user who binds it first stops nothing.
// Both go with the process that holds them, however that process ends.
#pragma once

#include <string>

#include "core/base/result.h"
#include "core/base/scoped_fd.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {

class StateFolderClaim {
public:
    // Makes the state folder when missing and claims it for this process;
    // fails with a sentence for the user when another process of this user
    // holds it, or the folder cannot be used. A refusal writes nothing.
    static Result<StateFolderClaim> take(const QuillaroPaths& paths);

    // The abstract socket name (without its leading zero byte) of the paths' folder.
    static std::string abstractName(const QuillaroPaths& paths);

    // Whether the lock file at the paths' folder is the one held: the folder
    // is the one claimed, neither removed nor replaced since.
    bool isHeldAt(const QuillaroPaths& paths) const;

    // After the folder was deleted or replaced: locks the lock file there now,
    // when it is not the one held already; fails when another process holds it.
    Status renew(const QuillaroPaths& paths);

private:
    StateFolderClaim(ScopedFd lock, ScopedFd name) : lock_(std::move(lock)), name_(std::move(name)) {}
    ScopedFd lock_;
    ScopedFd name_;  // closed when another user's process holds the name
};

}  // namespace quillaro
