#include "app/look/menu_look.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QToolTip>

#include "app/look/palette.h"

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

}  // namespace

}  // namespace quillaro::app
