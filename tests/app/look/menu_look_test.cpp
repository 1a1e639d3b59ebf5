#include "app/look/menu_look.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QToolTip>

#include <cstdlib>

#include "app/look/palette.h"
#include "app/windows/tray_menu.h"
#include "app_support/golden.h"

namespace quillaro::app {

namespace {

// The app's menus (the tray's among them) and tooltips are dark on the dark
// interface, with its text colour, not the style's light defaults.
TEST(MenuLook, MenusAndTooltipsAreDarkWithTheInterfaceText) {
    QMenu menu;
    menu.addAction(QStringLiteral("Open panel…"));
    menu.addAction(QStringLiteral("Quit Quillaro"));
    menu.adjustSize();
    const QImage drawn = menu.grab().toImage();
    const QColor middle = drawn.pixelColor(drawn.width() - 6, drawn.height() / 2);
    EXPECT_LT(middle.lightness(), 60) << middle.name().toStdString();
    EXPECT_EQ(menu.palette().color(QPalette::WindowText), Palette::text());
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), Palette::surface());
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), Palette::text());
}

// The ink of a menu's first row: the box of its pixels apart from the menu's surface.
QRect firstRowInk(QMenu& menu, qreal ratio) {
    menu.adjustSize();
    QImage drawn(menu.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    menu.render(&drawn);
    const QRect row = menu.actionGeometry(menu.actions().front());
    const QColor surface = Palette::surface();
    QRect ink;
    for (int y = int(row.top() * ratio); y < int((row.bottom() + 1) * ratio); ++y)
        for (int x = int(row.left() * ratio); x < int((row.right() + 1) * ratio); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (std::abs(pixel.red() - surface.red()) + std::abs(pixel.green() - surface.green()) > 16)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The tray menu's disabled title ("Quillaro 0.1.0") is its words once, dimmed:
// not etched, which on the dark menu draws them a second time a pixel off.
TEST(MenuLook, ADisabledItemIsDrawnOnceWhereTheSameItemEnabledIs) {
    for (const qreal ratio : {1.0, 2.0}) {
        QMenu disabled, enabled;
        disabled.addAction(QStringLiteral("Quillaro 0.1.0"))->setEnabled(false);
        enabled.addAction(QStringLiteral("Quillaro 0.1.0"));
        const QRect dim = firstRowInk(disabled, ratio), lit = firstRowInk(enabled, ratio);
        ASSERT_FALSE(lit.isEmpty());
        EXPECT_EQ(dim, lit) << "at ratio " << ratio;
    }
    const auto tray = TrayMenu::build(QStringLiteral("0.1.0"), false, false, {});
    tray->adjustSize();
    EXPECT_TRUE(matchesGoldens(*tray, "look", "tray_menu"));
}

// The tray's "Show demo sessions", unchecked and checked: its box is a ring
// lighter than the menu, never a black square, at each ratio.
TEST(MenuLook, TheTraysDemoBoxIsALightRingNotABlackSquare) {
    for (const bool checked : {false, true})
        for (const qreal ratio : {1.0, 2.0}) {
            const auto menu = TrayMenu::build(QStringLiteral("0.1.0"), true, checked, {});
            QAction* demo = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Show demo sessions")) demo = action;
            ASSERT_TRUE(demo);
            ASSERT_EQ(demo->isChecked(), checked);
            menu->adjustSize();
            QImage drawn(menu->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            drawn.setDevicePixelRatio(ratio);
            drawn.fill(Qt::transparent);
            menu->render(&drawn);
            if (const char* folder = std::getenv("QV_FRAMES_DIR"))
                drawn.save(QStringLiteral("%1/demo-box-%2-%3.png").arg(QString::fromLocal8Bit(folder)).arg(checked).arg(ratio));
            // The check column, before the words, inside the menu's frame.
            const QRect row = menu->actionGeometry(demo);
            const int surface = Palette::surface().lightness();
            int lighter = 0;
            QRect darker;
            for (int y = int(row.top() * ratio); y < int((row.bottom() + 1) * ratio); ++y)
                for (int x = int((row.left() + 2) * ratio); x < int((row.left() + 24) * ratio); ++x) {
                    const int lightness = drawn.pixelColor(x, y).lightness();
                    lighter += lightness >= surface + 30;
                    if (lightness < surface - 6) darker |= QRect(x, y, 1, 1);
                }
            EXPECT_GE(lighter, int(20 * ratio)) << checked << " at ratio " << ratio << ": the ring shows";
            EXPECT_TRUE(darker.isEmpty()) << checked << " at ratio " << ratio << ": black within " << darker.x() << ","
                                          << darker.y() << " " << darker.width() << "x" << darker.height() << " of "
                                          << row.x() << "," << row.y() << " " << row.width() << "x" << row.height();
        }
}

}  // namespace

}  // namespace quillaro::app
