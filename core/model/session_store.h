// SessionStore: every chat the system knows, keyed by SessionKey. Events,
// pollers and the user's actions change chats through it; each change is
// reported once through onChange, on the thread that made the change.
//
// A stored record is never changed: a change copies the chat's record (its
// timeline's entries shared with the old one until the change touches them),
// edits the copy and stores it in place of the old one, so readers share records
// (SharedSession) and a look at every chat costs a pointer per chat. The lock
// guards only the table of records; no record is copied, edited or freed
// while it is held. Two changes to one chat at once: the one that stores
// second starts again from the other's record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/base/clock.h"
#include "core/model/agent_event.h"
#include "core/model/session.h"

namespace quillaro {

struct StoreChange {
    enum class Kind {
        session,  // the chat's record changed
        removed,  // the chat left the store
        pending,  // the chat's pending requests changed (added or resolved)
    };
    Kind kind = Kind::session;
    SessionKey key;
    // Pending requests that left the chat without being resolved: emptied by
    // an interruption or an end (a `session` change) or dropped with the chat
    // (a `removed` change). No receipt was written for them; their hooks are
    // still held, and the owner must release each one (a later resolvePending
    // of such an id does nothing).
    std::vector<PendingRequest> dropped;

    bool operator==(const StoreChange&) const = default;
};

// A chat's record as the store held it at one moment; later changes leave it as it is.
using SharedSession = std::shared_ptr<const Session>;

class SessionStore {
public:
    static constexpr size_t timelineLimit = 200;
    // The longest detail (in grapheme clusters, and in bytes) that a new
    // timeline entry keeps.
    static constexpr size_t detailLimit = 2000;
    static constexpr size_t detailByteLimit = 16 << 10;
    // The most bytes an entry's text, a chat's title, current action or last
    // message keeps: bytes bound the saved history, whatever the characters.
    static constexpr size_t textByteLimit = 64 << 10;

    // How a held request ended; written into the chat's timeline as a receipt.
    struct Outcome {
        struct Replied {
            std::string text;
            bool operator==(const Replied&) const = default;
        };
        struct Allowed { bool operator==(const Allowed&) const = default; };
        struct Denied { bool operator==(const Denied&) const = default; };
        struct LetStop { bool operator==(const LetStop&) const = default; };
        struct TimedOut { bool operator==(const TimedOut&) const = default; };
        // The held call went away first (answered in the agent itself).
        struct Withdrawn { bool operator==(const Withdrawn&) const = default; };
        // The hook helper ended while it waited (the agent's own time-out for
        // its hook, the agent killed): nobody waits for the answer any more.
        struct Abandoned { bool operator==(const Abandoned&) const = default; };
        // Quillaro quit while the call was held: the agent got its safe default.
        struct LetGo { bool operator==(const LetGo&) const = default; };

        std::variant<Replied, Allowed, Denied, LetStop, TimedOut, Withdrawn, Abandoned, LetGo> value;

        static Outcome replied(std::string text) { return {Replied{std::move(text)}}; }
        static Outcome allowed() { return {Allowed{}}; }
        static Outcome denied() { return {Denied{}}; }
        static Outcome letStop() { return {LetStop{}}; }
        static Outcome timedOut() { return {TimedOut{}}; }
        static Outcome withdrawn() { return {Withdrawn{}}; }
        static Outcome abandoned() { return {Abandoned{}}; }
        static Outcome letGo() { return {LetGo{}}; }

        bool operator==(const Outcome&) const = default;
    };

    // `clock` is read by restore, prune and the pending-request operations;
    // apply uses the event's own time.
    explicit SessionStore(const Clock& clock) : clock_(clock) {}
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    // Set once by the owner before any other thread uses the store; never
    // called with the lock held, so it may call the store again.
    std::function<void(const StoreChange&)> onChange;

    // Puts saved chats in: their pending requests and current action dropped,
    // waiting chats idle, working chats idle when quiet for 600 s. No report.
    void restore(std::vector<Session> sessions);
    // Removes chats quiet for longer than `olderThan` seconds that wait for
    // nothing; reports `removed` for each.
    void prune(double olderThan);

    // Every chat (those for which `keep` holds), latest activity first;
    // `keep` runs without the store's lock.
    std::vector<SharedSession> chats(const std::function<bool(const Session&)>& keep = nullptr) const;
    // The chat's record, or null.
    SharedSession chat(const SessionKey& key) const;
    // Copies of every chat, latest activity first, and of one chat.
    std::vector<Session> snapshot() const;
    std::optional<Session> session(const SessionKey& key) const;

    // Applies one event to its chat (creating it on the first event) and
    // returns the chat's record as it now stands (not a copy: a hook call
    // would otherwise copy its whole chat).
    SharedSession apply(const AgentEvent& event);

    // The setters do nothing for a key that is not in the store.
    void setTitle(const std::string& title, const SessionKey& key);
    // Moves the step forward only.
    void setTranscriptStep(const SessionKey& key, int64_t step);
    // While nothing is pending: shows that the agent waits in its own window
    // (`status`), or with no status turns a waiting chat back to working.
    // Always reports, even when nothing changed.
    void setWaitingInApp(const SessionKey& key, std::optional<SessionStatus> status);
    void setMessagesAtEnd(const SessionKey& key, int64_t count);
    // The agent's answer of a turn, read after the turn's end was shown (at
    // `finishedAt`, with the detail `shown`): it becomes the chat's last
    // message and the detail of what was made for that end and still shows
    // `shown`: its "message" entries and its held reply request.
    void setTurnAnswer(const SessionKey& key, Date finishedAt, const std::optional<std::string>& shown,
                       const std::string& answer);
    void markEndedByYou(const SessionKey& key, Date date, std::optional<int64_t> userMessages,
                        std::optional<std::vector<std::string>> sent);
    void clearEndedByYou(const SessionKey& key);
    void setHost(const std::string& hostApp, const SessionKey& key);
    void setAgentPid(int32_t pid, const SessionKey& key);
    // Reports `removed` whether or not the chat was there.
    void remove(const SessionKey& key);

    // Held requests. addPending and resolvePending report `pending`;
    // resolving an id that is not pending does nothing.
    void addPending(const PendingRequest& request, const SessionKey& key);
    void resolvePending(const UUID& id, const SessionKey& key, const Outcome& outcome);
    // A reply sent through the system outside a held request.
    void logReply(const SessionKey& key, const std::string& text);

    // needsPermission when any request asks for permission, else waitingReply.
    static SessionStatus status(const std::vector<PendingRequest>& pending);

private:
    struct Rewritten {
        SharedSession record;  // as the chat now stands (null when it is not there)
        bool changed = false;
    };
    // The one way a record changes: `change` edits a copy of the chat's
    // record (of `fresh` for a chat not there yet; without one such a chat
    // is left out) and returns whether to store it.
    Rewritten rewrite(const SessionKey& key, const Session* fresh, const std::function<bool(Session&)>& change);
    // Changes a chat that is there and reports `kind` for it, when given,
    // once `change` stored a new record.
    void update(const SessionKey& key, std::optional<StoreChange::Kind> kind, const std::function<bool(Session&)>& change);
    // Sets one member without a report; no new record when it holds `value`.
    template <class Member>
    void setMember(const SessionKey& key, Member Session::*member, const Member& value);
    void report(const StoreChange& change) const;

    const Clock& clock_;
    mutable std::mutex mutex_;  // guards sessions_, the table only
    std::unordered_map<SessionKey, SharedSession> sessions_;
};

}  // namespace quillaro
