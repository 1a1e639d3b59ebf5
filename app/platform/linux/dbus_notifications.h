// Notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). An action is believed
// only from the bus name that answered the Notify call of that very id: any
// other program on the bus can send the same signal.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

#include <map>

#include "app/platform/notifications.h"

class DBusNotifications : public QObject, public Notifications, protected QDBusContext {
    Q_OBJECT
public:
    explicit DBusNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    void capabilities(std::function<void(std::optional<QStringList>)> done) override;
    void notify(const Message& message, std::function<void(std::optional<uint32_t>)> done) override;
    void close(uint32_t id) override;

    // The body as the server should get it: escaped when it reads markup.
    static QString bodyFor(const QString& plain, const QStringList& capabilities);

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void send(const Message& message, const QStringList& capabilities,
              std::function<void(std::optional<uint32_t>)> done);

    QDBusConnection bus_;
    std::optional<QStringList> capabilities_;  // of the server now running; asked again when it changes
    std::map<uint32_t, QString> posters_;       // notification id → the unique bus name that made it
};
