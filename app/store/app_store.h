// AppStore: the one observable store every view binds to. It turns the
// core's chats into view records (the live list and the history), refreshes
// them on every change the core reports and every 20 s, and publishes a list
// only when it differs field by field from the one published. Views act on
// chats only through it: a record with a core key goes to the session
// service, a demo chat (no key) is changed in memory. It also holds the
// settings mirrors and the agents' states, and erases all stored data.
//
// Every member runs on the GUI thread, and the lists are read only there;
// background work gets a snapshot (see handoffSnapshot).
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/base/scheduler.h"
#include "app/store/agent_states.h"
#include "app/store/settings_mirrors.h"
#include "app/store/store_services.h"
#include "app/store/view_types.h"
#include "core/base/clock.h"
#include "core/base/result.h"
#include "core/model/quillaro_paths.h"
#include "core/records/context_bridge.h"
#include "core/records/context_document.h"
#include "core/service/agent_processes.h"
#include "core/service/chat_actions.h"

namespace quillaro::app {
class UserDefaults;

class DraftStore;

// What a chat's hand-off document is built from, taken on the GUI thread so
// that the (slow) build can run anywhere.
struct HandoffSnapshot {
    // A live chat is read from the service; a demo chat brings its own source.
    std::variant<SessionKey, ContextSource> from;
    QuillaroService* service = nullptr;
};

// How an AppStore is made; every member has a working default.
struct AppStoreOptions {
    const Clock* clock = nullptr;      // the system clock when absent
    Scheduler* scheduler = nullptr;    // the GUI thread's timers when absent
    DraftStore* drafts = nullptr;      // cleared by eraseAllData
    UserDefaults* defaults = nullptr;  // the user defaults ("demoSessions"); demo mode is not kept when absent
    std::optional<bool> demoAllowed;   // demoAllowed() when absent
    // Whether agents' processes run and can be interrupted.
    const quillaro::AgentProcesses* processes = nullptr;  // the system's when absent
    // A timeline detail as one short line (attached files as a short note); as is when absent.
    std::function<QString(const QString&)> readableDetail;
    // Where the state folder is when there is no back end.
    std::optional<QuillaroPaths> paths;
};

class AppStore : public QObject {
    Q_OBJECT
public:
    using Options = AppStoreOptions;

    static constexpr double refreshInterval = 20.0;
    // How long the lists wait after a change of the core before they are
    // made again: the core raises an alert a fraction of a millisecond after
    // the change that holds it, and the alert's answer on screen goes first.
    // Short enough that the lists still follow the change within a frame.
    static constexpr int changeSettlesMs = 6;
    static constexpr size_t timelineLimit = 60;
    static constexpr size_t inlineDetailLimit = 120;
    static constexpr size_t detailLimit = 6000;
    // How long an ended chat stays among the live ones.
    static constexpr double endedListedFor = 600;

    // Without a back end the store shows the demo chats and starts nothing.
    AppStore(std::optional<StoreBackend> backend, StoreServices services, Options options = {},
             QObject* parent = nullptr);
    ~AppStore() override;

    // The developer switch QV_DEMO is present (read once per process).
    static bool demoAllowed();

    bool hasBackend() const { return backend_.has_value(); }
    SettingsMirrors& settings() { return *settings_; }
    AgentStates& agents() { return *agents_; }

    // The live and recent chats: the core's in order of activity, newest
    // first, then the demo chats in demo mode (or without a back end).
    const std::vector<Session>& sessions() const { return sessions_; }
    // Every past chat (finished, idle, error, ended), newest activity first.
    const std::vector<Session>& history() const { return history_; }
    // A record of `sessions` by its view id, with its timeline; chats only
    // in history are not found.
    std::optional<Session> session(const UUID& id) const;
    // A record of `history` by its view id, with its timeline.
    std::optional<Session> pastSession(const UUID& id) const;
    std::vector<Session> needsYou() const;
    std::vector<Session> active() const;
    std::vector<Session> recent() const;

    bool demoMode() const { return demoMode_; }
    // Publishes only: no default is written and nothing is refreshed.
    void setDemoMode(bool on);
    // Flips demo mode, remembers it in "demoSessions" and refreshes.
    void toggleDemo();

    // A sentence the panel shows under its header until the user has seen
    // it once (the state folder was made again, files that could not be read
    // were kept aside); none most of the time.
    const std::optional<QString>& panelNotice() const { return panelNotice_; }
    void setPanelNotice(std::optional<QString> text);

    // Rebuilds both lists from the core and publishes what changed.
    void refresh();
    // The same, making again only the records of the chats that changed in
    // the core since (what moves with time waits for the next refresh).
    void refreshChanged();

    // Answers the chat's waiting permission request; true only when one was
    // resolved (a demo chat counts when it had a command).
    bool decide(const UUID& id, bool allow);
    ReplyResult reply(const UUID& id, const QString& text);
    // The same off the GUI thread, for a reply that may run the agent's own
    // tool (its sign-in check takes a while); `done` gets the result on the
    // GUI thread, after the lists have followed it.
    void replyInBackground(const UUID& id, const QString& text, std::function<void(ReplyResult)> done);
    // A reply that could not be sent goes back into the chat's draft, in
    // front of anything the user has begun meanwhile.
    void keepUnsent(const UUID& id, const QString& text);
    StopResult stop(const UUID& id);
    EndResult end(const UUID& id);
    void remove(const UUID& id);
    // Starts a new chat with the agent's tool in `folder`; `failure` gets the
    // reason at once, or later (on the GUI thread) when the tool fails.
    bool startChat(Agent agent, const QString& folder, const QString& text,
                   std::function<void(const QString&)> failure);

    std::optional<HandoffSnapshot> handoffSnapshot(const UUID& id) const;
    // Builds the document; reads transcripts, so it belongs off the GUI thread.
    static std::optional<ContextDocument> handoffDocument(const HandoffSnapshot& snapshot);
    // Writes the hand-off into the chat's project folder and gives the file's
    // name; nothing for a chat without one; the writer's sentence on failure.
    std::optional<Result<QString>> saveHandoff(const QString& text, const UUID& id);

    // Erases the chats and the activity history, the attachments, the drafts,
    // the hook helper's debug trace and the demo chats, then refreshes.
    // Reports the first part that could not be erased.
    Status eraseAllData();

signals:
    void sessionsChanged();
    void historyChanged();
    void demoModeChanged();
    // After any published change of the store, its mirrors or agent states.
    void changed();

private:
    // The record of `list` with `id`, its timeline made from the core's chat.
    std::optional<Session> withTimeline(const std::vector<Session>& list, const UUID& id) const;
    struct RefreshState;

    std::optional<Session> recordOf(const UUID& id) const;
    Session* demoRecord(const UUID& id);
    void watchCore();
    QuillaroPaths statePaths() const;

    std::optional<StoreBackend> backend_;
    StoreServices services_;
    const Clock& clock_;
    Scheduler& scheduler_;
    DraftStore* drafts_;
    UserDefaults* defaults_;
    const quillaro::AgentProcesses& processes_;
    std::function<QString(const QString&)> readableDetail_;
    std::optional<QuillaroPaths> paths_;

    SettingsMirrors* settings_;
    AgentStates* agents_;

    std::vector<Session> demo_;
    std::unordered_map<SessionKey, UUID> ids_;
    std::vector<Session> sessions_;
    std::vector<Session> history_;
    bool demoMode_ = false;
    std::optional<QString> panelNotice_;

    // Shared with the service's update callback, which may outlive the store.
    std::shared_ptr<RefreshState> refreshState_;
    std::unique_ptr<RepeatingTask> timer_;
    // Replies sent in the background; it waits for them as the store goes.
    QThreadPool replies_;
};

}  // namespace quillaro::app
