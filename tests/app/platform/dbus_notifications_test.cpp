#include "app/platform/linux/dbus_notifications.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QtTest/QTest>

#include <filesystem>
#include <memory>

#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"
#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

const std::string kPlain = "Run <b>rm</b> & \"friends\"";

class DBusNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.running()); }

    // Posts and waits for the id; absent when the post failed.
    std::optional<uint32_t> post(DBusNotifications& notifications, Notifications::Message message) {
        std::optional<std::optional<uint32_t>> result;
        notifications.notify(message, [&](std::optional<uint32_t> id) { result = id; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 15000));
        return result.value_or(std::nullopt);
    }

    Notifications::Message permission() {
        Notifications::Message message;
        message.summary = "Claude Code · shop";
        message.body = QString::fromStdString(kPlain);
        message.actions = QStringList{"allow", "Allow", "deny", "Deny"};
        return message;
    }

    QString address() const { return QString::fromStdString(bus.address()); }

    PrivateBus bus;
};

TEST_F(DBusNotificationsTest, PostsTransientNotificationsShapedByTheServersCapabilities) {
    NotificationServerProcess plainServer(bus.environment(), "body");
    ASSERT_TRUE(plainServer.ready());
    DBusNotifications notifications(address());
    auto id = post(notifications, permission());
    ASSERT_TRUE(id);
    auto sent = plainServer.next("notify");
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent->get("id")->int64Value(), *id);
    EXPECT_EQ(*sent->get("app")->stringValue(), "Quillaro");
    EXPECT_EQ(*sent->get("icon")->stringValue(), "quillaro");
    EXPECT_EQ(*sent->get("summary")->stringValue(), "Claude Code · shop");
    EXPECT_EQ(*sent->get("body")->stringValue(), kPlain);  // no markup: sent as it is
    EXPECT_TRUE(sent->get("actions")->arrayValue()->empty());  // the server offers no actions
    EXPECT_EQ(sent->get("hints")->get("transient")->boolValue(), true);
    EXPECT_EQ(*sent->get("hints")->get("desktop-entry")->stringValue(), "quillaro");
    EXPECT_EQ(sent->get("hints")->get("suppress-sound")->boolValue(), true);
    // The server's own expiry and urgency; no picture when none is given.
    EXPECT_EQ(*sent->get("timeout")->int64Value(), -1);
    EXPECT_EQ(sent->get("hints")->get("urgency"), nullptr);
    EXPECT_EQ(sent->get("hints")->get("image-data"), nullptr);
}

// A request's notification stays, marked critical, until it is closed; a
// program run from its build folder sends its icon's picture along.
TEST_F(DBusNotificationsTest, ARequestStaysUntilClosedAndThePictureGoesAlong) {
    NotificationServerProcess server(bus.environment());
    ASSERT_TRUE(server.ready());
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    DBusNotifications notifications(address(), picture);
    auto message = permission();
    message.untilClosed = true;
    ASSERT_TRUE(post(notifications, message));
    auto sent = server.next("notify");
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent->get("timeout")->int64Value(), 0);
    EXPECT_EQ(*sent->get("hints")->get("urgency")->int64Value(), 2);
    EXPECT_EQ(sent->get("hints")->get("image-data")->compact(), R"({"bytes":16384,"channels":4,"height":64,"width":64})");
}

TEST_F(DBusNotificationsTest, EscapesTheBodyForAServerThatReadsMarkup) {
    NotificationServerProcess server(bus.environment(), "actions,body,body-markup");
    ASSERT_TRUE(server.ready());
    DBusNotifications notifications(address());
    auto first = post(notifications, permission());
    ASSERT_TRUE(first);
    auto sent = server.next("notify");
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent->get("body")->stringValue(), "Run &lt;b&gt;rm&lt;/b&gt; &amp; &quot;friends&quot;");
    EXPECT_EQ(sent->get("actions")->compact(), R"(["allow","Allow","deny","Deny"])");

    // A replacement keeps the id.
    auto message = permission();
    message.replaces = *first;
    EXPECT_EQ(post(notifications, message), first);
    EXPECT_EQ(*server.next("notify")->get("replaces")->int64Value(), *first);
}

TEST_F(DBusNotificationsTest, BelievesActionsOnlyFromTheServerAndOnlyForItsOwnNotifications) {
    NotificationServerProcess server(bus.environment());
    ASSERT_TRUE(server.ready());
    DBusNotifications notifications(address());
    std::vector<std::pair<uint32_t, QString>> actions;
    notifications.onAction = [&](uint32_t id, const QString& action) { actions.push_back({id, action}); };
    auto id = post(notifications, permission());
    ASSERT_TRUE(id);

    // Another program on the bus sends the server's signal; then the server
    // itself answers for an id it never gave us, then with our id written as
    // a string, then for ours.
    ASSERT_TRUE(server.command("forge " + std::to_string(*id) + " allow"));
    ASSERT_TRUE(server.command("action " + std::to_string(*id + 100) + " allow"));
    ASSERT_TRUE(server.command("mistyped " + std::to_string(*id) + " allow"));
    ASSERT_TRUE(server.command("action " + std::to_string(*id) + " deny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !actions.empty(); }, 15000));
    EXPECT_EQ(actions, (std::vector<std::pair<uint32_t, QString>>{{*id, "deny"}}));

    // Gone from the server: an action said for it later is not believed.
    ASSERT_TRUE(server.command("expire " + std::to_string(*id)));
    ASSERT_TRUE(server.command("action " + std::to_string(*id) + " allow"));
    auto later = post(notifications, permission());
    ASSERT_TRUE(server.command("action " + std::to_string(*later) + " deny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions.size() == 2; }, 15000));
    EXPECT_EQ(actions.back(), (std::pair<uint32_t, QString>{*later, "deny"}));
}

// The user acts on a notification at once, and the server's ActionInvoked
// (then NotificationClosed, as xfce4-notifyd and Plasma send them) comes
// right before the Notify reply, or right after it: the action is heard
// once, after the post's `done` gave its id, and an action said after the
// close is not believed.
TEST_F(DBusNotificationsTest, AnActionSentAroundTheNotifyReplyIsHeardOnceAfterTheId) {
    NotificationServerProcess server(bus.environment());
    ASSERT_TRUE(server.ready());
    DBusNotifications notifications(address());
    for (const char* when : {"before", "after"}) {
        SCOPED_TRACE(when);
        std::vector<std::pair<uint32_t, QString>> actions;
        std::optional<std::optional<uint32_t>> known;
        bool heardBeforeTheId = false;
        notifications.onAction = [&](uint32_t id, const QString& action) {
            heardBeforeTheId = heardBeforeTheId || !known;
            actions.push_back({id, action});
        };
        ASSERT_TRUE(server.command(std::string("act-on-next allow ") + when));
        notifications.notify(permission(), [&](std::optional<uint32_t> id) { known = id; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !actions.empty(); }, 15000));
        ASSERT_TRUE(known && *known);
        EXPECT_FALSE(heardBeforeTheId);
        ASSERT_TRUE(server.command("action " + std::to_string(**known) + " deny"));  // closed: not believed
        // Another post's round trip: every signal sent before has been read.
        ASSERT_TRUE(post(notifications, permission()));
        EXPECT_EQ(actions, (std::vector<std::pair<uint32_t, QString>>{{**known, "allow"}}));
    }
}

// An id remembered from an earlier run is closed while the server that
// showed it runs, and left alone once another server has taken over.
TEST_F(DBusNotificationsTest, ALeftoverIsClosedOnlyOnTheServerThatShowedIt) {
    auto server = std::make_unique<NotificationServerProcess>(bus.environment());
    ASSERT_TRUE(server->ready());
    QString shownBy;
    uint32_t id = 0;
    {
        DBusNotifications earlier(address());
        auto posted = post(earlier, permission());
        ASSERT_TRUE(posted);
        id = *posted;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(shownBy = earlier.shownBy(id)).isEmpty(); }, 15000));
    }
    // The answers come through this thread's event loop, which runs while the server is read.
    auto nextClose = [&] {
        std::optional<JSONValue> closed;
        (void)QTest::qWaitFor([&] { return (closed = server->next("close", 0.05)).has_value(); }, 3000);
        return closed;
    };
    DBusNotifications next(address());
    next.closeLeftover(id, shownBy);
    auto closed = nextClose();
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed->get("id")->int64Value(), id);

    server.reset();
    server = std::make_unique<NotificationServerProcess>(bus.environment());
    ASSERT_TRUE(server->ready());
    next.closeLeftover(id, shownBy);
    EXPECT_FALSE(nextClose());
}

// The session bus restarted: the connection is made again once the bus
// answers, the owner hears that what it showed is gone, and the new
// server's notifications and actions work as before.
TEST_F(DBusNotificationsTest, ComesBackWhenTheSessionBusRestarts) {
    auto server = std::make_unique<NotificationServerProcess>(bus.environment());
    ASSERT_TRUE(server->ready());
    DBusNotifications notifications(address());
    int restarts = 0;
    std::vector<std::pair<uint32_t, QString>> actions;
    notifications.onRestarted = [&] { ++restarts; };
    notifications.onAction = [&](uint32_t id, const QString& action) { actions.push_back({id, action}); };
    ASSERT_TRUE(post(notifications, permission()));

    server.reset();
    ASSERT_TRUE(bus.restart());
    server = std::make_unique<NotificationServerProcess>(bus.environment());
    ASSERT_TRUE(server->ready());
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarts == 1; }, 15000));
    auto id = post(notifications, permission());
    ASSERT_TRUE(id);
    ASSERT_TRUE(server->next("notify"));
    ASSERT_TRUE(server->command("action " + std::to_string(*id) + " allow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !actions.empty(); }, 15000));
    EXPECT_EQ(actions, (std::vector<std::pair<uint32_t, QString>>{{*id, "allow"}}));
    EXPECT_EQ(restarts, 1);
}

// Plasma keeps its corner in its settings file, saved anew (a new file put
// in place of the old) on each change: the place follows it from the first
// save on; once another server takes over, it is that one's (the top right
// for one whose settings are not known), and Plasma's file moves it no more.
TEST_F(DBusNotificationsTest, FollowsThePlaceInPlasmasSettingsFile) {
    auto server = std::make_unique<NotificationServerProcess>(bus.environment(), "actions,body", "Plasma");
    ASSERT_TRUE(server->ready());
    TempDir config;
    const auto file = config / "plasmanotifyrc";
    const auto save = [&](const std::string& position) {
        writeTextFile(config / "plasmanotifyrc.new", "[Notifications]\nPopupPosition=" + position + "\n");
        std::filesystem::rename(config / "plasmanotifyrc.new", file);
    };
    DBusNotifications notifications(address(), QImage(), {config.path()});
    const auto placeIs = [&](const std::optional<NotificationPlace>& want) {
        return QTest::qWaitFor([&] { return notifications.place() == want; }, 15000);
    };
    using C = NotificationCorner;
    EXPECT_TRUE(placeIs(NotificationPlace{C::bottomRight, {}}));  // no file yet: by the applet
    save("TopLeft");
    EXPECT_TRUE(placeIs(NotificationPlace{C::topLeft, {}}));
    save("BottomCenter");
    EXPECT_TRUE(placeIs(NotificationPlace{C::bottom, {}}));

    server.reset();
    EXPECT_TRUE(placeIs(std::nullopt));
    server = std::make_unique<NotificationServerProcess>(bus.environment());
    ASSERT_TRUE(server->ready());
    EXPECT_TRUE(placeIs(NotificationPlace{C::topRight, {}}));
    save("BottomLeft");
    QTest::qWait(300);
    EXPECT_EQ(notifications.place(), (NotificationPlace{NotificationCorner::topRight, {}}));
}

// Once its server quits, a server's settings say nothing while none runs:
// a save then leaves no place behind.
TEST_F(DBusNotificationsTest, AServerThatQuitsLeavesItsSettingsUnfollowed) {
    auto server = std::make_unique<NotificationServerProcess>(bus.environment(), "actions,body", "Plasma");
    ASSERT_TRUE(server->ready());
    TempDir config;
    DBusNotifications notifications(address(), QImage(), {config.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.place().has_value(); }, 15000));
    server.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications.place(); }, 15000));
    writeTextFile(config / "plasmanotifyrc", "[Notifications]\nPopupPosition=TopLeft\n");
    QTest::qWait(300);
    EXPECT_EQ(notifications.place(), std::nullopt);
}

TEST_F(DBusNotificationsTest, ClosesWhatItPosted) {
    NotificationServerProcess server(bus.environment());
    ASSERT_TRUE(server.ready());
    DBusNotifications notifications(address());
    auto id = post(notifications, permission());
    ASSERT_TRUE(id);
    notifications.close(*id);
    auto closing = server.next("close");
    ASSERT_TRUE(closing);
    EXPECT_EQ(*closing->get("id")->int64Value(), *id);
}

TEST_F(DBusNotificationsTest, WithoutAServerNothingIsPosted) {
    DBusNotifications notifications(address());
    std::optional<std::optional<QStringList>> capabilities;
    notifications.capabilities([&](std::optional<QStringList> list) { capabilities = list; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return capabilities.has_value(); }, 15000));
    EXPECT_EQ(*capabilities, std::nullopt);
    EXPECT_EQ(post(notifications, permission()), std::nullopt);
}

// No session bus at all (none in the environment, or gone): the answer
// comes at once, never after a wait on a connection that is not there.
TEST_F(DBusNotificationsTest, WithoutABusTheAnswerComesAtOnce) {
    DBusNotifications notifications(QStringLiteral("unix:path=/nonexistent/quillaro-bus"));
    std::optional<std::optional<QStringList>> capabilities;
    notifications.capabilities([&](std::optional<QStringList> list) { capabilities = list; });
    ASSERT_TRUE(capabilities.has_value());
    EXPECT_EQ(*capabilities, std::nullopt);
    std::optional<std::optional<uint32_t>> posted;
    notifications.notify(permission(), [&](std::optional<uint32_t> id) { posted = id; });
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(*posted, std::nullopt);
}

}  // namespace
}  // namespace quillaro::testing
