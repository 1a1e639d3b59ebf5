/*
 * Keeps what was last read about connections, sign-ins and usage in maps that the GUI thread owns,
 * and fills them from work run on pool_. The work captures core objects, not this object; its
 * result comes back through a QPointer, so one that arrives after destruction touches no member.
 * Results are compared with the stored map before they replace it, so a signal means that
 * something differs. A connection change and a finished sign-in both end in a new reading, so that
 * a caller learns the outcome once the maps have caught up.
 */
#include "app/store/agent_states.h"

#include <QPointer>

#include "app/base/background.h"
#include "core/base/system_log.h"
#include "core/connections/connection_manager.h"
#include "core/service/process_probe.h"
#include "core/service/quillaro_service.h"

namespace quillaro::app {

namespace {

// The agents whose command-line tool has a sign-in.
constexpr Agent toolAgents[] = {Agent::claude, Agent::codex};

// A tool that gives no answer gets no entry, which keeps "unknown" apart from "signed out". The
// result replaces the whole map when published, so an earlier answer for that agent goes too, even
// one recorded by setSignedIn.
std::map<Agent, bool> readSignedIn(const SessionContinuer& continuer) {
    std::map<Agent, bool> signedIn;
    for (Agent agent : toolAgents)
        if (auto answer = continuer.isSignedIn(kindOf(agent))) signedIn[agent] = *answer;
    return signedIn;
}

}  // namespace

AgentStates::AgentStates(std::optional<Core> core, QObject* parent)
    : QObject(parent), isRunning([](Agent agent) { return ProcessProbe::anyRunning(kindOf(agent)); }), core_(core) {}

std::optional<Date> AgentStates::lastEventDate(Agent agent) const {
    if (!core_) return std::nullopt;
    return core_->service.lastEventDate(kindOf(agent));
}

bool AgentStates::needsUpdate(Agent agent) const { return core_ && core_->service.needsUpdate(kindOf(agent)); }

void AgentStates::setSignedIn(Agent agent, bool signedIn) {
    // Edits a copy: changing signedIn_ in place would leave publishSignedIn nothing to tell apart,
    // and no signal would go out.
    auto changed = signedIn_;
    changed[agent] = signedIn;
    publishSignedIn(std::move(changed));
}

void AgentStates::publishSignedIn(std::map<Agent, bool> signedIn) {
    if (signedIn == signedIn_) return;
    signedIn_ = std::move(signedIn);
    emit signedInChanged();
}

void AgentStates::setConnection(Agent agent, ConnectionState target, std::function<void(bool)> done) {
    change(agent, target, std::nullopt, std::move(done));
}

void AgentStates::setConnection(Agent agent, ConnectionState target, const ConfigChange& previewed,
                                std::function<void(bool)> done) {
    change(agent, target, previewed, std::move(done));
}

void AgentStates::change(Agent agent, ConnectionState target, std::optional<ConfigChange> previewed,
                         std::function<void(bool)> done) {
    if (!core_) {
        if (done) done(false);
        return;
    }
    ConnectionManager& connections = core_->connections;
    const AgentKind kind = kindOf(agent);
    // Runs off the GUI thread, so it must not touch this object's members. The connection manager
    // is held by reference and has to outlive pool_, whose destructor waits for running work.
    auto work = [&connections, kind, target, previewed = std::move(previewed)] {
        // Points into the lambda's own copy of the plan, which lives as long as the work; null
        // when the user saw no preview.
        const ConfigChange* plan = previewed ? &*previewed : nullptr;
        auto change = target == ConnectionState::connected ? connections.connect(kind, true, plan)
                                                           : connections.disconnect(kind, plan);
        if (change) return true;
        // The core's sentences name the file and the place of a fault, never its text.
        logToSystem("couldn't change " + std::string(displayName(kind)) + ": " + change.error().message);
        return false;
    };
    QPointer<AgentStates> self(this);
    // The states are read again before `done` learns the outcome.
    runInBackground(pool_, BackgroundPriority::userInitiated, std::move(work), [self, done = std::move(done)](bool ok) {
        // With the states gone no reading can follow, so the outcome is handed over directly.
        if (!self) {
            if (done) done(ok);
            return;
        }
        // refreshConnections returns without calling back when there is no core, which would lose
        // `done`; the test at the top of this method rules that out here.
        self->refreshConnections([done, ok] {
            if (done) done(ok);
        });
    });
}

void AgentStates::previewConnection(Agent agent, ConnectionState target,
                                    std::function<void(Result<ConfigChange>)> done) {
    if (!core_) {
        done(Error{"Quillaro isn't running its service."});
        return;
    }
    ConnectionManager& connections = core_->connections;
    const AgentKind kind = kindOf(agent);
    auto work = [&connections, kind, target] {
        return target == ConnectionState::connected ? connections.previewConnect(kind, true)
                                                    : connections.previewDisconnect(kind);
    };
    QPointer<AgentStates> self(this);
    runInBackground(pool_, BackgroundPriority::userInitiated, std::move(work),
                    [self, done = std::move(done)](Result<ConfigChange> plan) {
                        // A plan that arrives after the states have gone is dropped and `done` is
                        // not called, unlike a change, whose callback still hears its outcome.
                        if (self) done(std::move(plan));
                    });
}

std::optional<std::filesystem::path> AgentStates::home() const {
    if (!core_) return std::nullopt;
    return core_->service.paths().home();
}

bool AgentStates::codexAwaitsTrust() const {
    const auto state = connections_.find(Agent::codex);
    if (state == connections_.end() || state->second != ConnectionState::connected) return false;
    // The process lookup comes last, so it runs only for a connected Codex without any event.
    // isRunning can be set from outside and may be empty, which counts as not running.
    return !lastEventDate(Agent::codex) && isRunning && isRunning(Agent::codex);
}

// The pointer leads into readings_, which publishConnections replaces as a whole, so don't keep it
// past a return to the event loop.
const AgentConnection* AgentStates::connection(Agent agent) const {
    const auto found = readings_.find(agent);
    return found == readings_.end() ? nullptr : &found->second;
}

void AgentStates::refreshConnections(std::function<void()> done) {
    if (!core_) return;
    ConnectionManager& connections = core_->connections;
    const uint64_t asked = ++readingsAsked_;
    auto work = [&connections] {
        std::map<Agent, AgentConnection> readings;
        for (Agent agent : kAgents) readings[agent] = connectionOf(connections.status(kindOf(agent), true).state);
        return readings;
    };
    QPointer<AgentStates> self(this);
    runInBackground(pool_, BackgroundPriority::userInitiated, std::move(work),
                    [self, asked, done = std::move(done)](std::map<Agent, AgentConnection> readings) {
                        // With readings 1 and 2 under way, if 2 returns first readingShown_
                        // becomes 2, and 1 then fails the test and is dropped. Its `done` still
                        // runs, as it does when the states have gone.
                        if (self && asked > self->readingShown_) {
                            self->readingShown_ = asked;
                            self->publishConnections(std::move(readings));
                        }
                        if (done) done();
                    });
}

void AgentStates::publishConnections(std::map<Agent, AgentConnection> readings) {
    // Compares whole readings, not just states, so a new reason for an unchanged state is
    // published too.
    if (readings == readings_) return;
    readings_ = std::move(readings);
    // Rebuilt before the signal, so that a slot sees both maps agree.
    connections_.clear();
    for (const auto& [agent, reading] : readings_) connections_[agent] = reading.state;
    emit connectionsChanged();
}

void AgentStates::refreshSignIn(std::function<void()> completion) {
    if (!core_) return;
    QPointer<AgentStates> self(this);
    // The continuer is captured by value on the GUI thread, so the work never reaches into core_.
    runInBackground(pool_, BackgroundPriority::userInitiated,
                    [continuer = core_->service.continuer()] { return readSignedIn(continuer); },
                    [self, completion = std::move(completion)](std::map<Agent, bool> signedIn) {
                        if (self) self->publishSignedIn(std::move(signedIn));
                        if (completion) completion();
                    });
}

void AgentStates::signIn(Agent agent, std::function<void(const QString&)> failure, std::function<void(bool)> done) {
    if (!core_) return;
    QPointer<AgentStates> self(this);
    auto onExit = [self, agent, done = std::move(done)](bool ok) {
        // Moves to the GUI thread before looking at `self`, so the exit callback may come from
        // another thread.
        onGuiThread([self, agent, ok, done] {
            if (!self) return;
            self->refreshSignIn([self, agent, ok, done] {
                if (!done) return;
                // `self` is tested again because the states may go during the second reading. A
                // tool that exits well but then gives no answer has no entry, so `done` gets
                // false.
                const bool signedIn = self && self->signedIn_.count(agent) && self->signedIn_.at(agent);
                done(ok && signedIn);
            });
        });
    };
    auto outcome = core_->service.signIn(kindOf(agent), std::move(onExit));
    if (const auto* unavailable = outcome.as<SessionContinuer::Outcome::Unavailable>())
        if (failure) failure(QString::fromStdString(unavailable->text));
}

void AgentStates::refreshUsage() {
    if (!core_) return;
    QPointer<AgentStates> self(this);
    UsageReader& reader = core_->usage;
    runInBackground(pool_, BackgroundPriority::utility, [&reader] { return reader.snapshot(); },
                    [self](std::map<AgentKind, PlatformUsage> byKind) {
                        if (!self) return;
                        // Starts from an empty map, so an agent absent from the new snapshot loses
                        // its old figures.
                        std::map<Agent, PlatformUsage> usage;
                        for (auto& [kind, figures] : byKind) usage[agentOf(kind)] = std::move(figures);
                        if (usage == self->usage_) return;
                        self->usage_ = std::move(usage);
                        emit self->usageChanged();
                    });
}

}  // namespace quillaro::app
