#include "app/platform/linux/dbus_notifications.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include "app/platform/linux/notification_server_messages.h"

namespace quillaro::app {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kCallTimeoutMs = 5000;
constexpr int kBusCheckMs = 1000;
constexpr uchar kCritical = 2;

QDBusMessage call(const QString& method) { return QDBusMessage::createMethodCall(kService, kPath, kService, method); }

// The picture as the "image-data" hint carries it: width, height, row
// stride, alpha, bits per sample, channels and the bytes, RGBA.
QVariant imageData(const QImage& picture) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument data;
    data.beginStructure();
    data << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
         << QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    data.endStructure();
    return QVariant::fromValue(data);
}

}  // namespace

DBusNotifications::DBusNotifications(QString address, QImage picture)
    : address_(std::move(address)), picture_(std::move(picture)) {
    busCheck_.setInterval(kBusCheckMs);
    connect(&busCheck_, &QTimer::timeout, this, &DBusNotifications::checkBus);
    connectToBus();
}

DBusNotifications::~DBusNotifications() { QDBusConnection::disconnectFromBus(connectionName_); }

bool DBusNotifications::connectToBus() {
    static int connections = 0;
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
    connectionName_ = QStringLiteral("quillaro-notifications-%1").arg(++connections);
    bus_ = address_.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
                              : QDBusConnection::connectToBus(address_, connectionName_);
    if (!bus_.isConnected()) return false;
    // Naming the service makes the bus deliver only the signals of its owner;
    // the whole message comes to the slot, whatever its types: the reader checks them.
    bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(QDBusMessage)));
    bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(QDBusMessage)));
    delete watcher_;
    watcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                capabilities_.reset();
                if (newOwner.isEmpty()) return;
                // Another server took over from the one that showed ours: they are gone.
                if (!posters_.empty()) awaitingServer_ = true;
                serverBack();
            });
    return true;
}

void DBusNotifications::serverBack() {
    if (!awaitingServer_) return;
    awaitingServer_ = false;
    posters_.clear();
    if (onRestarted) onRestarted();
}

void DBusNotifications::checkBus() {
    if (!lost_ && bus_.isConnected()) return;
    lost_ = true;
    if (!connectToBus()) return;
    lost_ = false;
    capabilities_.reset();
    posters_.clear();
    // The owner hears of it once a server runs there: now, or when one starts.
    awaitingServer_ = true;
    auto* running = new QDBusPendingCallWatcher(
        bus_.interface()->asyncCall(QStringLiteral("NameHasOwner"), kService), this);
    connect(running, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<bool> reply = *w;
        if (!reply.isError() && reply.value()) serverBack();
    });
}

void DBusNotifications::capabilities(std::function<void(std::optional<QStringList>)> done) {
    if (capabilities_) return done(capabilities_);
    // A call on a connection that is not made never finishes: with no bus
    // there is no server, and that is the answer now.
    if (lost_ || !bus_.isConnected()) return done(std::nullopt);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call(QStringLiteral("GetCapabilities")), kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        capabilities_ = NotificationServerMessages::capabilities(w->reply());
        done(capabilities_);
    });
}

void DBusNotifications::notify(const Message& message, std::function<void(std::optional<uint32_t>)> done) {
    // From the first notification on, the bus is checked (a look at our end
    // of the connection each second): when it went away, nothing is posted
    // until it is back, when the owner hears so and posts what still matters.
    busCheck_.start();
    if (lost_ || !bus_.isConnected()) {
        checkBus();
        return done(std::nullopt);
    }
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
    if (message.untilClosed) hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kCritical));
    if (!picture_.isNull()) hints.insert(QStringLiteral("image-data"), imageData(picture_));
    QDBusMessage notify = call(QStringLiteral("Notify"));
    notify << QStringLiteral("Quillaro") << uint(message.replaces) << QStringLiteral("quillaro") << message.summary
           << bodyFor(message.body, capabilities)
           << (capabilities.contains(QStringLiteral("actions")) ? message.actions : QStringList()) << hints
           << (message.untilClosed ? 0 : -1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        const auto id = NotificationServerMessages::notificationId(reply);
        if (id) posters_[*id] = reply.service();
        done(id);
    });
}

void DBusNotifications::close(uint32_t id) {
    posters_.erase(id);
    bus_.call(call(QStringLiteral("CloseNotification")) << uint(id), QDBus::NoBlock);
}

QString DBusNotifications::bodyFor(const QString& plain, const QStringList& capabilities) {
    return capabilities.contains(QStringLiteral("body-markup")) ? plain.toHtmlEscaped() : plain;
}

bool DBusNotifications::postedBy(uint32_t id, const QDBusMessage& signal) const {
    auto poster = posters_.find(id);
    return poster != posters_.end() && poster->second == signal.service();
}

void DBusNotifications::actionInvoked(const QDBusMessage& signal) {
    auto action = NotificationServerMessages::actionInvoked(signal);
    if (action && postedBy(action->id, signal) && onAction) onAction(action->id, action->key);
}

void DBusNotifications::notificationClosed(const QDBusMessage& signal) {
    auto id = NotificationServerMessages::notificationClosed(signal);
    if (id && postedBy(*id, signal)) posters_.erase(*id);
}

}  // namespace quillaro::app
