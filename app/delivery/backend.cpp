#include "app/delivery/backend.h"

#include <QCoreApplication>
#include <QPointer>

#include <set>

#include "app/base/background.h"
#include "core/base/system_log.h"
#include "core/service/host_app.h"
#include "core/service/session_target.h"

namespace quillaro::app {

namespace {

// Runs `work` on the GUI thread while the back end exists. The service calls
// from its own threads; only the GUI thread ever reads the guard.
void onGuiThread(QPointer<Backend> backend, std::function<void(Backend&)> work) {
    QMetaObject::invokeMethod(
        qApp,
        [backend, work = std::move(work)] {
            if (backend) work(*backend);
        },
        Qt::QueuedConnection);
}

}  // namespace

Backend::Backend(const QuillaroPaths& paths, Services services, const Clock& clock)
    : clock_(clock),
      workspace_(services.workspace),
      loginItem_(services.loginItem),
      usage_(paths.agentsHome(), paths.claudeLimitsFile(), clock),
      service_(paths, clock),
      connections_(paths, std::nullopt, ConnectionFiles::helperBesideExecutable(), clock),
      notifier_(services.notifications, paths.notificationsFile()) {
    notifier_.onAnswer = [this](const UUID& request, bool allow) {
        // Only while that very request still waits: a stale answer does nothing.
        service_.answerRequest(request, allow ? Decision::allow() : Decision::deny());
    };
    notifier_.onReview = [this](const UUID& request) {
        if (onReview) onReview(request);
    };
    QPointer<Backend> self(this);
    service_.setOnAlert([self](const Alert& alert) { onGuiThread(self, [alert](Backend& b) { b.deliver(alert); }); });
    service_.setOnStateFolderRemade([self] {
        onGuiThread(self, [](Backend& b) {
            if (auto restored = b.connections_.restoreOwnFiles(); !restored)
                logToSystem("the hook helper could not be installed again: " + restored.error().message);
            if (b.onStateFolderRemade) b.onStateFolderRemade();
        });
    });
    // A request's notification goes as the request ends, before whatever the
    // service raises next: the end reaches the GUI thread in its turn.
    service_.setOnRequestEnded(
        [self](const EndedRequest&) { onGuiThread(self, [](Backend& b) { b.closeAnswered(); }); });
    service_.setOnNotice([self](const std::string& text) {
        onGuiThread(self, [text](Backend& b) {
            if (b.onNotice) b.onNotice(text);
        });
    });
}

Backend::~Backend() {
    service_.setOnAlert(nullptr);
    service_.setOnRequestEnded(nullptr);
    service_.setOnStateFolderRemade(nullptr);
    service_.setOnNotice(nullptr);
    service_.settings().onChange = nullptr;
}

void Backend::start() {
    // Set before the service's threads run, as the settings store asks.
    followSettings();
    if (auto started = service_.start(); !started) {
        // A refused start writes nothing: neither the agents' files nor the login entry.
        startError_ = started.error().message;
        logToSystem("hook service failed to start: " + *startError_);
        return;
    }
    // The agents' settings files are read (and may be written) in the
    // background: one may be large, or slow to read.
    auto reconnect = [&connections = connections_] {
        for (AgentKind agent : kAllAgents) {
            quillaro::ConnectionState state = connections.status(agent, true).state;
            if (state.is<quillaro::ConnectionState::Connected>() || state.is<quillaro::ConnectionState::NeedsReconnect>())
                (void)connections.connect(agent, true);
        }
        return true;
    };
    // What an earlier run showed for requests that are gone now (held by a
    // run that could not close them) goes.
    closeAnswered();
    QPointer<Backend> self(this);
    runInBackground(pool_, BackgroundPriority::userInitiated, std::move(reconnect), [self](bool) {
        if (self && self->onAgentsReconnected) self->onAgentsReconnected();
    });
    applyLaunchAtLogin(service_.settings().current().launchAtLogin);
}

void Backend::followSettings() {
    QPointer<Backend> self(this);
    service_.settings().onChange = [self](const QuillaroSettings& settings) {
        onGuiThread(self, [launch = settings.launchAtLogin, notify = settings.systemNotificationsEnabled](Backend& b) {
            b.applyLaunchAtLogin(launch);
            if (notify) b.notifier_.requestAuthorizationIfNeeded();
        });
    };
}

void Backend::applyLaunchAtLogin(bool on) {
    // Off always clears the entry, also one that an older copy of the program left.
    if (on && loginItem_.isEnabled()) return;
    if (auto changed = loginItem_.setEnabled(on); !changed)
        logToSystem("launch at login couldn't be changed: " + changed.error().message);
}

void Backend::deliver(const Alert& alert) {
    if (!throttle_.shouldDeliver(alert, clock_.now())) return;
    const bool visible = quillaroIsVisible();
    if (visible && alert.requestId) heldBack_.push_back(alert);
    deliverAs(alert, AlertPolicy::delivery(alert, service_.settings().current(), visible), true);
}

void Backend::appShown() { notifier_.setWithheld(true); }

void Backend::quit() { notifier_.withdrawAll(); }

void Backend::deliverHeldBack() {
    if (quillaroIsVisible()) return;
    std::set<UUID> waiting;
    for (const auto& item : service_.pendingRequests()) waiting.insert(item.request.id);
    // Those answered while the app showed them are dropped before the others show again.
    notifier_.closeResolved(waiting);
    for (const Alert& alert : std::exchange(heldBack_, {}))
        // Once for each request, and only while it still waits.
        if (alert.requestId && waiting.erase(*alert.requestId))
            deliverAs(alert, AlertPolicy::delivery(alert, service_.settings().current(), false), false);
    // Withheld until now, each request's notification goes out once, with its latest words.
    notifier_.setWithheld(false);
}

void Backend::deliverAs(const Alert& alert, const AlertDelivery& delivery, bool withSound) {
    if (delivery.glow || delivery.chip) present(alert, delivery);
    if (withSound && delivery.sound && sound_) sound_->playAlert(alert.kind);
    if (delivery.notification) {
        notifier_.post(alert, service_.store().session(alert.key));
        // An alert that reaches the GUI thread after its request ended (one
        // raised by a timer as the request went) takes its notification with it.
        if (alert.requestId) closeAnswered();
    }
}

void Backend::closeAnswered() {
    std::set<UUID> pending;
    for (const auto& item : service_.pendingRequests()) pending.insert(item.request.id);
    notifier_.closeResolved(pending);
}

bool Backend::bringForward(const std::string& appId) {
    if (workspace_.isRunning(appId) && workspace_.activate(appId)) return true;
    return workspace_.isInstalled(appId) && workspace_.launch(appId);
}

bool Backend::open(const quillaro::Session& session) {
    const auto target = SessionTarget::resolve(session);
    if (auto activate = std::get_if<SessionTarget::Activate>(&target.value))
        return bringForward(activate->bundleId) || launch(session.key.agent);
    if (auto folder = std::get_if<SessionTarget::OpenFolder>(&target.value)) {
        const bool known = workspace_.isRunning(folder->inApp) || workspace_.isInstalled(folder->inApp);
        // A folder that fails the check still brings its editor forward.
        if (known && (workspace_.openFolder(folder->path, folder->inApp) || bringForward(folder->inApp))) return true;
    }
    return launch(session.key.agent);
}

bool Backend::launch(AgentKind agent) {
    // Linux has desktop applications of Cursor and Antigravity only; the
    // others run in a terminal.
    if (auto app = HostApp::editorId(agent)) {
        std::string id(*app);
        if (workspace_.isRunning(id) && workspace_.activate(id)) return true;
        if (workspace_.isInstalled(id) && workspace_.launch(id)) return true;
    }
    return workspace_.openTerminal();
}

}  // namespace quillaro::app
