// ChatNotes: what the service notes about a chat beside its events, its host
// application, its agent's process and its title, and whether the user wrote
// in the agent itself since ending the chat here. The look-ups that walk
// processes run on the work queue, and those that read transcripts among
// the chat's reads, never on the hook call's thread, which reads at most the
// agent process's start time. Called from hook threads, the work queue and
// the reads; owned by the service, which outlives the queue's tasks and
// stops the reads.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <unordered_map>

#include "core/base/clock.h"
#include "core/base/serial_queue.h"
#include "core/model/session.h"
#include "core/model/session_store.h"
#include "core/service/chat_reads.h"

namespace quillaro {

class ChatNotes {
public:
    ChatNotes(SessionStore& store, const Clock& clock, SerialQueue& workQueue, ChatReads& reads)
        : store_(store), clock_(clock), workQueue_(workQueue), reads_(reads) {}

    // Notes the chat's host and agent process, and looks up its host and
    // title where they are missing.
    void note(const SessionKey& key, const std::optional<std::string>& host, std::optional<int32_t> agentPid);
    // Whether the user wrote in the agent itself since ending the chat here,
    // in three steps, so that the transcript is read with no lock held
    // (ChatReads): whether the chat ended here is to be checked now (at most
    // once in a while), its user's messages as the transcript holds them,
    // and whether they show one written since the end.
    bool dueForWriteCheck(const Session& chat);
    static std::optional<std::vector<std::string>> userMessages(const Session& chat);
    bool writtenSinceEnd(const Session& chat, const std::optional<std::vector<std::string>>& lines);
    // Forgets when each chat was last checked (its chats were erased).
    void forgetWriteChecks();

private:
    // The host of the chat's agent process: as found before, or looked up
    // once per process on the work queue.
    void findHost(const SessionKey& key, pid_t agentPid);

    SessionStore& store_;
    const Clock& clock_;
    SerialQueue& workQueue_;
    ChatReads& reads_;
    std::mutex lock_;
    std::unordered_map<SessionKey, Date> titleTried_;
    std::unordered_map<SessionKey, Date> lastWriteCheck_;
    // The host found above each agent process looked at, by its id and start
    // time: a process keeps its ancestors, so one search serves every call of
    // its chats. Absent while the search runs, and when it found none.
    std::map<std::pair<pid_t, uint64_t>, std::optional<std::string>> hostOfAgent_;
};

}  // namespace quillaro
