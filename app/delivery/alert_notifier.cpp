#include "app/delivery/alert_notifier.h"

#include "app/delivery/notification_content.h"

namespace quillaro::app {

using quillaro::Alert;
using quillaro::UUID;

AlertNotifier::AlertNotifier(Notifications& notifications) : notifications_(notifications) {
    notifications_.onAction = [this](uint32_t id, const QString& action) { actionChosen(id, action); };
    notifications_.onRestarted = [this] { postAgain(); };
}

AlertNotifier::~AlertNotifier() {
    notifications_.onAction = nullptr;
    notifications_.onRestarted = nullptr;
}

void AlertNotifier::requestAuthorizationIfNeeded() {
    if (asked_) return;
    asked_ = true;
    notifications_.capabilities([](std::optional<QStringList>) {});
}

void AlertNotifier::post(const Alert& alert, const std::optional<quillaro::Session>& session) {
    requestAuthorizationIfNeeded();
    Notifications::Message message = NotificationContent::of(alert, session);
    if (!alert.requestId) return notifications_.notify(message, [](std::optional<uint32_t>) {});
    Posted& posted = requests_[*alert.requestId];
    posted.message = std::move(message);
    posted.actions.clear();
    for (qsizetype i = 0; i + 1 < posted.message.actions.size(); i += 2) posted.actions << posted.message.actions[i];
    send(*alert.requestId);
}

void AlertNotifier::send(const UUID& request) {
    Posted& posted = requests_.at(request);
    Notifications::Message message = posted.message;
    message.replaces = posted.id.value_or(0);
    posted.generation = ++generation_;
    notifications_.notify(message, [this, alive = std::weak_ptr<bool>(alive_), request,
                                    generation = posted.generation](std::optional<uint32_t> id) {
        if (!alive.lock() || !id) return;
        auto now = requests_.find(request);
        // Answered while the server took it: it goes at once.
        if (now == requests_.end()) return notifications_.close(*id);
        if (now->second.generation != generation) return;
        if (now->second.id && *now->second.id != *id) byId_.erase(*now->second.id);
        now->second.id = id;
        byId_[*id] = request;
    });
}

void AlertNotifier::closeResolved(const std::set<UUID>& pending) {
    for (auto posted = requests_.begin(); posted != requests_.end();) {
        if (pending.count(posted->first)) {
            ++posted;
            continue;
        }
        // Closed even when the server let it go or the user dismissed it: a
        // copy brought back from the server's history would stay otherwise.
        if (posted->second.id) {
            byId_.erase(*posted->second.id);
            notifications_.close(*posted->second.id);
        }
        posted = requests_.erase(posted);
    }
}

void AlertNotifier::actionChosen(uint32_t id, const QString& action) {
    auto shown = byId_.find(id);
    if (shown == byId_.end()) return;
    const UUID request = shown->second;
    // Only an action offered there: Allow never comes from one without it.
    if (!requests_.at(request).actions.contains(action)) return;
    byId_.erase(shown);
    requests_.erase(request);
    notifications_.close(id);
    if (action == QLatin1String("review") || action == QLatin1String("default")) {
        if (onReview) onReview(request);
    } else if (onAnswer) {
        onAnswer(request, action == QLatin1String("allow"));
    }
}

void AlertNotifier::postAgain() {
    // The ids of the server that went are nobody's now.
    byId_.clear();
    testId_.reset();
    for (auto& [request, posted] : requests_) {
        posted.id.reset();
        send(request);
    }
}

void AlertNotifier::sendTest(std::function<void(bool blocked)> done) {
    asked_ = true;
    Notifications::Message message = NotificationContent::test();
    message.replaces = testId_.value_or(0);
    notifications_.notify(message, [this, alive = std::weak_ptr<bool>(alive_), done](std::optional<uint32_t> id) {
        if (alive.lock() && id) testId_ = id;
        done(!id);
    });
}

void AlertNotifier::checkBlocked(std::function<void(bool blocked)> done) {
    notifications_.capabilities([done](std::optional<QStringList> capabilities) { done(!capabilities); });
}

}  // namespace quillaro::app
