// QuillaroService: the one long-lived object of the core that every hook call
// and every user action on a chat passes through. It owns the settings store,
// the session store, the decision broker, the activity log and the hook
// server, one serial work queue with its timers, and the parts that do the
// work: HookHandler answers hook calls, RequestHolder holds them for the
// user, ChatNotes notes a chat's host and title, the watchers keep chats true
// between hooks and ChatActions carries out the user's actions.
//
// The owner builds one service, sets onAlert and onChange, calls start() once
// and stop() at the end. Hook calls arrive on the hook server's connection
// threads; a held call blocks its thread in the broker until the user answers
// (answerPermission, letStop, answerRequest), the time-out passes or the hook
// helper hangs up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/clock.h"
#include "core/base/result.h"
#include "core/base/serial_queue.h"
#include "core/hook/agent_adapter.h"
#include "core/hook/decision_broker.h"
#include "core/hook/hook_server.h"
#include "core/hook/hook_wire.h"
#include "core/model/activity_log.h"
#include "core/model/quillaro_paths.h"
#include "core/model/session_persistence.h"
#include "core/model/session_store.h"
#include "core/model/state_folder_claim.h"
#include "core/records/context_bridge.h"
#include "core/service/agent_processes.h"
#include "core/service/alert.h"
#include "core/service/call_gate.h"
#include "core/service/chat_actions.h"
#include "core/service/chat_notes.h"
#include "core/service/chat_reads.h"
#include "core/service/hook_handler.h"
#include "core/service/process_watcher.h"
#include "core/service/question_poller.h"
#include "core/service/repeating_timer.h"
#include "core/service/request_holder.h"
#include "core/service/step_follower.h"
#include "core/service/stuck_transcripts.h"
#include "core/service/turn_watcher.h"
#include "core/settings/settings_store.h"

namespace quillaro {

class QuillaroService {
public:
    using PendingItem = quillaro::PendingItem;

    // What one change notice is about, so that the owner looks again at only
    // those chats.
    struct Change {
        // Chats whose records changed or that left the store (not in it any more).
        std::vector<SessionKey> chats;
        // Something besides the chats' records changed (an agent's hooks
        // that need reconnecting, the activity erased): look at everything.
        bool beyondChats = false;

        bool operator==(const Change&) const = default;
    };

    using EndedRequest = quillaro::EndedRequest;

    // Loads the settings, restores the saved chats (without the agents' own
    // background runs and those quiet for more than a day) and starts nothing.
    // `antigravitySteps` stands in for the reading of Antigravity's step files.
    explicit QuillaroService(QuillaroPaths paths, const Clock& clock = SystemClock::shared(),
                             const AgentProcesses& processes = SystemAgentProcesses::shared(),
                             AntigravitySync::StepSource antigravitySteps = nullptr);
    // What the constructor and start() read and restore of the saved chats
    // take on the heap, for the program that makes room for them (HeapRoom):
    // 0 without saved chats.
    static size_t startBurstBytes(const QuillaroPaths& paths);
    // Stops the service if it runs, waits for the hook calls inside it and
    // turns away later ones (they get the silent answer).
    ~QuillaroService();
    QuillaroService(const QuillaroService&) = delete;
    QuillaroService& operator=(const QuillaroService&) = delete;

    // Claims the state folder, makes the state folders and the secret and
    // starts the hook server. Any failure is a refusal: nothing listens, the
    // error is passed on and the service writes nothing to the state folder
    // from then on (another service on the same folder, a folder of another
    // user, a socket already answered).
    Status start();
    // For a program that claims the folder before it writes anything of its
    // own there: start() then uses this claim. Before start().
    void useClaim(StateFolderClaim claim) { claim_ = std::move(claim); }
    // Cancels the timers, stops the hook server, answers every held call with
    // its adapter's safe default and waits for those calls to finish, then,
    // unless the start was refused, writes the activity log and the chats
    // (once the writes already queued are done, the chats into sessions.json
    // alone).
    void stop();

    const QuillaroPaths& paths() const { return paths_; }
    SettingsStore& settings() { return settings_; }
    SessionStore& store() { return store_; }
    DecisionBroker& broker() { return broker_; }
    ActivityLog& activity() { return activity_; }

    // Called on the thread that raised them (a hook connection thread, the
    // work queue), with no lock of the service held. May be replaced at any
    // time. An alert's request is answered from another thread, never from
    // within onAlert, whose thread is the one about to wait for the answer.
    void setOnAlert(std::function<void(const Alert&)> callback);
    void setOnChange(std::function<void(const Change&)> callback);
    // The same notices without what they are about; each of the two setters
    // replaces what the other set.
    void setOnUpdate(std::function<void()> callback);
    // Called the same way once a held request has ended, whatever ended it
    // (the user's answer, its time-out, the helper hanging up, a stop).
    void setOnRequestEnded(std::function<void(const EndedRequest&)> callback);
    // Called the same way once the state folder was deleted or replaced while
    // the service ran and has been made again (its secret and socket too,
    // then the chats and settings written back), for the owner to put back
    // what it keeps there.
    void setOnStateFolderRemade(std::function<void()> callback);
    // What the owner tells the user then.
    static constexpr const char* stateFolderRemadeText =
        "Quillaro's data folder was deleted or replaced, so it was made again.";
    // Called the same way with what the owner tells the user of the state
    // files while the service runs: once when the state folder went and
    // cannot be made again yet (the service keeps trying, and says so
    // through the callback above once it could), and whenever another
    // program had put a file in place of the saved chats or their journal
    // (or written into the chats' file), which a save kept aside.
    void setOnNotice(std::function<void(const std::string&)> callback);
    static std::string stateFolderLostText(const std::string& reason);
    // And whenever a read of a chat's file (its transcript) was found stuck:
    // which chat and file; that chat's file is not read again until the read
    // returns. At a start, of each file found stuck in an earlier run and not
    // changed since (`earlierRun`): it is not read until it changes.
    static std::string unreadableText(const std::string& chat, const std::string& file, bool earlierRun = false);
    // The user asks for the chat's file to be read again, though it stuck in an earlier run.
    void readAgain(const SessionKey& key) { stuckTranscripts_.readAgain(key, reads_); }
    // `what` is "chats' file" or "chats' journal"; `keptAs` names the copy kept.
    static std::string replacedText(const std::string& what, const std::string& keptAs);
    // What the owner tells the user once start() has kept aside the state
    // files it found damaged (each under a name of its own, never written
    // over): which, and where; absent when none was. After start().
    const std::optional<std::string>& keptAsideText() const { return keptAsideText_; }

    // Answers one hook call (see HookHandler); may block while the call is
    // held for the user.
    HookResponse handle(const HookRequest& request, const ClientProbe& probe) { return hooks_.handle(request, probe); }

    // The user's answers to held requests (see RequestHolder).
    bool answerPermission(const SessionKey& session, bool allow, std::optional<std::string> message = std::nullopt) {
        return requests_.answerPermission(session, allow, std::move(message));
    }
    bool letStop(const SessionKey& session) { return requests_.letStop(session); }
    bool answerRequest(const UUID& requestId, const Decision& decision) {
        return requests_.answerRequest(requestId, decision);
    }
    std::vector<PendingItem> pendingRequests() const { return requests_.pendingRequests(); }

    // What a hand-off of the chat is built from, and the document itself;
    // absent for a chat the store does not hold.
    std::optional<ContextSource> contextSource(const SessionKey& key) const;
    std::optional<ContextDocument> contextDocument(const SessionKey& key) const;
    // The last hook call seen from the agent since launch, else the latest
    // activity of its stored chats.
    std::optional<Date> lastEventDate(AgentKind agent) const;
    // More than two hook calls in a row of an installed event that the
    // adapter could not read: the agent's hooks need reconnecting.
    bool needsUpdate(AgentKind agent) const { return hooks_.needsUpdate(agent); }

    // A change is saved this long after the first change since the last save.
    static constexpr double saveDelay = 1.5;
    // How often the watchers and pollers run, in seconds.
    static constexpr double processCheckInterval = 4.0;
    static constexpr double turnCheckInterval = 1.2;
    static constexpr double questionPollInterval = 2.0;

    // Runs `tick` on the work queue every `interval` seconds from start()
    // until stop(). The watchers and pollers are added here.
    void addTimer(double interval, std::function<void()> tick);
    // Waits until the work queued so far has run (reads of the agents' files
    // for hook calls, title and host look-ups, saves that are due), and the
    // work due within `seconds` from now, for an owner that needs their
    // results. Not from the work queue itself.
    void waitForQueuedWork(double seconds = 0) {
        reads_.waitForQueued();
        workQueue_.syncAfter(seconds, [] {});
        saveQueue_.syncAfter(seconds, [] {});
    }

    // Watching the agents between hooks. Releases the chat's held hooks with
    // letStop and marks it ended with `reason`: the one way the service ends
    // a chat by itself.
    void endSession(const SessionKey& key, const std::string& reason) { processWatcher_.endSession(key, reason); }

    // The user's actions on chats (see ChatActions): a reply, a new chat, the
    // agents' sign-in, stopping a turn, ending, removing and erasing chats.
    using ReplyResult = quillaro::ReplyResult;
    using StopResult = quillaro::StopResult;
    using EndResult = quillaro::EndResult;
    const SessionContinuer& continuer() const { return actions_.continuer(); }
    ReplyResult reply(const SessionKey& session, const std::string& text) { return actions_.reply(session, text); }
    SessionContinuer::Outcome startChat(AgentKind agent, const std::string& projectPath, const std::string& text,
                                        std::function<void(const std::string&)> onFailure) {
        return actions_.startChat(agent, projectPath, text, std::move(onFailure));
    }
    std::optional<bool> isSignedIn(AgentKind agent) const { return actions_.isSignedIn(agent); }
    SessionContinuer::Outcome signIn(AgentKind agent, std::function<void(bool)> onExit) const {
        return actions_.signIn(agent, std::move(onExit));
    }
    StopResult stopSession(const SessionKey& key) { return actions_.stopSession(key); }
    EndResult endChat(const SessionKey& key) { return actions_.endChat(key); }
    void removeSession(const SessionKey& key) {
        // Marked first: a call of the chat arriving meanwhile must not bring it back.
        hooks_.noteRemoved(key);
        actions_.removeSession(key);
    }
    void eraseAllHistory() { actions_.eraseAllHistory(); }

private:
    Status startServing();
    // Removes what writes of a run that was killed left in the state
    // folder: its files are this service's alone once it holds the claim.
    void removeStaleWrites();
    void scheduleSave();
    // Saves the chats, and tells the owner of a file kept aside in the
    // place of sessions.json or its journal. On the save queue.
    void saveChats();
    // Tells the owner that a read of the chat's files is stuck, or stuck in
    // an earlier run (and is held back); remembers a file newly stuck.
    void tellUnreadable(const SessionKey& key, bool earlierRun = false);
    // Saves the chats at once when another program removed or replaced
    // sessions.json or its journal, with no change of a chat to save: a kill
    // would otherwise lose what only they held. Only in the folder claimed:
    // a folder removed or replaced is made again and written whole by
    // restoreStateFiles(). On the work queue.
    void saveDisplacedChats();
    // The process, turn and question checks, and the look at the saved
    // chats' files, on the work queue's timers.
    void addWatchers();
    void raiseAlert(const Alert& alert);
    void notifyChange(const Change& change);
    // A change beyond the chats' records.
    void notifyUpdate() { notifyChange({.chats = {}, .beyondChats = true}); }
    void notifyRequestEnded(const EndedRequest& ended);
    // The hook server made the state folder again: writes back what the
    // service keeps there and tells the owner.
    void restoreStateFiles();
    // Keeps the state files that were read damaged aside at once, and says so.
    void keepDamagedFilesAside();
    // A file the service keeps in the state folder: what the user is told
    // when it could not be read, how it is kept aside, and how it is
    // written again whole from what the service holds.
    struct OwnFile {
        const char* unreadable;
        std::optional<std::filesystem::path> (*keepAside)(QuillaroService&);
        void (*writeAgain)(QuillaroService&);
    };
    static const OwnFile ownFiles[4];
    // A copy taken under the lock, so that the callback runs without it.
    template <class Callback>
    Callback copied(const Callback& callback) {
        std::lock_guard lock(callbackMutex_);
        return callback;
    }

    QuillaroPaths paths_;
    const Clock& clock_;
    const AgentProcesses& processes_;
    // The folder where the agents keep their own files.
    std::string userHome_;
    SettingsStore settings_;
    SessionStore store_;
    DecisionBroker broker_;
    ActivityLog activity_;
    SessionPersistence persistence_;
    StuckTranscripts stuckTranscripts_{paths_.stuckReadsFile(), store_};

    std::mutex callbackMutex_;
    std::function<void(const Alert&)> onAlert_;
    std::function<void(const Change&)> onChange_;
    std::function<void(const EndedRequest&)> onRequestEnded_;
    std::function<void()> onStateFolderRemade_;
    std::function<void(const std::string&)> onNotice_;

    // Held from start() until the last write of stop().
    std::optional<StateFolderClaim> claim_;
    // The start failed, or the state folder went to another service: nothing
    // is written there.
    std::atomic<bool> refused_{false};
    std::unique_ptr<HookServer> server_;
    std::optional<std::string> keptAsideText_;
    std::shared_ptr<CallGate> calls_ = std::make_shared<CallGate>();
    std::atomic<bool> stopped_{false};

    // Guards saveScheduled_.
    std::mutex lock_;
    bool saveScheduled_ = false;
    // Agents' files that hook calls need are read among reads_, behind the calls.
    StepFollower steps_;
    ChatNotes notes_;
    RequestHolder requests_;
    HookHandler hooks_;

    // The watchers keep the chats true between hooks; their tables have their own lock.
    ProcessWatcher processWatcher_;
    TurnWatcher turnWatcher_;
    QuestionPoller questionPoller_;

    // After the stores it works on, before the work queue its delayed signals run on.
    ChatActions actions_;
    ChatActions::Parts chatActionParts();
    SessionContinuer continuerForThisUser() const;

    // Declared last: destroyed first, before anything their tasks use.
    ChatReads reads_{"quillaro.reads", [this](const SessionKey& key) { tellUnreadable(key); },
                     [this](const SessionKey& key, CallGate& owner) { stuckTranscripts_.noteTranscript(key, owner); }};
    SerialQueue workQueue_{"quillaro.service.work"};
    // Saves alone, so that none waits behind the watchers' work (a start's
    // first looks at every saved chat).
    SerialQueue saveQueue_{"quillaro.saves"};
    struct TimerSpec {
        double interval;
        std::function<void()> tick;
    };
    std::vector<TimerSpec> timerSpecs_;
    std::vector<std::unique_ptr<RepeatingTimer>> timers_;
};

}  // namespace quillaro
