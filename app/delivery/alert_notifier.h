// AlertNotifier: the system-notification side of alert delivery. It posts one
// notification per alert the back end decides to notify, offers Allow and
// Deny on a permission request (Deny and Review on one that needs a second
// look), and hands the answer back for exactly the request that
// notification showed. A request's notification stays until the request
// ends, and is closed then whatever the server or the user did with it
// meanwhile; when the server (or the bus) comes back, the requests still
// waiting are posted again. An action for anything else is ignored. One
// request has one notification: a later post waits for the server's id of
// the one before, and replaces it. While the app shows the requests itself
// their notifications are withdrawn, and shown again after for those still
// waiting. The ids shown are remembered in the state folder, so that what a
// run that ended abruptly left is closed by the next start.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/delivery/shown_notifications.h"
#include "app/platform/notifications.h"
#include "app/store/store_services.h"
#include "core/model/session.h"
#include "core/model/uuid.h"
#include "core/service/alert.h"

namespace quillaro::app {

class AlertNotifier : public quillaro::app::NotificationPermission {
public:
    // `shownFile`: where the ids shown are remembered; none when empty.
    explicit AlertNotifier(Notifications& notifications, std::filesystem::path shownFile = {});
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
    // Closes the notifications of requests that are no longer in `pending`,
    // an earlier run's among them.
    void closeResolved(const std::set<quillaro::UUID>& pending);
    // The app shows the requests itself (true), or no longer (false): their
    // notifications are withdrawn, then shown again for those still posted.
    void setWithheld(bool withheld);
    // The app quits: every request's notification is closed before it exits.
    void withdrawAll();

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
        bool sending = false;         // a post awaits the server's id
        bool again = false;           // posted meanwhile: sent once that id is known
    };

    void send(const quillaro::UUID& request);
    // Closes the request's notification, if the server gave it an id.
    void withdraw(Posted& posted);
    // Remembers the ids shown now, and what is left of an earlier run's.
    void remember();
    void actionChosen(uint32_t id, const QString& action);
    void postAgain();

    Notifications& notifications_;
    bool asked_ = false;
    std::map<quillaro::UUID, Posted> requests_;
    std::map<uint32_t, quillaro::UUID> byId_;
    uint64_t generation_ = 0;
    bool withheld_ = false;
    ShownNotifications shownFile_;
    std::vector<ShownNotification> leftovers_;  // an earlier run's, until closed
    std::optional<uint32_t> testId_;
    // Answers of the server that arrive after the notifier is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillaro::app
