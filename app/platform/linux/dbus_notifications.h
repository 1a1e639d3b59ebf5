// Notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). An action is believed
// only from the bus name that answered the Notify call of that very id: any
// other program on the bus can send the same signal. A signal for an id not
// known yet, while a Notify call awaits its reply, is kept until that reply
// says whose id it is: the server may send it first, and the reply is read
// on its own path. When the session bus
// goes away (it was restarted), the connection is made again as soon as the
// bus answers, and the owner hears that the server is back once one runs.
// Where the server shows its notifications is read from its settings as
// it starts (those its command line names, for one started with a file of
// its own), and followed as they change; where each one shows, and how
// large it is, from the windows of its process.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileSystemWatcher>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

#include "app/platform/linux/mate_notification_place.h"
#include "app/platform/linux/notification_server_settings.h"
#include "app/platform/linux/x11_process_windows.h"
#include "app/platform/notifications.h"

namespace quillaro::app {

class DBusNotifications : public QObject, public Notifications {
    Q_OBJECT
public:
    // The bus at `address`, or the session bus when it is empty. The
    // notifications carry the icon's name; `picture`, when given, goes with
    // them for servers that cannot find the icon by name (a program run from
    // its build folder). `configFolders`: where servers keep their settings
    // files, most important first (xdgConfigFolders).
    explicit DBusNotifications(QString address = QString(), QImage picture = QImage(),
                               std::vector<std::filesystem::path> configFolders = {});
    ~DBusNotifications() override;

    void capabilities(std::function<void(std::optional<QStringList>)> done) override;
    void notify(const Message& message, std::function<void(std::optional<uint32_t>)> done) override;
    void close(uint32_t id) override;
    QString shownBy(uint32_t id) const override;
    void closeLeftover(uint32_t id, const QString& shownBy) override;
    void flush() override;
    std::optional<NotificationPlace> place() const override { return place_; }
    std::vector<QRectF> onScreen() const override { return serverWindows_.shown(); }

    // The body as the server should get it: escaped when it reads markup.
    static QString bodyFor(const QString& plain, const QStringList& capabilities);

private slots:
    void actionInvoked(const QDBusMessage& signal);
    void notificationClosed(const QDBusMessage& signal);
    void xfconfChanged(const QDBusMessage& signal);

private:
    // Connects to the bus and listens to the server's signals; false when the bus does not answer.
    bool connectToBus();
    // Asks the server running now its name, then reads where its settings
    // say it shows (xfce4-notifyd's through Xfconf, MATE's through
    // GSettings, the others' from their files, which are followed).
    void readPlace();
    void readPlaceInFiles();
    // Asks which process the running server is, and reads how it was started.
    void readServerProcess();
    // Makes the connection again once the bus answers after it went away.
    void checkBus();
    // A server runs again after the bus or the server went: the owner hears so, once.
    void serverBack();
    // `sender` is the bus name that showed notification `id`.
    bool postedBy(uint32_t id, const QString& sender) const;
    void send(const Message& message, const QStringList& capabilities,
              std::function<void(std::optional<uint32_t>)> done);
    // The Notify reply gave `id`: the signals for it that came first are read now, in order.
    void readEarly(uint32_t id, const QString& server);
    // Closes the leftovers that waited for the bus's id.
    void closeWaitingLeftovers();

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
    std::optional<NotificationPlace> place_;
    std::vector<std::filesystem::path> configFolders_;
    std::optional<NotificationServerSettings::Kind> server_;  // of the server now running, once it answered
    NotificationServerSettings::Started started_;             // of the server now running, once known
    X11ProcessWindows serverWindows_;                         // of the server now running
    std::unique_ptr<MateNotificationPlace> mate_;             // while MATE's server runs
    QFileSystemWatcher settingsWatch_;  // the running server's settings files and their folders
    QString busId_;                             // of the bus now connected, once it answered
    std::vector<std::pair<uint32_t, QString>> waitingLeftovers_;  // id, shownBy: until the bus's id is back
    std::set<QDBusPendingCallWatcher*> notifying_;  // Notify calls awaiting their reply
    // A signal that came for an id no reply had given yet.
    struct Early {
        uint32_t id = 0;
        QString sender;
        std::optional<QString> action;  // absent: the notification was closed
    };
    std::vector<Early> early_;
};

}  // namespace quillaro::app
