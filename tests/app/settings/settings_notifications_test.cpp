#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/delivery/alert_notifier.h"
#include "app/kit/qv_switch.h"
#include "app/platform/linux/dbus_notifications.h"
#include "app/settings/settings_page.h"
#include "app/store/store_fixture.h"
#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"

namespace quillaro::app {
namespace {

// The "System notification" switch over the real D-Bus notifications, on a
// private session bus with (or without) the fake notification server.
class SettingsNotificationsTest : public StoreTest {
protected:
    void SetUp() override { ASSERT_TRUE(bus.running()); }
    ~SettingsNotificationsTest() override {
        page.reset();
        store.reset();
    }
    // The page over `alerts`, the private bus's unless given.
    SettingsPage& openPage(AlertNotifier* alerts = nullptr) {
        AppStoreOptions options;
        options.clock = &clock;
        options.scheduler = &scheduler;
        options.drafts = &drafts;
        options.defaults = &defaults;
        options.demoAllowed = false;
        options.processes = &processes;
        options.paths = paths;
        store = std::make_unique<AppStore>(StoreBackend{*service, connections, usage},
                                           StoreServices{alerts ? alerts : &notifier, &loginItem, &sound, &updates}, options);
        SettingsPageLinks links;
        links.scheduler = &scheduler;
        page = std::make_unique<SettingsPage>(*store, links);
        page->show();
        return *page;
    }

    testing::PrivateBus bus;
    DBusNotifications dbus{QString::fromStdString(bus.address())};
    AlertNotifier notifier{dbus};
    DBusNotifications noBus{QStringLiteral("unix:path=/nonexistent/quillaro-bus")};
    AlertNotifier notifierWithoutBus{noBus};
    std::unique_ptr<SettingsPage> page;
};

TEST_F(SettingsNotificationsTest, SwitchingOnPostsTheTestNotification) {
    testing::NotificationServerProcess server(bus.environment());
    ASSERT_TRUE(server.ready());
    openPage();
    page->notificationsSwitch()->click();
    // The post is asynchronous: the event loop runs between short reads of the server.
    std::optional<JSONValue> sent;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sent = server.next("notify", 0.02)).has_value(); }, 20000));
    EXPECT_EQ(*sent->get("summary")->stringValue(), "Quillaro");
    EXPECT_TRUE(store->settings().notificationsEnabled());
    EXPECT_FALSE(page->blockedNotice()->isVisible());
}

// Nothing turned notifications off: no server runs, and the notice says so.
TEST_F(SettingsNotificationsTest, WithoutANotificationServerTheNoticeSaysNoneRuns) {
    openPage();
    QTest::mouseClick(page->notificationsSwitch(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->blockedNotice()->isVisible(); }, 20000));
    EXPECT_TRUE(page->notificationsSwitch()->isChecked());
    EXPECT_EQ(page->blockedNotice()->findChild<QLabel*>("text")->text(),
              "No notification server is running on this computer.");
}

// With no session bus the page knows at once that nothing can be shown.
TEST_F(SettingsNotificationsTest, WithoutASessionBusTheNoticeShowsAtOnce) {
    service->settings().update([](QuillaroSettings& s) { s.systemNotificationsEnabled = true; });
    openPage(&notifierWithoutBus);
    EXPECT_TRUE(page->blockedNotice()->isVisible());
}

}  // namespace
}  // namespace quillaro::app
