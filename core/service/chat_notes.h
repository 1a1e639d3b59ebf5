// ChatNotes: what the service notes about a chat beside its events, its host
// application, its agent's process and its title, and whether the user wrote
// in the agent itself since ending the chat here. The look-ups that walk
// processes or read transcripts run on the work queue, never on the hook
// call's thread, which reads at most the agent process's start time.
// Called from hook threads and the work queue; owned by the service, which
// outlives the queue's tasks.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/base/clock.h"
#include "core/base/serial_queue.h"
#include "core/model/session.h"
#include "core/model/session_store.h"

namespace quillaro {

class ChatNotes {
public:
    ChatNotes(SessionStore& store, const Clock& clock, SerialQueue& workQueue)
        : store_(store), clock_(clock), workQueue_(workQueue) {}

    // Notes the chat's host and agent process, and looks up its host and
    // title where they are missing.
    void note(const SessionKey& key, const std::optional<std::string>& host, std::optional<int32_t> agentPid);
    // Whether the user wrote in the agent itself since ending the chat here.
    bool hasWrittenAgain(const Session& chat);
    // Forgets when each chat was last checked (its chats were erased).
    void forgetWriteChecks();

private:
    // The host of the chat's agent process: as found before, or looked up
    // once per process on the work queue.
    void findHost(const SessionKey& key, pid_t agentPid);

    SessionStore& store_;
    const Clock& clock_;
    SerialQueue& workQueue_;
    std::mutex lock_;
    std::unordered_map<SessionKey, Date> titleTried_;
    std::unordered_map<SessionKey, Date> lastWriteCheck_;
    // The host found above each agent process looked at, by its id and start
    // time: a process keeps its ancestors, so one search serves every call of
    // its chats. Absent while the search runs, and when it found none.
    std::map<std::pair<pid_t, uint64_t>, std::optional<std::string>> hostOfAgent_;
};

}  // namespace quillaro
