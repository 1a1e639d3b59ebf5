#include "app/delivery/alert_notifier.h"

#include "app/delivery/notification_content.h"

using quillaro::Alert;
using quillaro::UUID;

AlertNotifier::AlertNotifier(Notifications& notifications) : notifications_(notifications) {
    notifications_.onAction = [this](uint32_t id, const QString& action) { actionChosen(id, action); };
    notifications_.onClosed = [this](uint32_t id) { forget(id); };
}

AlertNotifier::~AlertNotifier() {
    notifications_.onAction = nullptr;
    notifications_.onClosed = nullptr;
}

void AlertNotifier::requestAuthorizationIfNeeded() {
    if (asked_) return;
    asked_ = true;
    notifications_.capabilities([](std::optional<QStringList>) {});
}

void AlertNotifier::post(const Alert& alert, const std::optional<quillaro::Session>& session) {
    requestAuthorizationIfNeeded();
    Notifications::Message message = NotificationContent::of(alert, session);
    if (alert.requestId)
        if (auto earlier = byRequest_.find(*alert.requestId); earlier != byRequest_.end())
            message.replaces = earlier->second;
    Shown shown{alert.requestId, {}};
    for (qsizetype i = 0; alert.requestId && i + 1 < message.actions.size(); i += 2) shown.actions << message.actions[i];
    notifications_.notify(message, [this, alive = std::weak_ptr<bool>(alive_), shown](std::optional<uint32_t> id) {
        if (!alive.lock() || !id) return;
        shown_[*id] = shown;
        if (shown.request) byRequest_[*shown.request] = *id;
    });
}

void AlertNotifier::closeResolved(const std::set<UUID>& pending) {
    std::vector<uint32_t> resolved;
    for (const auto& [request, id] : byRequest_)
        if (!pending.count(request)) resolved.push_back(id);
    for (uint32_t id : resolved) {
        notifications_.close(id);
        forget(id);
    }
}

void AlertNotifier::actionChosen(uint32_t id, const QString& action) {
    auto shown = shown_.find(id);
    // Only what this notifier posted, and only an action it offered there
    // (a plain click sends "default"): Allow never comes from one without it.
    if (shown == shown_.end() || !shown->second.request || !shown->second.actions.contains(action)) return;
    UUID request = *shown->second.request;
    forget(id);
    notifications_.close(id);
    if (action == QLatin1String("review")) {
        if (onReview) onReview(request);
    } else if (onAnswer) {
        onAnswer(request, action == QLatin1String("allow"));
    }
}

void AlertNotifier::forget(uint32_t id) {
    auto shown = shown_.find(id);
    if (shown == shown_.end()) return;
    if (shown->second.request) byRequest_.erase(*shown->second.request);
    shown_.erase(shown);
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
