#include "app/platform/linux/dbus_notifications.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>

#include <string>
#include <utility>

#include "app/platform/linux/dbus_arguments.h"
#include "app/platform/linux/notification_server_messages.h"
#include "core/service/process_probe.h"

namespace quillaro::app {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kCallTimeoutMs = 5000;
constexpr int kBusCheckMs = 1000;
const QString kXfconf = QStringLiteral("org.xfce.Xfconf");
const QString kXfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString kXfceChannel = QStringLiteral("xfce4-notifyd");
const QString kXfceLocation = QStringLiteral("/notify-location");
constexpr uchar kCritical = 2;
// Signals kept for ids not known yet: a server sends one or two per
// notification; more is another program filling the list.
constexpr size_t kEarlyKept = 64;

// A call to the server that owns the notifications' name now, or to the one server `to` names.
QDBusMessage call(const QString& method, const QString& to = kService) {
    return QDBusMessage::createMethodCall(to, kPath, kService, method);
}

QDBusMessage busCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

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

DBusNotifications::DBusNotifications(QString address, QImage picture, std::vector<std::filesystem::path> configFolders)
    : address_(std::move(address)), picture_(std::move(picture)), configFolders_(std::move(configFolders)) {
    busCheck_.setInterval(kBusCheckMs);
    connect(&busCheck_, &QTimer::timeout, this, &DBusNotifications::checkBus);
    connect(&settingsWatch_, &QFileSystemWatcher::fileChanged, this, &DBusNotifications::readPlaceInFiles);
    connect(&settingsWatch_, &QFileSystemWatcher::directoryChanged, this, &DBusNotifications::readPlaceInFiles);
    connect(&serverWindows_, &X11ProcessWindows::changed, this, [this] {
        if (onScreenChanged) onScreenChanged();
    });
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
    busId_.clear();
    notifying_.clear();
    early_.clear();
    auto* busId = new QDBusPendingCallWatcher(bus_.asyncCall(busCall(QStringLiteral("GetId")), kCallTimeoutMs), this);
    connect(busId, &QDBusPendingCallWatcher::finished, this, [this, bus = connectionName_](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (bus != connectionName_) return;
        const auto id = dbusArguments(w->reply(), QDBusMessage::ReplyMessage, {QMetaType::QString});
        busId_ = id ? id->front().toString() : QString();
        closeWaitingLeftovers();
    });
    delete watcher_;
    watcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    bus_.connect(kXfconf, kXfconfPath, kXfconf, QStringLiteral("PropertyChanged"), this,
                 SLOT(xfconfChanged(QDBusMessage)));
    readPlace();
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                capabilities_.reset();
                place_.reset();
                // The old server's settings move nothing any more, also while none runs.
                server_.reset();
                started_ = {};
                serverWindows_.follow(0, QString());
                mate_.reset();
                readPlaceInFiles();
                if (newOwner.isEmpty()) return;
                readPlace();
                // Another server took over from the one that showed ours: they are gone.
                if (!posters_.empty()) awaitingServer_ = true;
                serverBack();
            });
    return true;
}

void DBusNotifications::readPlace() {
    readServerProcess();
    // Asked at start: a server installed but not running is left to start
    // with the first notification, and asked then, as its owner changes.
    QDBusMessage question = call(QStringLiteral("GetServerInformation"));
    question.setAutoStartService(false);
    auto* information = new QDBusPendingCallWatcher(bus_.asyncCall(question, kCallTimeoutMs), this);
    connect(information, &QDBusPendingCallWatcher::finished, this, [this, bus = connectionName_](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (bus != connectionName_) return;
        using Kind = NotificationServerSettings::Kind;
        const auto server = NotificationServerMessages::serverInformation(w->reply());
        server_ = server ? std::optional(NotificationServerSettings::of(*server)) : std::nullopt;
        mate_.reset();
        readPlaceInFiles();
        if (!server_) return place_.reset();
        if (*server_ == Kind::mate) {
            mate_ = std::make_unique<MateNotificationPlace>([this] { place_ = mate_->read(); });
            place_ = mate_->read();
        }
        // Most servers show at the top right: one whose settings are not known is taken to.
        if (*server_ == Kind::other) place_ = NotificationPlace{};
        if (*server_ != Kind::xfce) return;
        auto* location = new QDBusPendingCallWatcher(
            bus_.asyncCall(QDBusMessage::createMethodCall(kXfconf, kXfconfPath, kXfconf, QStringLiteral("GetProperty"))
                               << kXfceChannel << kXfceLocation,
                           kCallTimeoutMs),
            this);
        connect(location, &QDBusPendingCallWatcher::finished, this, [this, bus](QDBusPendingCallWatcher* l) {
            l->deleteLater();
            if (bus != connectionName_) return;
            const auto corner = NotificationServerMessages::xfceCorner(l->reply());
            place_ = corner ? std::optional(NotificationPlace{*corner, {}}) : std::nullopt;
        });
    });
}

void DBusNotifications::readServerProcess() {
    QDBusMessage question = busCall(QStringLiteral("GetConnectionUnixProcessID")) << kService;
    auto* asked = new QDBusPendingCallWatcher(bus_.asyncCall(question, kCallTimeoutMs), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this, bus = connectionName_](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (bus != connectionName_) return;
        const auto answer = dbusArguments(w->reply(), QDBusMessage::ReplyMessage, {QMetaType::UInt});
        const pid_t pid = answer ? pid_t(answer->front().toUInt()) : 0;
        started_ = {};
        std::string program;
        if (pid > 0) {
            started_.arguments = ProcessProbe::arguments(pid).value_or(std::vector<std::string>{});
            std::error_code unknown;
            started_.folder = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", unknown);
            // Its windows carry its process's id, or the program's name as their class's.
            program = started_.arguments.empty() ? ProcessProbe::name(pid).value_or(std::string())
                                                 : std::filesystem::path(started_.arguments.front()).filename().string();
        }
        serverWindows_.follow(int(pid), QString::fromStdString(program));
        readPlaceInFiles();
    });
}

void DBusNotifications::readPlaceInFiles() {
    const auto inFiles =
        server_ ? NotificationServerSettings::readFiles(*server_, configFolders_, started_) : std::nullopt;
    if (inFiles) place_ = inFiles->place;
    QStringList wanted;
    for (const auto& path : inFiles ? inFiles->followed : std::vector<std::filesystem::path>{})
        if (const QString name = QString::fromStdString(path.string()); QFileInfo::exists(name)) wanted << name;
    const QStringList watched = settingsWatch_.files() + settingsWatch_.directories();
    QStringList gone, added;
    for (const QString& name : watched)
        if (!wanted.contains(name)) gone << name;
    for (const QString& name : wanted)
        if (!watched.contains(name) && !added.contains(name)) added << name;
    if (!gone.isEmpty()) settingsWatch_.removePaths(gone);
    if (!added.isEmpty()) settingsWatch_.addPaths(added);
}

void DBusNotifications::xfconfChanged(const QDBusMessage& signal) {
    const auto arguments = signal.arguments();
    if (arguments.size() >= 2 && arguments[0].toString() == kXfceChannel && arguments[1].toString() == kXfceLocation)
        readPlace();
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
    notifying_.insert(watcher);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // A call made on a connection since replaced: its id means nothing now.
        const bool current = notifying_.erase(w) > 0;
        const QDBusMessage reply = w->reply();
        const auto id = current ? NotificationServerMessages::notificationId(reply) : std::nullopt;
        if (id) posters_[*id] = reply.service();
        done(id);
        if (id) readEarly(*id, reply.service());
        if (notifying_.empty()) early_.clear();
    });
}

void DBusNotifications::readEarly(uint32_t id, const QString& server) {
    std::vector<Early> kept;
    for (auto early = early_.begin(); early != early_.end();) {
        if (early->id == id && early->sender == server) {
            kept.push_back(std::move(*early));
            early = early_.erase(early);
        } else {
            ++early;
        }
    }
    // The owner may post or close from onAction: the list is read off first.
    for (const Early& early : kept) {
        if (!postedBy(id, server)) break;
        if (!early.action) posters_.erase(id);
        else if (onAction) onAction(id, *early.action);
    }
}

void DBusNotifications::close(uint32_t id) {
    posters_.erase(id);
    bus_.call(call(QStringLiteral("CloseNotification")) << uint(id), QDBus::NoBlock);
}

QString DBusNotifications::shownBy(uint32_t id) const {
    auto poster = posters_.find(id);
    if (poster == posters_.end() || busId_.isEmpty()) return {};
    return busId_ + QLatin1Char(' ') + poster->second;
}

void DBusNotifications::closeLeftover(uint32_t id, const QString& shownBy) {
    if (shownBy.isEmpty() || lost_ || !bus_.isConnected()) return;
    // Just after connecting, the bus's id may not be back yet: the leftover waits for it.
    if (busId_.isEmpty()) {
        waitingLeftovers_.emplace_back(id, shownBy);
        return;
    }
    // Sent to the unique name of the server that showed it, on this very bus:
    // once that server is gone the call reaches nobody, never the id of another.
    const qsizetype space = shownBy.indexOf(QLatin1Char(' '));
    if (space < 0 || shownBy.left(space) != busId_) return;
    bus_.call(call(QStringLiteral("CloseNotification"), shownBy.mid(space + 1)) << uint(id), QDBus::NoBlock);
}

void DBusNotifications::closeWaitingLeftovers() {
    for (const auto& [id, shownBy] : std::exchange(waitingLeftovers_, {})) closeLeftover(id, shownBy);
}

void DBusNotifications::flush() {
    if (lost_ || !bus_.isConnected()) return;
    // A notification still on its way gets its id first, so that one
    // withdrawn meanwhile is closed as the id comes: within the calls' own
    // time limit, however the server fares.
    for (QDBusPendingCallWatcher* pending : std::set(notifying_)) pending->waitForFinished();
    // The bus answers in order: once it answered this, it has passed on all sent before.
    bus_.call(busCall(QStringLiteral("GetId")), QDBus::Block, 1000);
}

QString DBusNotifications::bodyFor(const QString& plain, const QStringList& capabilities) {
    return capabilities.contains(QStringLiteral("body-markup")) ? plain.toHtmlEscaped() : plain;
}

bool DBusNotifications::postedBy(uint32_t id, const QString& sender) const {
    auto poster = posters_.find(id);
    return poster != posters_.end() && poster->second == sender;
}

void DBusNotifications::actionInvoked(const QDBusMessage& signal) {
    auto action = NotificationServerMessages::actionInvoked(signal);
    if (!action) return;
    if (posters_.count(action->id)) {
        if (postedBy(action->id, signal.service()) && onAction) onAction(action->id, action->key);
    } else if (!notifying_.empty() && early_.size() < kEarlyKept) {
        early_.push_back({action->id, signal.service(), action->key});
    }
}

void DBusNotifications::notificationClosed(const QDBusMessage& signal) {
    auto id = NotificationServerMessages::notificationClosed(signal);
    if (!id) return;
    if (posters_.count(*id)) {
        if (postedBy(*id, signal.service())) posters_.erase(*id);
    } else if (!notifying_.empty() && early_.size() < kEarlyKept) {
        early_.push_back({*id, signal.service(), std::nullopt});
    }
}

}  // namespace quillaro::app
