#include "app/platform/linux/dbus_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kCallTimeoutMs = 5000;

QDBusMessage call(const QString& method) { return QDBusMessage::createMethodCall(kService, kPath, kService, method); }

}  // namespace

DBusNotifications::DBusNotifications(QDBusConnection bus) : bus_(std::move(bus)) {
    // Naming the service makes the bus deliver only the signals of its owner.
    bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
    auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { capabilities_.reset(); });
}

void DBusNotifications::capabilities(std::function<void(std::optional<QStringList>)> done) {
    if (capabilities_) return done(capabilities_);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call(QStringLiteral("GetCapabilities")), kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) return done(std::nullopt);
        capabilities_ = reply.value();
        done(capabilities_);
    });
}

void DBusNotifications::notify(const Message& message, std::function<void(std::optional<uint32_t>)> done) {
    capabilities([this, message, done = std::move(done)](std::optional<QStringList> capabilities) mutable {
        if (!capabilities) return done(std::nullopt);
        send(message, *capabilities, std::move(done));
    });
}

void DBusNotifications::send(const Message& message, const QStringList& capabilities,
                             std::function<void(std::optional<uint32_t>)> done) {
    QVariantMap hints{{QStringLiteral("transient"), true},
                      {QStringLiteral("desktop-entry"), QStringLiteral("quillaro")},
                      {QStringLiteral("suppress-sound"), true}};
    QDBusMessage notify = call(QStringLiteral("Notify"));
    notify << QStringLiteral("Quillaro") << uint(message.replaces) << QString() << message.summary
           << bodyFor(message.body, capabilities)
           << (capabilities.contains(QStringLiteral("actions")) ? message.actions : QStringList()) << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) return done(std::nullopt);
        posters_[reply.value()] = reply.reply().service();
        done(reply.value());
    });
}

void DBusNotifications::close(uint32_t id) {
    posters_.erase(id);
    bus_.call(call(QStringLiteral("CloseNotification")) << uint(id), QDBus::NoBlock);
}

QString DBusNotifications::bodyFor(const QString& plain, const QStringList& capabilities) {
    return capabilities.contains(QStringLiteral("body-markup")) ? plain.toHtmlEscaped() : plain;
}

void DBusNotifications::actionInvoked(uint id, const QString& action) {
    auto poster = posters_.find(id);
    if (poster == posters_.end() || poster->second != message().service()) return;
    if (onAction) onAction(id, action);
}

void DBusNotifications::notificationClosed(uint id, uint) {
    auto poster = posters_.find(id);
    if (poster == posters_.end() || poster->second != message().service()) return;
    posters_.erase(poster);
    if (onClosed) onClosed(id);
}
