// ChatActions: what the user does to a chat from the system's own windows.
// A reply goes to the chat's held hook when the agent waits on one, else the
// agent's own tool continues the chat; a new chat starts the same way. A stop
// interrupts the agent's turn, an end closes the chat here (and the agent's
// program where it can be stopped), and erasing forgets every chat and the
// whole activity history. The session service owns one and passes its
// operations on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/base/clock.h"
#include "core/base/serial_queue.h"
#include "core/service/chat_reads.h"
#include "core/model/decision.h"
#include "core/model/activity_log.h"
#include "core/model/session_persistence.h"
#include "core/model/session_store.h"
#include "core/service/agent_processes.h"
#include "core/service/call_gate.h"
#include "core/service/session_continuer.h"

namespace quillaro {

// The outcome of a reply.
struct ReplyResult {
    // Nothing was sent; the text is a sentence for the user.
    struct CannotContinue {
        std::string text;
        bool operator==(const CannotContinue&) const = default;
    };
    // The text answered the chat's held reply request.
    struct Sent { bool operator==(const Sent&) const = default; };
    // The agent's tool was started with the text; a failure shows in the chat later.
    struct Continuing { bool operator==(const Continuing&) const = default; };
    // The chat is working or waits on a request; nothing was sent.
    struct Busy { bool operator==(const Busy&) const = default; };

    std::variant<CannotContinue, Sent, Continuing, Busy> value;

    static ReplyResult cannotContinue(std::string text) { return {CannotContinue{std::move(text)}}; }
    static ReplyResult sent() { return {Sent{}}; }
    static ReplyResult continuing() { return {Continuing{}}; }
    static ReplyResult busy() { return {Busy{}}; }

    bool operator==(const ReplyResult&) const = default;
};

enum class StopResult {
    stopped,       // the agent was sent SIGINT
    noProcess,     // no running agent process is known for the chat
    notSupported,  // the agent or its process cannot be interrupted from here
};

enum class EndResult {
    endedAndClosed,  // ended here, and the agent's process was sent SIGINT
    endedHereOnly,   // ended here; the agent's own program was left alone
};

class ChatActions {
public:
    // The parts of the service the actions work on. The work queue must stop
    // before the actions go: the delayed signals refer to them.
    struct Parts {
        SessionStore& store;
        // Answers a held hook call; false when it waits no more (the first answer wins).
        std::function<bool(const UUID& request, const Decision& decision)> resolve;
        ActivityLog& activity;
        SessionPersistence& persistence;
        // Times the delayed signals.
        const Clock& clock;
        // Where delayed signals run.
        SerialQueue& workQueue;
        // Where session saves run.
        SerialQueue& saveQueue;
        // Where the agents' files are read (a transcript may sit on a hung mount).
        ChatReads& reads;
        // Tells the owner that the activity was erased (the store reports
        // the chats' own changes).
        std::function<void()> onActivityErased;
        // Releases the chat's held hooks and marks it ended with the reason.
        std::function<void(const SessionKey&, const std::string& reason)> endSession;
        // Empties the service's own tables about chats.
        std::function<void()> forgetChats;
    };

    static constexpr double stopRecheckDelay = 3.0;
    static constexpr double endRecheckDelay = 1.5;
    // Replies sent from here this recently count as sent before an end.
    static constexpr double recentReplyWindow = 600.0;

    ChatActions(Parts parts, SessionContinuer continuer,
                const AgentProcesses& processes = SystemAgentProcesses::shared());
    // Waits for a run's end report under way; later ones record nothing.
    ~ChatActions();
    ChatActions(const ChatActions&) = delete;
    ChatActions& operator=(const ChatActions&) = delete;

    const SessionContinuer& continuer() const { return continuer_; }

    ReplyResult reply(const SessionKey& session, const std::string& text);
    // `onFailure` may be called later, once, from a background thread.
    SessionContinuer::Outcome startChat(AgentKind agent, const std::string& projectPath, const std::string& text,
                                        std::function<void(const std::string&)> onFailure);
    std::optional<bool> isSignedIn(AgentKind agent) const { return continuer_.isSignedIn(agent); }
    SessionContinuer::Outcome signIn(AgentKind agent, std::function<void(bool)> onExit) const {
        return continuer_.signIn(agent, std::move(onExit));
    }

    StopResult stopSession(const SessionKey& key);
    EndResult endChat(const SessionKey& key);
    // Drops the chat from the store; its held hooks are released by the
    // store's owner like those of any removed chat.
    void removeSession(const SessionKey& key) { parts_.store.remove(key); }
    // Releases every held hook, forgets every chat and the activity history,
    // and leaves both files empty.
    void eraseAllHistory();

private:
    // The chat's agent process when it runs.
    std::optional<int32_t> runningProcess(const std::optional<Session>& chat) const;
    bool heldByCodexElsewhere(const Session& chat) const;

    Parts parts_;
    const SessionContinuer continuer_;
    const AgentProcesses& processes_;
    // Run-end reports arrive on other threads; closed when the actions go.
    std::shared_ptr<CallGate> gate_ = std::make_shared<CallGate>();
};

}  // namespace quillaro
