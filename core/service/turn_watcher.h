// TurnWatcher: notices a turn that stopped or finished inside the agent
// without a hook, from the agent's own records, and ends the chat's working
// state with a notice ("Stopped in <Agent>" or "Finished"); the store
// reports the change.
#pragma once

#include <filesystem>

#include "core/base/clock.h"
#include "core/model/session_store.h"

namespace quillaro {

class TurnWatcher {
public:
    // A working chat is looked at only after this long without a hook.
    static constexpr double kQuietBeforeCheck = 1.0;
    // A transcript that says the turn finished must have stood still this long.
    static constexpr double kFinishedSettle = 8.0;

    // `home` is the user's home folder, where Antigravity keeps its step databases.
    TurnWatcher(SessionStore& store, const Clock& clock, std::filesystem::path home);

    void checkInterrupted();

private:
    SessionStore& store_;
    const Clock& clock_;
    std::filesystem::path home_;
};

}  // namespace quillaro
