// The tray item in a real tray: trayer, an XEmbed tray host, on the private
// desktop. A right click opens the menu the first time, and once: Qt opens it
// for an XEmbed tray, so the tray's own opening for hosts that ask (a
// StatusNotifierItem's ContextMenu) must not open it again; a plain click is
// the item's own action.
#include <gtest/gtest.h>

#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest/QTest>

#include "app/platform/linux/qt_tray.h"
#include "app_support/tray_bar.h"
#include "app_support/x11_desktop.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

TEST(QtTray, InATrayTheMenuOpensOnTheFirstRightClick) {
    QtTray tray;
    int clicks = 0;
    tray.onActivated = [&] { ++clicks; };
    QMenu menu;
    menu.addAction(QStringLiteral("Open panel…"));
    menu.addAction(QStringLiteral("Quit Quillaro"));
    int openings = 0;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] { ++openings; });
    QPixmap picture(22, 22);
    picture.fill(Qt::darkGray);
    tray.show(QIcon(picture), QStringLiteral("Quillaro"), &menu);

    // The icon docks once the host is up, as on a desktop whose panel starts late.
    TrayBar host;
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.isAvailable(); }, 20000));
    QRect icon;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Docked in the panel at the screen's top right (before that, in trayer's own window).
            icon = tray.geometry().value_or(QRectF()).toRect();
            return icon.isValid() && icon.left() >= 1440 - TrayBar::kWidth && icon.top() < TrayBar::kHeight;
        },
        20000));
    const QPoint centre = icon.center();
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(centre.x()), std::to_string(centre.y())}));
    ASSERT_TRUE(xdotool({"click", "3"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 10000))
        << "after one right click at " << centre.x() << "," << centre.y();
    EXPECT_EQ(clicks, 0);
    // Opened twice, the menu would also take the second click's place (and position).
    EXPECT_EQ(openings, 1);
    menu.hide();

    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 10000));
    EXPECT_FALSE(menu.isVisible());
}

}  // namespace
}  // namespace quillaro::testing
