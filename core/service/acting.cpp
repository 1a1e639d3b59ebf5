// The session service's part in the user's actions on chats: what the
// actions reach of the service.
#include <cstdlib>

#include "core/service/quillaro_service.h"

namespace quillaro {

ChatActions::Parts QuillaroService::chatActionParts() {
    return {
        .store = store_,
        .resolve = [this](const UUID& id, const Decision& decision) { return broker_.resolve(id, decision); },
        .activity = activity_,
        .persistence = persistence_,
        .clock = clock_,
        .workQueue = workQueue_,
        .onActivityErased = [this] { notifyUpdate(); },
        .endSession = [this](const SessionKey& key, const std::string& reason) { endSession(key, reason); },
        // One table at a time: the service's under its lock, then the pollers' under theirs.
        .forgetChats =
            [this] {
                {
                    std::lock_guard lock(lock_);
                    lastWriteCheck_.clear();
                    backgroundRuns_.clear();
                }
                questionPoller_.forgetNotices();
            },
    };
}

SessionContinuer QuillaroService::continuerForThisUser() const {
    const char* path = std::getenv("PATH");
    return SessionContinuer(userHome_, {{"PATH", path ? path : ""}});
}

}  // namespace quillaro
