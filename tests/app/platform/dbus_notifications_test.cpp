#include "app/platform/linux/dbus_notifications.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"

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

    PrivateBus bus;
};

TEST_F(DBusNotificationsTest, PostsTransientNotificationsShapedByTheServersCapabilities) {
    NotificationServerProcess plainServer(bus.environment(), "body");
    ASSERT_TRUE(plainServer.ready());
    DBusNotifications notifications(bus.connection());
    auto id = post(notifications, permission());
    ASSERT_TRUE(id);
    auto sent = plainServer.next("notify");
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent->get("id")->int64Value(), *id);
    EXPECT_EQ(*sent->get("app")->stringValue(), "Quillaro");
    EXPECT_EQ(*sent->get("summary")->stringValue(), "Claude Code · shop");
    EXPECT_EQ(*sent->get("body")->stringValue(), kPlain);  // no markup: sent as it is
    EXPECT_TRUE(sent->get("actions")->arrayValue()->empty());  // the server offers no actions
    EXPECT_EQ(sent->get("hints")->get("transient")->boolValue(), true);
    EXPECT_EQ(*sent->get("hints")->get("desktop-entry")->stringValue(), "quillaro");
    EXPECT_EQ(sent->get("hints")->get("suppress-sound")->boolValue(), true);
}

TEST_F(DBusNotificationsTest, EscapesTheBodyForAServerThatReadsMarkup) {
    NotificationServerProcess server(bus.environment(), "actions,body,body-markup");
    ASSERT_TRUE(server.ready());
    DBusNotifications notifications(bus.connection());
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
    DBusNotifications notifications(bus.connection());
    std::vector<std::pair<uint32_t, QString>> actions;
    std::vector<uint32_t> closed;
    notifications.onAction = [&](uint32_t id, const QString& action) { actions.push_back({id, action}); };
    notifications.onClosed = [&](uint32_t id) { closed.push_back(id); };
    auto id = post(notifications, permission());
    ASSERT_TRUE(id);

    // Another program on the bus sends the server's signal; then the server
    // itself answers for an id it never gave us, then for ours.
    ASSERT_TRUE(server.command("forge " + std::to_string(*id) + " allow"));
    ASSERT_TRUE(server.command("action " + std::to_string(*id + 100) + " allow"));
    ASSERT_TRUE(server.command("action " + std::to_string(*id) + " deny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !actions.empty(); }, 15000));
    EXPECT_EQ(actions, (std::vector<std::pair<uint32_t, QString>>{{*id, "deny"}}));

    ASSERT_TRUE(server.command("expire " + std::to_string(*id)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.empty(); }, 15000));
    EXPECT_EQ(closed, std::vector<uint32_t>{*id});
}

TEST_F(DBusNotificationsTest, ClosesWhatItPosted) {
    NotificationServerProcess server(bus.environment());
    ASSERT_TRUE(server.ready());
    DBusNotifications notifications(bus.connection());
    auto id = post(notifications, permission());
    ASSERT_TRUE(id);
    notifications.close(*id);
    auto closing = server.next("close");
    ASSERT_TRUE(closing);
    EXPECT_EQ(*closing->get("id")->int64Value(), *id);
}

TEST_F(DBusNotificationsTest, WithoutAServerNothingIsPosted) {
    DBusNotifications notifications(bus.connection());
    std::optional<std::optional<QStringList>> capabilities;
    notifications.capabilities([&](std::optional<QStringList> list) { capabilities = list; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return capabilities.has_value(); }, 15000));
    EXPECT_EQ(*capabilities, std::nullopt);
    EXPECT_EQ(post(notifications, permission()), std::nullopt);
}

}  // namespace
}  // namespace quillaro::testing
