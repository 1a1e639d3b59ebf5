// fake-notification-server: a notification server for the application's
// tests, on the session bus it is given. It prints one JSON line per call it
// receives and reads commands that stand in for the user, one per line:
//   action ID KEY    the signal that the user chose an action, alone
//   click ID KEY     the user chose an action as xfce4-notifyd and Plasma
//                    report it: ActionInvoked, then NotificationClosed
//                    (reason 2, dismissed), in that order
//   forge ID KEY     the same signal sent by another bus connection
//   mistyped ID KEY  the same signal from the server, its id a string
//   expire ID        the notification went away by itself
//   act-on-next KEY before|after
//                    the next notification is clicked at once, as `click`
//                    does: its signals go before the Notify reply, or right
//                    after it
// Usage: fake-notification-server [--capabilities actions,body,…] [--name NAME] [--vendor VENDOR]
// NAME and VENDOR are the server's own and its vendor's in GetServerInformation.
// It prints {"event":"ready","name":…} once it owns the service name.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <utility>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

void print(const QJsonObject& line) {
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A hint as JSON; a picture (a structure) as its size and channels.
QJsonValue hintJson(const QVariant& value) {
    if (value.typeId() == QMetaType::UChar) return value.toInt();
    if (!value.canConvert<QDBusArgument>()) return QJsonValue::fromVariant(value);
    const auto picture = value.value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
    picture.beginStructure();
    picture >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
    picture.endStructure();
    return QJsonObject{{"width", width}, {"height", height}, {"channels", channels}, {"bytes", int(bytes.size())}};
}

class Server : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    Server(QObject* owner, QStringList capabilities, QString name, QString vendor)
        : QDBusAbstractAdaptor(owner),
          capabilities_(std::move(capabilities)),
          name_(std::move(name)),
          vendor_(std::move(vendor)) {}

    // The user chose `key` on notification `id`, which then closes.
    void click(uint id, const QString& key) {
        emit ActionInvoked(id, key);
        emit NotificationClosed(id, 2);
    }
    // The next Notify is acted on with `key`, before its reply or after it.
    void actOnNext(QString key, bool beforeReply) {
        actOnNext_ = std::move(key);
        actBeforeReply_ = beforeReply;
    }

public slots:
    QStringList GetCapabilities() { return capabilities_; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = vendor_;
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return name_;
    }
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout) {
        uint id = replaces ? replaces : nextId_++;
        QJsonObject hintsJson;
        for (auto hint = hints.begin(); hint != hints.end(); ++hint)
            hintsJson[hint.key()] = hintJson(hint.value());
        print({{"event", "notify"}, {"id", int(id)}, {"app", app}, {"replaces", int(replaces)}, {"icon", icon},
               {"summary", summary}, {"body", body}, {"actions", QJsonArray::fromStringList(actions)},
               {"hints", hintsJson}, {"timeout", timeout}});
        if (QString key = std::exchange(actOnNext_, QString()); !key.isEmpty()) {
            // A signal emitted here leaves before the reply, which goes once this returns.
            if (actBeforeReply_) click(id, key);
            else QTimer::singleShot(0, this, [this, id, key] { click(id, key); });
        }
        return id;
    }
    void CloseNotification(uint id) {
        print({{"event", "close"}, {"id", int(id)}});
        emit NotificationClosed(id, 3);
    }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QStringList capabilities_;
    QString name_;
    QString vendor_;
    uint nextId_ = 1;
    QString actOnNext_;
    bool actBeforeReply_ = false;
};

void run(const QString& command, Server& server) {
    QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() == 3 && words[0] == QLatin1String("action")) {
        emit server.ActionInvoked(words[1].toUInt(), words[2]);
    } else if (words.size() == 3 && words[0] == QLatin1String("click")) {
        server.click(words[1].toUInt(), words[2]);
    } else if (words.size() == 3 && words[0] == QLatin1String("act-on-next") &&
               (words[2] == QLatin1String("before") || words[2] == QLatin1String("after"))) {
        server.actOnNext(words[1], words[2] == QLatin1String("before"));
    } else if (words.size() == 3 && words[0] == QLatin1String("forge")) {
        auto forger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("forger"));
        forger.send(QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"))
                    << words[1].toUInt() << words[2]);
        // A round trip: once the bus answers, it has passed the signal on.
        forger.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                   QStringLiteral("/org/freedesktop/DBus"),
                                                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    } else if (words.size() == 3 && words[0] == QLatin1String("mistyped")) {
        QDBusConnection::sessionBus().send(QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"))
                                           << words[1] << words[2]);
    } else if (words.size() == 2 && words[0] == QLatin1String("expire")) {
        emit server.NotificationClosed(words[1].toUInt(), 1);
    } else {
        print({{"event", "error"}, {"command", command}});
        return;
    }
    print({{"event", "done"}, {"command", command}});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QStringList arguments = app.arguments();
    if (int at = arguments.indexOf(QStringLiteral("--capabilities")); at >= 0 && at + 1 < arguments.size())
        capabilities = arguments[at + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
    QString name = QStringLiteral("fake-notification-server");
    if (int at = arguments.indexOf(QStringLiteral("--name")); at >= 0 && at + 1 < arguments.size()) name = arguments[at + 1];
    QString vendor = QStringLiteral("Quillaro tests");
    if (int at = arguments.indexOf(QStringLiteral("--vendor")); at >= 0 && at + 1 < arguments.size())
        vendor = arguments[at + 1];

    QObject root;
    Server server(&root, capabilities, name, vendor);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(kPath, &root) || !bus.registerService(kService)) {
        std::fprintf(stderr, "fake-notification-server: cannot own %s\n", qPrintable(kService));
        return 1;
    }
    print({{"event", "ready"}, {"name", bus.baseService()}});

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) return app.quit();
        pending.append(chunk, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            run(QString::fromUtf8(pending.left(end)).trimmed(), server);
    });
    return app.exec();
}

#include "fake_notification_server.moc"
