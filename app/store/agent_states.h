// AgentStates: what the app store knows of each agent beyond its chats:
// whether its hooks are connected, whether its command-line tool is signed
// in, and its token usage; and the actions that change or re-read them.
// Published on the GUI thread; the slow work (reading and editing the
// agents' files, running the tools, reading usage) runs on its own
// background threads, whose results come back to the GUI thread and are
// dropped when the states have gone; going, they wait for that work, which
// uses the core objects. Every callback runs on the GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "app/store/view_types.h"
#include "core/base/result.h"
#include "core/connections/config_change.h"
#include "core/records/usage_reader.h"

namespace quillaro {
class ConnectionManager;
class QuillaroService;
}  // namespace quillaro

namespace quillaro::app {

class AgentStates : public QObject {
    Q_OBJECT
public:
    struct Core {
        QuillaroService& service;
        ConnectionManager& connections;
        UsageReader& usage;
    };

    // Without a core nothing is read and every action reports failure or does nothing.
    explicit AgentStates(std::optional<Core> core, QObject* parent = nullptr);

    // An agent without an entry has no known state (yet: the first reading
    // comes back from the background a moment after the states are made).
    const std::map<Agent, ConnectionState>& connections() const { return connections_; }
    // The agent's state with the core's reason; null while it is not known.
    const AgentConnection* connection(Agent agent) const;
    const std::map<Agent, bool>& signedIn() const { return signedIn_; }
    const std::map<Agent, PlatformUsage>& usage() const { return usage_; }

    // The last hook call from the agent since launch, else the latest
    // activity of its stored chats; none without a core.
    std::optional<Date> lastEventDate(Agent agent) const;
    // The agent's recent hook calls could not be read: its hooks need reconnecting.
    bool needsUpdate(Agent agent) const;
    // Codex is connected and running but has never been heard from: its
    // hooks wait for the user's OK in Codex. Looks for its process each time.
    bool codexAwaitsTrust() const;
    // Whether a process of the agent runs now; tests set it.
    std::function<bool(Agent)> isRunning;

    // Records what a reply learned (the tool is not signed in).
    void setSignedIn(Agent agent, bool signedIn);

    // Connects the agent's hooks (target `connected`, with command gating) or
    // disconnects them (any other target) in the background, then re-reads
    // every agent's state and calls `done` with whether the change worked;
    // a failure is logged. Without a core, done(false) at once.
    void setConnection(Agent agent, ConnectionState target, std::function<void(bool ok)> done = {});
    // What that change would write, read in the background from the
    // connection manager's own plan; done(error) without a core.
    void previewConnection(Agent agent, ConnectionState target, std::function<void(Result<ConfigChange>)> done);
    // Applies exactly the plan the user saw; the core refuses it when the
    // file changed since, and the change then counts as failed.
    void setConnection(Agent agent, ConnectionState target, const ConfigChange& previewed,
                       std::function<void(bool ok)> done);
    // The home folder the agents' files are under; none without a core.
    std::optional<std::filesystem::path> home() const;
    // Reads the four agents' connection states in the background (their
    // settings files may be large, or slow to read) and publishes them on
    // the GUI thread; `done` runs then, also when nothing changed. Without a
    // core nothing is read and `done` is not called.
    void refreshConnections(std::function<void()> done = {});
    // Asks Claude Code's and Codex's tools whether they are signed in, in the
    // background; `completion` runs afterwards, also when nothing changed.
    // Without a core nothing happens and the completion is not called.
    void refreshSignIn(std::function<void()> completion = {});
    // Starts the tool's sign-in. `failure` gets the reason at once when it
    // cannot start; when it ends, the sign-in states are re-read and `done`
    // gets whether it succeeded and the tool now counts as signed in.
    void signIn(Agent agent, std::function<void(const QString&)> failure, std::function<void(bool ok)> done = {});
    // Reads token usage and rate limits in the background.
    void refreshUsage();

signals:
    void connectionsChanged();
    void signedInChanged();
    void usageChanged();

private:
    void publishSignedIn(std::map<Agent, bool> signedIn);
    void publishConnections(std::map<Agent, AgentConnection> readings);
    void change(Agent agent, ConnectionState target, std::optional<ConfigChange> previewed,
                std::function<void(bool ok)> done);

    std::optional<Core> core_;
    QThreadPool pool_;
    std::map<Agent, AgentConnection> readings_;
    std::map<Agent, ConnectionState> connections_;  // the states of readings_
    // Readings are numbered as they are asked for: one that comes back after
    // a later one is dropped.
    uint64_t readingsAsked_ = 0;
    uint64_t readingShown_ = 0;
    std::map<Agent, bool> signedIn_;
    std::map<Agent, PlatformUsage> usage_;
};

}  // namespace quillaro::app
