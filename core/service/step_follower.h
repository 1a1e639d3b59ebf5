// StepFollower: brings Antigravity chats up to date from their step records
// among the chats' reads, so that a hook call waits on reading them only as
// long as it chooses (a step file may be huge, slow or on a stalled disk).
// A chat's reads run one at a time, in the order asked; a read that follows a
// call made while another of the same chat still waits to begin joins that
// one, so a burst of hook calls costs one read.
#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/base/clock.h"
#include "core/model/session_store.h"
#include "core/records/antigravity_steps.h"
#include "core/service/antigravity_sync.h"
#include "core/service/chat_reads.h"

namespace quillaro {

class StepFollower {
public:
    // A finished turn as the chat shows it before its answer is read.
    struct TurnEnd {
        Date finishedAt = 0;               // when the end was applied
        std::optional<std::string> shown;  // the detail it shows meanwhile
    };

    // Reads run among `reads`, which must stop before the follower goes.
    // Steps come from `source`, else from a reader that follows each file
    // from where it stopped.
    StepFollower(SessionStore& store, const Clock& clock, ChatReads& reads,
                 AntigravitySync::StepSource source = nullptr);
    StepFollower(const StepFollower&) = delete;
    StepFollower& operator=(const StepFollower&) = delete;

    // The chat of `event` takes in its new steps now, on the caller's
    // thread (one of the chat's reads, with its gate); the agent's last
    // answer among them.
    std::optional<std::string> readNow(const AgentEvent& event, bool atEndOfTurn, CallGate& owner);

    // Asks for the chat of `event` to take in its new steps, once the event
    // (and a request held for it) is in the chat. With `end`, the turn has
    // finished: its answer, once read, replaces what the chat shows for it.
    void follow(const AgentEvent& event, std::optional<TurnEnd> end);

    // A read for a turn's end that its call stopped waiting for found the
    // turn's answer: the chat's next read for a turn's end takes it, as the
    // steps it came from are behind the chat's step mark now.
    void keepLateAnswer(const SessionKey& key, std::string answer);

private:
    struct Asked {
        AgentEvent event;
        std::optional<TurnEnd> end;
    };

    void read(const SessionKey& key, CallGate& owner);
    // Where the steps come from, taken inside the gate: a read keeps it for
    // as long as it is stuck.
    AntigravitySync::StepSource source(CallGate& owner) const;

    SessionStore& store_;
    const Clock& clock_;
    ChatReads& reads_;
    AntigravitySync::StepSource source_;
    std::mutex mutex_;
    std::unordered_map<SessionKey, Asked> waiting_;  // asked, not begun
    std::unordered_map<SessionKey, std::string> lateAnswers_;
};

}  // namespace quillaro
