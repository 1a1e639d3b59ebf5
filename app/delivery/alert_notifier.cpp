#include "app/delivery/alert_notifier.h"

#include "app/delivery/notification_content.h"

#include <utility>

namespace quillaro::app {

using quillaro::Alert;
using quillaro::UUID;

AlertNotifier::AlertNotifier(Notifications& notifications, std::filesystem::path shownFile)
    : notifications_(notifications), shownFile_(std::move(shownFile)), leftovers_(shownFile_.read()) {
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
    if (withheld_) return;
    // Sent without the id of the one before, it would be a second
    // notification, whose actions nothing answers once this id comes.
    if (posted.sending) {
        posted.again = true;
        return;
    }
    Notifications::Message message = posted.message;
    message.replaces = posted.id.value_or(0);
    posted.generation = ++generation_;
    posted.sending = true;
    notifications_.notify(message, [this, alive = std::weak_ptr<bool>(alive_), request,
                                    generation = posted.generation](std::optional<uint32_t> id) {
        if (!alive.lock()) return;
        auto now = requests_.find(request);
        // Answered while the server took it: it goes at once.
        if (now == requests_.end()) {
            if (id) notifications_.close(*id);
            return;
        }
        Posted& current = now->second;
        if (current.generation != generation) {
            // Withdrawn while the server took it.
            if (id && current.id != id) notifications_.close(*id);
            return;
        }
        current.sending = false;
        if (id) {
            if (current.id && *current.id != *id) byId_.erase(*current.id);
            current.id = id;
            byId_[*id] = request;
            remember();
        }
        if (std::exchange(current.again, false)) send(request);
    });
}

void AlertNotifier::withdraw(Posted& posted) {
    // A reply still to come is closed when it comes: its generation is past.
    posted.generation = ++generation_;
    posted.sending = posted.again = false;
    if (!posted.id) return;
    byId_.erase(*posted.id);
    notifications_.close(*std::exchange(posted.id, std::nullopt));
}

void AlertNotifier::setWithheld(bool withheld) {
    if (withheld == withheld_) return;
    withheld_ = withheld;
    for (auto& [request, posted] : requests_) {
        if (withheld) withdraw(posted);
        else send(request);
    }
    remember();
}

void AlertNotifier::withdrawAll() {
    for (auto& [request, posted] : requests_) withdraw(posted);
    requests_.clear();
    for (const ShownNotification& left : std::exchange(leftovers_, {})) notifications_.closeLeftover(left.id, left.shownBy);
    notifications_.flush();
    remember();
}

void AlertNotifier::remember() {
    std::vector<ShownNotification> shown = leftovers_;
    for (const auto& [request, posted] : requests_)
        if (posted.id) shown.push_back({request, *posted.id, notifications_.shownBy(*posted.id)});
    shownFile_.write(shown);
}

void AlertNotifier::closeResolved(const std::set<UUID>& pending) {
    const size_t before = requests_.size() + leftovers_.size();
    for (auto posted = requests_.begin(); posted != requests_.end();) {
        if (pending.count(posted->first)) {
            ++posted;
            continue;
        }
        // Closed even when the server let it go or the user dismissed it: a
        // copy brought back from the server's history would stay otherwise.
        withdraw(posted->second);
        posted = requests_.erase(posted);
    }
    std::erase_if(leftovers_, [&](const ShownNotification& left) {
        if (pending.count(left.request)) return false;
        notifications_.closeLeftover(left.id, left.shownBy);
        return true;
    });
    // Asked as each request ends and with each request's alert: written only when one went.
    if (requests_.size() + leftovers_.size() != before) remember();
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
    remember();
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
        posted.sending = posted.again = false;
        send(request);
    }
    remember();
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
