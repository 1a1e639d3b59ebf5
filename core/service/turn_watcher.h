// TurnWatcher: notices a turn that stopped or finished inside the agent
// without a hook, from the agent's own records, and ends the chat's working
// state with a notice ("Stopped in <Agent>" or "Finished"); the store
// reports the change. The records are read among the chat's reads, so that
// one on a hung mount holds up no other chat, nor the caller.
#pragma once

#include <filesystem>
#include <optional>

#include "core/base/clock.h"
#include "core/model/session_store.h"
#include "core/service/chat_reads.h"
#include "core/service/turn_probe.h"

namespace quillaro {

class TurnWatcher {
public:
    // A working chat is looked at only after this long without a hook.
    static constexpr double kQuietBeforeCheck = 1.0;
    // A transcript that says the turn finished must have stood still this long.
    static constexpr double kFinishedSettle = 8.0;

    // `home` is the user's home folder, where Antigravity keeps its step
    // databases. Reads run among `reads`, which must stop before the
    // watcher goes.
    TurnWatcher(SessionStore& store, const Clock& clock, std::filesystem::path home, ChatReads& reads);

    // Asks for a look at each quiet working chat that has no read under way.
    void checkInterrupted();

private:
    // What the chat's records say of its turn, touching nothing of the watcher.
    static std::optional<TurnReading> read(const Session& chat, const std::filesystem::path& home);
    // Ends the turn `reading` found over, unless the chat moved on meanwhile.
    void noticeEnd(const Session& chat, const TurnReading& reading);

    SessionStore& store_;
    const Clock& clock_;
    std::filesystem::path home_;
    ChatReads& reads_;
};

}  // namespace quillaro
