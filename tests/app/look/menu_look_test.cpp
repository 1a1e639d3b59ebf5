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

}  // namespace

}  // namespace quillaro::app
