#include "app/onboarding/onboarding_controller.h"

#include <QTimer>

#include "app/base/monotonic_clock.h"
#include "app/onboarding/onboarding_rules.h"
#include "app/onboarding/onboarding_view.h"
#include "app/onboarding/onboarding_window.h"
#include "app/platform/screens.h"
#include "app/platform/tray.h"
#include "app/platform/user_defaults.h"
#include "app/shell/quillaro_model.h"
#include "app/store/agent_states.h"

namespace quillaro::app {

namespace {

constexpr std::string_view kSeenKey = "onboardingV1Seen";

// AgentKind and the store's Agent list the same agents in the same order.
Agent storeAgent(AgentKind kind) { return static_cast<Agent>(static_cast<int>(kind)); }

}  // namespace

OnboardingController::OnboardingController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    if (!services_.shortcut.state) {
        auto& app = services_.app;
        services_.shortcut.state = [&app] {
            ShortcutState state;
            state.keycaps = app.shortcut().keycaps();
            state.recording = app.recording();
            state.error = app.shortcutError();
            state.notice = app.shortcutNotice();
            return state;
        };
    }
    // The onboarding's window shows the recorder, and holds the keyboard while it records.
    if (!services_.shortcut.record) services_.shortcut.record = [this] { services_.app.recordShortcut(window_.get()); };
}

OnboardingController::~OnboardingController() { close(false); }

OnboardingActions OnboardingController::makeActions() {
    auto& agents = services_.app.store().agents();
    OnboardingActions actions;
    actions.detect = [home = services_.home] {
        auto all = AgentDetector(home).detectAll();
        return std::vector<DetectedAgent>(all.begin(), all.end());
    };
    // The states are read afresh in the background as the card opens, and
    // again after each connect, before its completion: the scan's results
    // show a second later and read what was read then.
    agents.refreshConnections();
    actions.isConnected = [&agents](AgentKind kind) {
        auto found = agents.connections().find(storeAgent(kind));
        return found != agents.connections().end() && found->second == app::ConnectionState::connected;
    };
    // Without the service the store reads nothing, and the reading stands.
    actions.readConnections = [&store = services_.app.store(), &agents](std::function<void()> done) {
        if (store.hasBackend()) agents.refreshConnections(std::move(done));
        else done();
    };
    actions.hooksInDoubt = [&agents](AgentKind kind) {
        using Doubt = OnboardingActions::Doubt;
        const AgentConnection* connection = agents.connection(storeAgent(kind));
        if (connection && connection->state == app::ConnectionState::hooksDisabled) return Doubt::turnedOff;
        if (connection && connection->state == app::ConnectionState::cannotTell) return Doubt::cannotTell;
        return Doubt::none;
    };
    actions.connect = [&agents](AgentKind kind, std::function<void(bool)> done) {
        agents.setConnection(storeAgent(kind), app::ConnectionState::connected, std::move(done));
    };
    actions.connectedNow = [&agents] {
        std::vector<AgentKind> connected;
        for (auto kind : kAllAgents) {
            auto found = agents.connections().find(storeAgent(kind));
            if (found != agents.connections().end() && found->second == app::ConnectionState::connected)
                connected.push_back(kind);
        }
        return connected;
    };
    actions.heardFrom = [&agents](AgentKind kind) { return agents.lastEventDate(storeAgent(kind)).has_value(); };
    QPointer<OnboardingController> self(this);
    // Later, not inside the model's own step: closing releases the model.
    actions.finish = [self] {
        if (self) QTimer::singleShot(0, self.data(), [self] { self->close(true); });
    };
    return actions;
}

void OnboardingController::show() {
    close(false);
    bool reduce = services_.reduceMotion && services_.reduceMotion();
    model_ = std::make_unique<OnboardingModel>(
        makeActions(), OnboardingModel::Environment{services_.sounds, services_.scheduler, SystemClock::shared(),
                                                    services_.defaults, reduce});
    QPointer<OnboardingModel> model(model_.get());
    services_.app.onHotkeyUsed = [model] {
        if (model) model->hotkeyUsed();
    };
    outerObserver_ = services_.app.shortcutObserver;

    auto frame = onboarding::windowFrame(services_.screens.screenAt(services_.screens.pointer()));
    Platform& platform = services_.app.platform();
    auto* view = new OnboardingView(*model_, {services_.sounds, services_.scheduler, MonotonicClock::shared(),
                                              services_.faces, services_.shortcut,
                                              [&platform] { return platform.tray && platform.tray->isAvailable(); }});
    window_ = std::make_unique<OnboardingWindow>(view, frame.size().toSize(), *services_.app.platform().windows);
    window_->place(services_.screens.space().toQt(frame).topLeft().toPoint());
    model_->setCloseAnchor(onboarding::closeAnchor(trayFrame(), frame));
    QPointer<OnboardingView> shown(view);
    services_.app.shortcutObserver = [this, model, shown](QuillaroModel::ShortcutEvent event, const QString& message) {
        if (outerObserver_) outerObserver_(event, message);
        using Event = QuillaroModel::ShortcutEvent;
        if (model && event != Event::cancelled)
            model->handleShortcut(event == Event::rejected   ? ShortcutEvent::rejected
                                  : event == Event::accepted ? ShortcutEvent::accepted
                                                             : ShortcutEvent::keyPressed);
        // After the recorder has settled: it ends the recording after telling.
        if (shown) QTimer::singleShot(0, shown.data(), [shown] { shown->shortcutChanged(); });
    };
    // Pressing the shortcut on its step opens the popup: its bar keeps clear of the card, of
    // the steps that follow too (the last one's card is taller).
    services_.app.windows().keepClearOf = [this]() -> std::optional<QRectF> {
        if (!window_ || !window_->isVisible()) return std::nullopt;
        return services_.screens.space().fromQt(QRectF(window_->cardReachOnScreen()));
    };
    window_->show();
    window_->raise();
    window_->activateWindow();
    view->setFocus();
    model_->startIntro(reduce);
}

std::optional<QRectF> OnboardingController::trayFrame() const {
    auto icon = services_.tray ? services_.tray->geometry() : std::nullopt;
    if (!icon) return std::nullopt;
    return services_.screens.space().fromQt(*icon);
}

void OnboardingController::close(bool markSeen) {
    if (markSeen) services_.defaults.setBool(kSeenKey, true);
    services_.app.onHotkeyUsed = nullptr;
    services_.app.windows().keepClearOf = nullptr;
    // The popup the shortcut was tried with goes with the onboarding it was tried on.
    if (markSeen && services_.app.windows().popupVisible()) services_.app.windows().dismissPopup(false);
    if (model_) {
        services_.app.shortcutObserver = std::exchange(outerObserver_, nullptr);
        services_.app.cancelRecording();
    }
    // The window and its views go before the model they read.
    window_.reset();
    model_.reset();
}

}  // namespace quillaro::app
