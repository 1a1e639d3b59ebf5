// AlertNotifier: the system-notification side of alert delivery. It posts one
// notification per alert the back end decides to notify, offers Allow and
// Deny on a permission request (Deny and Review on one that needs a second
// look), and hands the answer back for exactly the request that
// notification showed. A request's notification stays until the request
// ends, and is closed then whatever the server or the user did with it
// meanwhile; when the server (or the bus) comes back, the requests still
// waiting are posted again. An action for anything else is ignored.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "app/platform/notifications.h"
#include "app/store/store_services.h"
#include "core/model/session.h"
#include "core/model/uuid.h"
#include "core/service/alert.h"

namespace quillaro::app {

class AlertNotifier : public quillaro::app::NotificationPermission {
public:
    explicit AlertNotifier(Notifications& notifications);
    ~AlertNotifier() override;

    // The user allowed or denied the permission request a notification showed.
    std::function<void(const quillaro::UUID& request, bool allow)> onAnswer;
    // The user asked to see that request in the popup: Review on a command
    // the notification offers no Allow for, or a click on the notification.
    std::function<void(const quillaro::UUID& request)> onReview;

    // Asks once per run whether a notification server answers.
    void requestAuthorizationIfNeeded();
    // Posts the alert's notification; a later alert of the same request
    // replaces it. The chat, when given, names the project.
    void post(const quillaro::Alert& alert, const std::optional<quillaro::Session>& session);
    // Closes the notifications of requests that are no longer in `pending`.
    void closeResolved(const std::set<quillaro::UUID>& pending);
    // Whether a notification was posted for a request that may still be answered.
    bool showsRequests() const { return !requests_.empty(); }

    // Blocked means no notification server answers.
    void sendTest(std::function<void(bool blocked)> done) override;
    void checkBlocked(std::function<void(bool blocked)> done) override;

private:
    // The notification of one request.
    struct Posted {
        Notifications::Message message;
        QStringList actions;          // the action keys it offers
        std::optional<uint32_t> id;   // absent until the server took it
        uint64_t generation = 0;      // which post of the request the id answers
    };

    void send(const quillaro::UUID& request);
    void actionChosen(uint32_t id, const QString& action);
    void postAgain();

    Notifications& notifications_;
    bool asked_ = false;
    std::map<quillaro::UUID, Posted> requests_;
    std::map<uint32_t, quillaro::UUID> byId_;
    uint64_t generation_ = 0;
    std::optional<uint32_t> testId_;
    // Answers of the server that arrive after the notifier is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillaro::app
