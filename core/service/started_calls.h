// The tool calls each chat has going (Claude Code's and Codex's PreToolUse,
// with their tool-use ids) and which held permission request asks about
// which. A permission request carries no id of its own: it asks about the
// oldest announced call with the same tool, input and sub-agent that no
// request asked about yet, and only that call's run (PostToolUse with its
// id) shows it answered in the agent. Parallel calls of one command (two
// sub-agents running it) each keep their own request. Called from the hook
// threads.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/model/session_key.h"
#include "core/model/uuid.h"
#include "core/service/subagents_going_on.h"
#include "core/service/tool_call.h"

namespace quillaro {

class StartedCalls {
public:
    // A chat keeps at most this many calls that have not run: calls that
    // never do (denied, failed) go oldest first, those asked about last.
    static constexpr size_t kKeptPerChat = 64;

    // The chat announced `call`; kept when it has an id.
    void note(const SessionKey& key, const ToolCall& call);
    // Held request `request` asks about `call` (which names no id): bound to
    // the oldest announced call of the chat that runs the same (see
    // ToolCall::runsTheSame) and that no request asked about yet, else to a
    // call never announced (the announcement lost, or made before a restart).
    void bind(const SessionKey& key, const UUID& request, const ToolCall& call);
    // Held request `request` has ended; `denied`: its call will not run.
    void ended(const SessionKey& key, const UUID& request, bool denied);
    // A call of the chat ran (PostToolUse). The held request this shows was
    // answered in the agent: the one asking about the call that ran, unless
    // another call of the same command was free to run (announced without
    // asking, or answered), in which case that one ran as far as anyone can
    // tell and the request takes its place.
    std::optional<UUID> ran(const SessionKey& key, const ToolCall& call);
    // The chat's calls are over but those of the sub-agents `goingOn`: its
    // turn or session ended, or a new prompt came.
    void forget(const SessionKey& key, const SubagentsGoingOn& goingOn = SubagentsGoingOn::none());

private:
    struct Started {
        ToolCall call;
        uint64_t order = 0;           // when it was announced or asked about
        std::optional<UUID> request;  // the held request asking about it, while it waits
        uint64_t askedAt = 0;         // when a request asked about it; 0 for none yet

        // No request asked about it yet.
        bool announced() const { return askedAt == 0; }
        bool asked() const { return request.has_value(); }
        // Its request ended with the call free to run.
        bool answered() const { return askedAt != 0 && !request; }
    };
    using Calls = std::deque<Started>;

    // The oldest call other than `except` that runs the same as `call` and
    // may have run without a request of ours: one announced before `before`
    // that no request asked about, or one answered by a request made after
    // `ranAnnounced`, the announcement of the call that ran (0: unknown),
    // which that request may then have asked about.
    static Calls::iterator freeToRun(Calls& calls, const ToolCall& call, const Started* except, uint64_t before,
                                     uint64_t ranAnnounced);
    // Drops the oldest calls no request waits on beyond kKeptPerChat.
    static void keepWithinBound(Calls& calls);

    std::mutex mutex_;
    uint64_t clock_ = 0;
    std::unordered_map<SessionKey, Calls> chats_;
};

}  // namespace quillaro
