// HookHandler: the service's answer to one hook call. It reads the call with
// the agent's adapter, keeps the chat current, records activity, raises
// alerts, and answers at once or has the call held for the user. Called on
// the hook server's connection threads; owned by the session service, whose
// reads stop before it goes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "core/base/clock.h"
#include "core/hook/agent_adapter.h"
#include "core/hook/hook_server.h"
#include "core/hook/hook_wire.h"
#include "core/model/activity_log.h"
#include "core/model/session_store.h"
#include "core/service/alert.h"
#include "core/service/chat_notes.h"
#include "core/service/chat_reads.h"
#include "core/service/chat_turns.h"
#include "core/service/request_holder.h"
#include "core/service/step_follower.h"
#include "core/settings/settings_store.h"

namespace quillaro {

class HookHandler {
public:
    struct Parts {
        SessionStore& store;
        SettingsStore& settings;
        ActivityLog& activity;
        const Clock& clock;
        // The folder where the agents keep their own files.
        std::string userHome;
        // Where the agents' files that a call needs are read, behind the calls.
        ChatReads& reads;
        StepFollower& steps;
        ChatNotes& notes;
        RequestHolder& requests;
        // Called on the call's thread with no lock held.
        std::function<void(const Alert&)> raiseAlert;
        // Something besides the chats' records changed.
        std::function<void()> notifyUpdate;
    };

    explicit HookHandler(Parts parts) : parts_(std::move(parts)) {}

    // Answers one hook call; may block while the call is held for the user.
    HookResponse handle(const HookRequest& request, const ClientProbe& probe);

    // The last hook call seen from the agent since launch.
    std::optional<Date> lastCallDate(AgentKind agent) const;
    // More than two hook calls in a row of an installed event that the
    // adapter could not read: the agent's hooks need reconnecting.
    bool needsUpdate(AgentKind agent) const;
    // The user took the chat out of the lists: its later calls leave the
    // store alone, an end of the agent's session among them, until the agent
    // starts it again or the user writes a new prompt in it.
    void noteRemoved(const SessionKey& key);
    // Forgets which chats are the agents' own background runs and which the
    // user took out (their chats were erased).
    void forgetChats();

private:
    // One hook call read by its adapter, with what every way of answering it
    // needs; it copies none of them, the settings least of all.
    struct HookCall {
        const HookRequest& request;
        const ClientProbe& probe;
        ChatTurns::Turn& turn;  // the chat's, until the call's work in the store is done
        const AgentAdapter& adapter;
        const ParsedHook& parsed;
        AgentEvent& event;  // the parsed event as received and recorded, the parsed hook's own
        SessionKey key;
        // One snapshot serves the whole call, a hold included.
        std::shared_ptr<const QuillaroSettings> settings;
        bool stepsRead = false;  // Antigravity: the chat has taken in its steps for this call
    };
    // The steps of handle(), one per way a call can go.
    std::optional<ParsedHook> readCall(AgentKind agent, const AgentAdapter& adapter, const HookRequest& request);
    bool acceptsAfterEnd(const SessionKey& key, EventKind kind);
    // Whether the user wrote in the agent since ending the chat here (which
    // clears the end), read within kAgentFileWait.
    bool writtenAgain(const SessionKey& key);
    // The longest a hook call waits for an agent's file to be read on its
    // behalf (a stalled disk must not hold the agent).
    static constexpr double kAgentFileWait = 1.0;
    // Runs `read` among the chat's reads; whether it ran within `seconds`.
    // One that takes longer still runs to its end, without the caller.
    // `late` runs after `read`, on the read's thread, when the caller had
    // stopped waiting for it, inside the reads' gate.
    bool readInTime(const SessionKey& key, double seconds, ChatReads::Read read,
                    std::function<void()> late = nullptr);
    bool isBackgroundRun(const AgentEvent& event, const SessionKey& key);
    // Whether the call belongs to a chat the user removed that this event does not bring back.
    bool staysRemoved(const SessionKey& key, EventKind kind);
    // Antigravity: the chat takes in its new steps before the call's event,
    // read within kAgentFileWait; a finished turn carries the answer read.
    void syncSteps(HookCall& call);
    // Steps not read in time are read behind the call, once its event (and
    // its held request) is in the chat.
    void followSteps(const HookCall& call);
    HookResponse handlePermissionCall(const HookCall& call);
    HookResponse handleReplyCall(const HookCall& call);
    // `askedBecause`: why a permission request's read asks (GatingPolicy::askedBecause).
    HookResponse holdCall(const HookCall& call, HoldKind kind, std::optional<std::string> askedBecause = std::nullopt);
    HookResponse allowReadOnly(const HookCall& call);
    HookResponse answerAtOnce(const HookCall& call);
    void record(const AgentEvent& event, std::optional<TimelineKind> kindOverride = std::nullopt,
                std::optional<std::string> text = std::nullopt);

    Parts parts_;
    ChatTurns turns_;
    mutable std::mutex lock_;
    std::map<AgentKind, Date> lastEvent_;
    std::map<AgentKind, int> unreadable_;
    std::set<SessionKey> backgroundRuns_;
    std::set<SessionKey> removed_;  // chats the user took out, until they start again
    std::set<SessionKey> writeChecks_;  // chats whose written-again check is queued
    std::set<SessionKey> stepReads_;    // Antigravity chats whose steps a call is reading
};

}  // namespace quillaro
