#include "app/platform/linux/portal_desktop_preferences.h"

#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QtTest/QTest>

#include "app_support/private_bus.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A settings portal on its own connection to the private bus: Read answers
// what the test set for the key, and the test sends SettingChanged itself.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-portal"))) {
        EXPECT_TRUE(bus_.registerVirtualObject(kPath, this));
        EXPECT_TRUE(bus_.registerService(kService));
    }
    ~FakePortal() override { QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal")); }

    // Values as Read gives them: wrapped in one variant more than it says.
    std::map<QString, QVariant> values;

    void change(const QString& group, const QString& key, const QVariant& value) {
        bus_.send(QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"))
                  << group << key << QVariant::fromValue(QDBusVariant(value)));
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto arguments = message.arguments();
        if (message.member() != QStringLiteral("Read") || arguments.size() != 2) return false;
        auto value = values.find(arguments[1].toString());
        connection.send(value == values.end()
                            ? message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), "none")
                            : message.createReply(QVariant::fromValue(QDBusVariant(
                                  QVariant::fromValue(QDBusVariant(value->second))))));
        return true;
    }

private:
    QDBusConnection bus_;
};

// The portal's values are followed as they change; a value of another type
// than its setting's (a string, a signed number) or wrapped deeper than the
// portal wraps it changes nothing.
TEST(PortalDesktopPreferences, FollowsThePortalAndIgnoresValuesOfAnotherType) {
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    const QString address = QString::fromStdString(bus.address());
    FakePortal portal(address);
    portal.values[QStringLiteral("enable-animations")] = false;
    portal.values[QStringLiteral("color-scheme")] = 1u;
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    const QString interface = QStringLiteral("org.gnome.desktop.interface");

    PortalDesktopPreferences preferences(QDBusConnection::connectToBus(address, QStringLiteral("preferences")));
    int changes = 0;
    preferences.onChanged = [&] { ++changes; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 15000));
    EXPECT_TRUE(preferences.reduceMotion());
    EXPECT_TRUE(preferences.darkMode());

    // Each wrong one is followed by a right one, which is seen only after it.
    struct Change {
        QString group, key;
        QVariant wrong, right;
        bool reduceMotion, darkMode;  // after the right one
    };
    const Change changesSent[] = {
        {appearance, QStringLiteral("color-scheme"), QStringLiteral("2"), 2u, true, false},
        {appearance, QStringLiteral("color-scheme"), 1, 1u, true, true},
        {interface, QStringLiteral("enable-animations"), QStringLiteral("true"), true, false, true},
        {interface, QStringLiteral("enable-animations"),
         QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(false)))), false, true, true},
    };
    for (const Change& change : changesSent) {
        SCOPED_TRACE(change.key.toStdString() + " " + change.right.toString().toStdString());
        const int before = changes;
        portal.change(change.group, change.key, change.wrong);
        portal.change(change.group, change.key, change.right);
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes > before; }, 15000));
        EXPECT_EQ(changes, before + 1);
        EXPECT_EQ(preferences.reduceMotion(), change.reduceMotion);
        EXPECT_EQ(preferences.darkMode(), change.darkMode);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("preferences"));
}

}  // namespace
}  // namespace quillaro::testing
