// A notification server for tests: keeps what was posted and closed, and lets
// the test choose an action or close a notification as the user would.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "app/platform/notifications.h"

namespace quillaro::app {

class FakeNotifications : public Notifications {
public:
    void capabilities(std::function<void(std::optional<QStringList>)> done) override {
        done(running ? std::optional(serverCapabilities) : std::nullopt);
    }
    void notify(const Message& message, std::function<void(std::optional<uint32_t>)> done) override {
        if (!running) return done(std::nullopt);
        uint32_t id = message.replaces ? message.replaces : nextId++;
        posted.push_back({id, message});
        shown[id] = message;
        if (holdReplies) return unanswered.push_back([done, id] { done(id); });
        done(id);
    }
    void close(uint32_t id) override {
        closed.push_back(id);
        shown.erase(id);
    }
    QString shownBy(uint32_t id) const override { return shown.count(id) ? serverName : QString(); }
    void closeLeftover(uint32_t id, const QString& by) override {
        if (by == serverName) close(id);
    }
    void flush() override { ++flushes; }
    std::optional<NotificationPlace> place() const override { return serverPlace; }
    std::vector<QRectF> onScreen() const override { return windows; }

    // Gives the held replies, oldest first.
    void reply() {
        for (auto& answer : std::exchange(unanswered, {})) answer();
    }

    void choose(uint32_t id, const QString& action) {
        if (onAction) onAction(id, action);
    }
    // The user closed it: gone from the screen, and nobody here is told.
    void dismiss(uint32_t id) { shown.erase(id); }
    // The server (or the bus) went away and came back.
    void restart() {
        shown.clear();
        if (onRestarted) onRestarted();
    }

    struct Posted {
        uint32_t id;
        Message message;
    };
    bool running = true;
    QStringList serverCapabilities{"actions", "body"};
    std::vector<Posted> posted;
    std::map<uint32_t, Message> shown;
    std::vector<uint32_t> closed;
    uint32_t nextId = 1;
    QString serverName = QStringLiteral("fake server");
    int flushes = 0;
    std::optional<NotificationPlace> serverPlace;
    std::vector<QRectF> windows;  // where its notifications show
    // Replies wait until reply(), as a server's do on a busy bus.
    bool holdReplies = false;
    std::vector<std::function<void()>> unanswered;
};

}  // namespace quillaro::app
