// The tray item as a StatusNotifierItem, the way KDE's panel or GNOME's
// AppIndicator extension sees it: a watcher on the session bus, Quillaro
// registering its item there, and the host reading the item's pictures and its
// menu (com.canonical.dbusmenu), then calling Activate, ContextMenu and the
// menu's items. The watcher and host are this test, on a bus of its own.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>
#include <QtEndian>
#include <QtTest/QTest>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "app/mascot/menu_bar_icon.h"
#include "app/windows/window_placement.h"
#include "app/whole/x11/whole_app.h"
#include "app_support/panel_contrast.h"
#include "app_support/private_bus.h"
#include "app_support/tray_bar.h"
#include "core/avatar/avatar_library.h"
#include "core/avatar/avatar_player.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// The watcher a desktop's tray runs, with or without its host yet.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit Watcher(bool withHost) : host_(withHost) {}

    QStringList registeredItems() const {
        std::lock_guard lock(mutex_);
        return items_;
    }
    bool hostRegistered() const { return host_; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        {
            std::lock_guard lock(mutex_);
            items_ << service;
        }
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {
        host_ = true;
        emit StatusNotifierHostRegistered();
    }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable std::mutex mutex_;
    QStringList items_;
    std::atomic<bool> host_;
};

struct MenuItem {
    int id = 0;
    QString label;
    bool enabled = true;
};

// The menu's items in order, submenus' items after their parent, from
// GetLayout's (ia{sv}av) tree.
void readLayout(const QDBusArgument& node, std::vector<MenuItem>& into) {
    MenuItem item;
    QVariantMap properties;
    node.beginStructure();
    node >> item.id >> properties;
    item.label = properties.value(QStringLiteral("label")).toString();
    item.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    if (properties.value(QStringLiteral("type")).toString() != QLatin1String("separator") && item.id != 0)
        into.push_back(item);
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        readLayout(child.variant().value<QDBusArgument>(), into);
    }
    node.endArray();
    node.endStructure();
}

// The tray item of a running Quillaro, seen from the host's side.
class Item {
public:
    Item(QDBusConnection bus, QString service) : bus_(std::move(bus)), service_(std::move(service)) {}

    QVariant property(const QString& name) const {
        QDBusMessage call = QDBusMessage::createMethodCall(service_, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << kItemInterface << name;
        const QDBusMessage reply = bus_.call(call, QDBus::Block, 10000);
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    // IconPixmap: ARGB32 pictures, each in network byte order.
    std::vector<QImage> pictures() const {
        std::vector<QImage> out;
        const QDBusArgument list = property(QStringLiteral("IconPixmap")).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            int width = 0, height = 0;
            QByteArray data;
            list.beginStructure();
            list >> width >> height >> data;
            list.endStructure();
            QImage picture(width, height, QImage::Format_ARGB32);
            if (data.size() != qsizetype(width) * height * 4) picture = QImage();
            for (int i = 0; !picture.isNull() && i < width * height; ++i)
                picture.setPixel(i % width, i / width, qFromBigEndian<quint32>(data.constData() + 4 * i));
            out.push_back(picture);
        }
        list.endArray();
        return out;
    }

    std::vector<MenuItem> menu() const {
        QDBusMessage call = QDBusMessage::createMethodCall(service_, menuPath(), kMenuInterface, QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = bus_.call(call, QDBus::Block, 10000);
        std::vector<MenuItem> items;
        if (reply.arguments().size() == 2) readLayout(reply.arguments()[1].value<QDBusArgument>(), items);
        return items;
    }

    // A host's click on one of the menu's items.
    bool click(int id) const {
        QDBusMessage call = QDBusMessage::createMethodCall(service_, menuPath(), kMenuInterface, QStringLiteral("Event"));
        call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        return bus_.call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }

    // Activate or ContextMenu at a point of the screen.
    bool call(const QString& method, QPoint at) const {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service_, QStringLiteral("/StatusNotifierItem"), kItemInterface, method);
        message << at.x() << at.y();
        return bus_.call(message, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }

    uint pid() const { return bus_.interface()->servicePid(service_).value(); }

private:
    QString menuPath() const { return property(QStringLiteral("Menu")).value<QDBusObjectPath>().path(); }

    QDBusConnection bus_;
    QString service_;
};

// The watcher on the bus as `org.kde.StatusNotifierWatcher`, answering from a
// thread of its own: Quillaro asks it while it starts, when the test's own
// thread waits for Quillaro. Registered before it moves, unregistered before
// its thread ends.
class StandInWatcher {
public:
    explicit StandInWatcher(QDBusConnection bus, bool withHost = true)
        : bus_(std::move(bus)), watcher_(new Watcher(withHost)) {
        registered_ = bus_.registerObject(kPath, watcher_,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                              QDBusConnection::ExportAllSignals) &&
                      bus_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        watcher_->moveToThread(&thread_);
        thread_.start();
    }
    ~StandInWatcher() {
        bus_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        bus_.unregisterObject(kPath);
        // Gone on its own thread, where the bus's hooks on it live.
        QMetaObject::invokeMethod(watcher_, [watcher = watcher_] { delete watcher; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    bool registered() const { return registered_; }
    QStringList items() const { return watcher_->registeredItems(); }
    // The panel's host registers, as a panel that starts after its watcher does.
    void hostArrives() {
        QMetaObject::invokeMethod(
            watcher_, [watcher = watcher_] { watcher->RegisterStatusNotifierHost(QStringLiteral("host")); },
            Qt::BlockingQueuedConnection);
    }

private:
    static inline const QString kPath = QStringLiteral("/StatusNotifierWatcher");
    QDBusConnection bus_;
    Watcher* watcher_;
    QThread thread_;
    bool registered_ = false;
};

// The process's visible pop-up windows: override-redirect, as Qt shows a menu
// (of type "normal", so the window type cannot tell it).
std::vector<ScreenWindow> popupsOf(uint pid) {
    std::vector<ScreenWindow> out;
    std::istringstream found(runTool({"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), ""}));
    for (std::string id; std::getline(found, id);) {
        std::istringstream info(runTool({"/usr/bin/xwininfo", "-id", id}));
        ScreenWindow window;
        window.id = id;
        bool popup = false;
        for (std::string line; std::getline(info, line);) {
            auto value = [&](const std::string& key) {
                const size_t at = line.find(key);
                return at == std::string::npos ? std::optional<int>() : std::stoi(line.substr(at + key.size()));
            };
            if (auto v = value("Absolute upper-left X:")) window.x = *v;
            if (auto v = value("Absolute upper-left Y:")) window.y = *v;
            if (auto v = value("Width:")) window.width = *v;
            if (auto v = value("Height:")) window.height = *v;
            popup = popup || line.find("Override Redirect State: yes") != std::string::npos;
        }
        if (popup && window.width > 1) out.push_back(window);
    }
    return out;
}

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

// Quillaro's window once it has settled (it takes clicks and the keyboard),
// so that a key reaches it; whether it holds the card of this size.
bool settledWith(QSizeF card) {
    const std::optional<ScreenWindow> window = visibleWindow("Quillaro");
    return window && takesPointer(*window) && hasKeyboard(*window) && window->width == qRound(card.width()) &&
           window->height == qRound(card.height());
}

TEST(StatusNotifierTray, QuillaroRegistersItsItemWithTheTrayIconAndTheTrayMenu) {
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    QDBusConnection connection = bus.connection();
    StandInWatcher watcher(connection);
    ASSERT_TRUE(watcher.registered());

    WholeApp whole(bus.environment());
    ASSERT_TRUE(whole.start());
    ASSERT_TRUE(waitFor([&] { return !watcher.items().isEmpty(); })) << "no item registered with the watcher";
    const Item item(connection, watcher.items().front());

    // What a host shows beside or instead of the picture.
    EXPECT_EQ(item.property(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_EQ(item.property(QStringLiteral("Id")).toString(), QStringLiteral("Quillaro"));
    EXPECT_EQ(item.property(QStringLiteral("Title")).toString(), QStringLiteral("Quillaro"));
    // No icon name: a host that prefers a named icon from its theme would find none.
    EXPECT_EQ(item.property(QStringLiteral("IconName")).toString(), QString());

    // The app's tray icon, at every size the item offers, reads on a dark and a light panel.
    const AvatarPlayer player(AvatarLibrary::load(std::nullopt));
    const std::vector<QImage> pictures = item.pictures();
    ASSERT_FALSE(pictures.empty());
    bool small = false;
    for (const QImage& picture : pictures) {
        ASSERT_FALSE(picture.isNull()) << "a picture whose data is not its size";
        ASSERT_EQ(picture.width(), picture.height());
        small = small || picture.width() <= 22;
        const QImage expected =
            MenuBarIcon::image(player, {}, picture.width(), 1).convertToFormat(QImage::Format_ARGB32);
        int apart = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb got = picture.pixel(x, y), want = expected.pixel(x, y);
                apart += std::max({std::abs(qAlpha(got) - qAlpha(want)), std::abs(qRed(got) - qRed(want)),
                                   std::abs(qGreen(got) - qGreen(want)), std::abs(qBlue(got) - qBlue(want))}) > 8;
            }
        EXPECT_EQ(apart, 0) << "the " << picture.width() << " px picture is not the tray icon";
        EXPECT_TRUE(readsOnDarkAndLightPanels(picture)) << picture.width() << " px";
    }
    EXPECT_TRUE(small) << "no picture at a panel's usual 22 px";

    // The tray menu's items, as a host that draws the menu itself reads them.
    const std::vector<MenuItem> menu = item.menu();
    std::map<QString, int> ids;
    for (const MenuItem& entry : menu) ids[entry.label] = entry.id;
    for (const char* label : {"Open at cursor", "Open panel…", "Replay onboarding", "Agents…", "Settings…",
                              "Quit Quillaro"})
        EXPECT_TRUE(ids.count(QString::fromUtf8(label))) << label;
    ASSERT_FALSE(menu.empty());
    EXPECT_TRUE(menu.front().label.startsWith(QStringLiteral("Quillaro")) && !menu.front().enabled)
        << "the version line first";

    // Such a host's click on "Open panel…" opens the panel.
    ASSERT_TRUE(ids.count(QStringLiteral("Open panel…")));
    ASSERT_TRUE(item.click(ids[QStringLiteral("Open panel…")]));
    ASSERT_TRUE(waitFor([] { return settledWith(app::WindowPlacement::panelSize); }))
        << "no panel after the menu's item";
    pressKey("Escape");
    ASSERT_TRUE(waitFor([&] { return !visibleWindow("Quillaro"); }));

    // A plain click on the item (Activate) opens the popup, as the XEmbed tray's click does.
    runTool({"/usr/bin/xdotool", "mousemove", "700", "450"});
    ASSERT_TRUE(item.call(QStringLiteral("Activate"), QPoint(700, 450)));
    ASSERT_TRUE(waitFor([] { return settledWith(app::WindowPlacement::spotlightSize); })) << "no popup after Activate";
    pressKey("Escape");
    ASSERT_TRUE(waitFor([&] { return !visibleWindow("Quillaro"); }));

    // A host that draws no menu of its own asks for ours (ContextMenu): the
    // first request opens the tray menu at the pointer, and it takes the keyboard.
    const uint pid = item.pid();
    ASSERT_TRUE(popupsOf(pid).empty());
    runTool({"/usr/bin/xdotool", "mousemove", "900", "300"});
    ASSERT_TRUE(item.call(QStringLiteral("ContextMenu"), QPoint(900, 300)));
    std::vector<ScreenWindow> popups;
    ASSERT_TRUE(waitFor([&] { return !(popups = popupsOf(pid)).empty(); })) << "no menu after ContextMenu";
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NEAR(popups[0].x, 900, 40);
    EXPECT_NEAR(popups[0].y, 300, 40);
    // Off the menu, so only the keys choose: the first item below the version line, then "Open panel…".
    runTool({"/usr/bin/xdotool", "mousemove", "100", "800"});
    pressKey("Down");
    pressKey("Down");
    pressKey("Return");
    EXPECT_TRUE(waitFor([&] { return popupsOf(pid).empty() && settledWith(app::WindowPlacement::panelSize); }))
        << "no panel after choosing from the menu";
    EXPECT_EQ(whole.stop(), 0);
}

// At login an autostarted Quillaro can be up before the panel: before its
// watcher, or before the host that registers with a watcher already there.
// The item registers once both are.
TEST(StatusNotifierTray, ATrayThatComesAfterQuillaroGetsTheItem) {
    for (const bool watcherFirst : {false, true}) {
        SCOPED_TRACE(watcherFirst ? "the host comes later" : "the watcher comes later");
        PrivateBus bus;
        ASSERT_TRUE(bus.running());
        std::optional<StandInWatcher> watcher;
        if (watcherFirst) watcher.emplace(bus.connection(), false);
        WholeApp whole(bus.environment());
        ASSERT_TRUE(whole.start());
        // Its windows, the tray among them, are made once the panel opens.
        ASSERT_TRUE(whole.openPanel());

        if (watcher)
            watcher->hostArrives();
        else
            watcher.emplace(bus.connection());
        ASSERT_TRUE(watcher->registered());
        ASSERT_TRUE(waitFor([&] { return !watcher->items().isEmpty(); })) << "no item registered with the watcher";
        const Item item(bus.connection(), watcher->items().front());
        EXPECT_FALSE(item.pictures().empty());
        EXPECT_FALSE(item.menu().empty());
        EXPECT_EQ(whole.stop(), 0);
    }
}


// A right click on the item in the host's bar while the panel shows: the
// press, in another program, closes the panel, and the menu the host asks
// for (ContextMenu) stays open after the panel has gone and its items act.
// trayer's bar stands in for the host's: a dock, it never takes the
// keyboard, so the panel has it until it closes.
TEST(StatusNotifierTray, TheMenuAskedForWhileThePanelShowsOutlastsThePanel) {
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    QDBusConnection connection = bus.connection();
    StandInWatcher watcher(connection);
    TrayBar bar;
    ASSERT_TRUE(bar.started());
    ASSERT_TRUE(waitFor(TrayBar::shows));
    WholeApp whole(bus.environment());
    ASSERT_TRUE(whole.start());
    ASSERT_TRUE(waitFor([&] { return !watcher.items().isEmpty(); }));
    const Item item(connection, watcher.items().front());
    const uint pid = item.pid();
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitFor([&] { return hasKeyboard(*panel); }));
    const int right = QGuiApplication::primaryScreen()->geometry().width() - TrayBar::kWidth / 2;

    const int middle = TrayBar::kHeight / 2;
    runTool({"/usr/bin/xdotool", "mousemove", std::to_string(right), std::to_string(middle), "click", "3"});
    ASSERT_TRUE(item.call(QStringLiteral("ContextMenu"), QPoint(right, middle)));
    ASSERT_TRUE(waitFor([&] { return !popupsOf(pid).empty(); })) << "no menu after ContextMenu";
    ASSERT_TRUE(waitFor([&] { return !visibleWindow("Quillaro"); })) << "the panel stayed";
    EXPECT_FALSE(QTest::qWaitFor([&] { return popupsOf(pid).empty(); }, 1000)) << "the menu closed with the panel";
    // "Quit Quillaro", the last item.
    pressKey("Up");
    pressKey("Return");
    EXPECT_EQ(whole.exitCodeWithin(20), 0);
}

}  // namespace
}  // namespace quillaro::testing

#include "status_notifier_tray_test.moc"
