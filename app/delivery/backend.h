// Backend: the app's owner of the core objects. It creates the session
// service, the connection manager, the usage reader, the alert throttle and
// the notifier and wires them together; at start it starts the service,
// connects again the agents that are connected, and keeps launch at login in
// step with the settings. Every alert the service raises is delivered on the
// GUI thread through throttle, policy, glow and chip (present), sound and
// notification, in that order. It also brings a chat's application forward.
#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/delivery/alert_notifier.h"
#include "app/platform/login_item.h"
#include "app/platform/notifications.h"
#include "app/platform/workspace.h"
#include "app/store/store_services.h"
#include "core/base/clock.h"
#include "core/connections/connection_manager.h"
#include "core/model/quillaro_paths.h"
#include "core/records/usage_reader.h"
#include "core/service/alert_policy.h"
#include "core/service/alert_throttle.h"
#include "core/service/quillaro_service.h"

namespace quillaro::app {

class Backend : public QObject {
public:
    // What the back end borrows from the platform; it outlives the back end.
    struct Services {
        Workspace& workspace;
        LoginItem& loginItem;
        Notifications& notifications;
    };

    static constexpr double kThrottleWindow = 2.0;

    Backend(const quillaro::QuillaroPaths& paths, Services services,
            const quillaro::Clock& clock = quillaro::SystemClock::shared());
    ~Backend() override;

    quillaro::QuillaroService& service() { return service_; }
    quillaro::ConnectionManager& connections() { return connections_; }
    quillaro::UsageReader& usage() { return usage_; }
    AlertNotifier& notifier() { return notifier_; }
    quillaro::app::StoreBackend storeBackend() { return {service_, connections_, usage_}; }

    // The alert sounds; none until the sound engine is given.
    void setSound(quillaro::app::SoundControl* sound) { sound_ = sound; }

    // Set by the controller before start(): whether the popup shows, and the
    // glow and chip of one delivered alert.
    std::function<bool()> quillaroIsVisible = [] { return false; };
    std::function<void(const quillaro::Alert&, const quillaro::AlertDelivery&)> present =
        [](const quillaro::Alert&, const quillaro::AlertDelivery&) {};

    // Starts the service, connects the connected agents again in the
    // background, applies launch at login and follows the settings. A failed
    // start is logged and does nothing more.
    void start();
    // On the GUI thread once the agents connected at start are connected again.
    std::function<void()> onAgentsReconnected;
    // Why the hook service did not start, when it did not.
    const std::optional<std::string>& startError() const { return startError_; }

    // One alert on the GUI thread: throttle, policy, present, sound, notification.
    void deliver(const quillaro::Alert& alert);
    // The popup (or the panel) opens: it shows the waiting requests, whose
    // notifications are withdrawn meanwhile.
    void appShown();
    // The popup has closed: the requests that still wait show their
    // notifications again, and each alert of a request that came while it
    // showed and still waits gets the glow, the chip and the notification it
    // did not get then (its sound played already).
    void deliverHeldBack();
    // The app quits: the requests' notifications are closed before it exits.
    void quit();
    // A notification's review action for a request it could not allow.
    std::function<void(const quillaro::UUID& request)> onReview;
    // On the GUI thread once the service has made the state folder again
    // after it was deleted or replaced, and the helper copy is back.
    std::function<void()> onStateFolderRemade;
    // On the GUI thread with what to tell the user of the state files (the
    // service's notices: the state folder that cannot be made again yet, a
    // file kept aside from the journal's place).
    std::function<void(const std::string& text)> onNotice;
    // Brings forward where the chat lives (its editor with the project
    // folder, or the application it runs in), else the agent's application.
    // False when nothing could be opened (no terminal program).
    bool open(const quillaro::Session& session);
    // Brings forward or starts the agent's own application, else a terminal;
    // false when there is neither.
    bool launch(quillaro::AgentKind agent);

private:
    void applyLaunchAtLogin(bool on);
    void deliverAs(const quillaro::Alert& alert, const quillaro::AlertDelivery& delivery, bool withSound);
    void followSettings();
    bool bringForward(const std::string& appId);
    // Closes the notifications of requests that have ended: answered
    // elsewhere, timed out or let go.
    void closeAnswered();

    const quillaro::Clock& clock_;
    Workspace& workspace_;
    LoginItem& loginItem_;
    quillaro::UsageReader usage_;
    quillaro::AlertThrottle throttle_{kThrottleWindow};
    quillaro::QuillaroService service_;
    quillaro::ConnectionManager connections_;
    AlertNotifier notifier_;
    quillaro::app::SoundControl* sound_ = nullptr;
    std::optional<std::string> startError_;
    std::vector<quillaro::Alert> heldBack_;
    // Last, so that it goes first: it waits for its work, which uses the connections.
    QThreadPool pool_;
};

}  // namespace quillaro::app
