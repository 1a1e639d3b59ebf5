// Notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). An action is believed
// only from the bus name that answered the Notify call of that very id: any
// other program on the bus can send the same signal. When the session bus
// goes away (it was restarted), the connection is made again as soon as the
// bus answers, and the owner hears that the server is back once one runs.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <map>

class QDBusServiceWatcher;

#include "app/platform/notifications.h"

namespace quillaro::app {

class DBusNotifications : public QObject, public Notifications {
    Q_OBJECT
public:
    // The bus at `address`, or the session bus when it is empty. The
    // notifications carry the icon's name; `picture`, when given, goes with
    // them for servers that cannot find the icon by name (a program run from
    // its build folder).
    explicit DBusNotifications(QString address = QString(), QImage picture = QImage());
    ~DBusNotifications() override;

    void capabilities(std::function<void(std::optional<QStringList>)> done) override;
    void notify(const Message& message, std::function<void(std::optional<uint32_t>)> done) override;
    void close(uint32_t id) override;

    // The body as the server should get it: escaped when it reads markup.
    static QString bodyFor(const QString& plain, const QStringList& capabilities);

private slots:
    void actionInvoked(const QDBusMessage& signal);
    void notificationClosed(const QDBusMessage& signal);

private:
    // Connects to the bus and listens to the server's signals; false when the bus does not answer.
    bool connectToBus();
    // Makes the connection again once the bus answers after it went away.
    void checkBus();
    // A server runs again after the bus or the server went: the owner hears so, once.
    void serverBack();
    // The signal comes from the bus name that showed notification `id`.
    bool postedBy(uint32_t id, const QDBusMessage& signal) const;
    void send(const Message& message, const QStringList& capabilities,
              std::function<void(std::optional<uint32_t>)> done);

    QString address_;
    QImage picture_;
    QString connectionName_;
    QDBusConnection bus_{QString()};
    QDBusServiceWatcher* watcher_ = nullptr;  // of the server on the connection now made
    bool lost_ = false;
    bool awaitingServer_ = false;  // the bus was made again, or the server went: not told yet
    QTimer busCheck_;
    std::optional<QStringList> capabilities_;  // of the server now running; asked again when it changes
    std::map<uint32_t, QString> posters_;       // notification id → the unique bus name that made it
};

}  // namespace quillaro::app
