// The popup's bar on a real X server, pressed and dragged with xdotool: a
// click anywhere on it that is no control leaves the popup as it was, and a
// drag from there moves the window and pins the popup, whatever the bar
// shows: the field row with the ring closed or turned to a waiting chat, the
// permission row, or a hand-off's status. Every point of the bar is pressed,
// those beside a control's shape in its rectangle (the hub's shadow) too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPainterPath>
#include <QWindow>

#include <optional>
#include <string>
#include <vector>

#include "app/popup/input_row.h"
#include "app/popup/popup_layer_rules.h"
#include "app/popup/x11/popup_on_x11.h"

namespace quillaro::testing {
namespace {

class PopupBar : public PopupOnX11 {
protected:
    PopupBar() {
        fakes.defaults->setBool("hint.bar", true);  // no first-opening notice over the bar
        model->store().setDemoMode(true);
        model->store().refresh();
    }

    // Opens the popup with the shortcut and types `keys` into it; its view
    // once it has settled with the keyboard and shows the permission row or not.
    app::PopupSpotlight* open(const std::vector<std::string>& keys, bool permission) {
        auto* spotlight = openSpotlight();
        for (const std::string& key : keys)
            if (!spotlight || !xdotool({"key", key})) return nullptr;
        if (!spotlight || !eventually([&] { return spotlight->model().permission().has_value() == permission; }))
            return nullptr;
        QCoreApplication::processEvents();
        return spotlight;
    }

    void close() {
        windows->dismissPopup(false);
        ASSERT_TRUE(eventually([&] { return !windows->popupVisible(); }));
    }
};

// The field row's hint for the hand-off, while it shows.
std::optional<QPointF> handoffHint(app::PopupSpotlight& spotlight) {
    for (auto* hint : spotlight.canvas().findChildren<app::PopupButton*>())
        if (hint->isVisible() && hint->text().contains(QStringLiteral("handoff")))
            return QRectF(hint->mapTo(&spotlight.canvas(), QPoint()), hint->size()).center();
    return std::nullopt;
}

// The bar's end at mid-height, beside the hub: inside the hub's rectangle
// (its shadow's margin), outside its disc, within the bar's edge.
constexpr QPointF kBarEnd(501, 144);

TEST_F(PopupBar, AClickOnTheBarLeavesThePopupOpenAndADragMovesAndPinsItInEveryRow) {
    struct Row {
        const char* name;
        std::vector<std::string> keys;
        bool permission;  // the permission row shows, else the field row or the hand-off's
    } rows[] = {
        {"the permission row", {}, true},
        {"the field row, the ring closed", {"Left"}, false},
        {"the field row on a waiting chat", {"Down"}, false},
        {"a hand-off's status", {"Down", "ctrl+h"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The bar's places that are no control, in the canvas: the grip, the
        // drag handle under the mascot, the bar's far end and the key hint.
        struct Spot {
            const char* name;
            QPointF at;
        };
        std::vector<Spot> spots{{"the grip", {45.9, 144}}, {"the handle", {64.8, 144}}};
        {
            auto* spotlight = open(row.keys, row.permission);
            ASSERT_TRUE(spotlight);
            spots.push_back({"the bar's far end", kBarEnd});
            if (auto hint = handoffHint(*spotlight)) spots.push_back({"the Ctrl+H hint", *hint});
            close();
        }
        for (const Spot& spot : spots) {
            SCOPED_TRACE(spot.name);
            auto* spotlight = open(row.keys, row.permission);
            ASSERT_TRUE(spotlight);
            QWidget* popup = windows->popup();
            const QPoint at = spotlight->canvas().mapToGlobal(spot.at.toPoint());

            Presses presses(popup);
            ASSERT_TRUE(xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}));
            ASSERT_TRUE(eventually([&] { return presses.count > 0; }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(windows->popupVisible() && !windows->closing()) << "a click closed it";
            EXPECT_FALSE(windows->pinned());

            const QPoint before = popup->pos();
            ASSERT_TRUE(dragWithMouse(at, at + QPoint(64, 40)));
            // It follows from the press on: the point pressed stays under the pointer.
            EXPECT_TRUE(eventually([&] { return popup->pos() == before + QPoint(64, 40); }))
                << "moved by " << (popup->pos() - before).x() << "," << (popup->pos() - before).y();
            EXPECT_TRUE(windows->pinned());
            EXPECT_TRUE(windows->popupVisible() && !windows->closing());
            close();
        }
    }
}

// Presses every point of the bar through the window, as the X server hands
// a press to it: a control there takes it (and is let go before the release,
// so it runs nothing); anywhere else the popup stays as it was.
TEST_F(PopupBar, APressOnAnyPointOfTheBarLeavesThePopupOpen) {
    struct Row {
        const char* name;
        std::vector<std::string> keys;
        bool permission;
    } rows[] = {
        {"the permission row", {}, true},
        {"the field row, the ring closed", {"Left"}, false},
        {"the field row on a waiting chat", {"Down"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* spotlight = open(row.keys, row.permission);
        ASSERT_TRUE(spotlight);
        QWindow* window = windows->popup()->windowHandle();
        // The bar's capsule, its outline's pixel left aside.
        const QRectF barRect = app::PopupLayerRules::barRect(spotlight->model()).adjusted(1, 1, -1, -1);
        QPainterPath capsule;
        capsule.addRoundedRect(barRect, barRect.height() / 2, barRect.height() / 2);
        const QRect bar = barRect.toAlignedRect();
        const auto buttons = spotlight->canvas().findChildren<QAbstractButton*>();
        int controls = 0;
        std::optional<QPoint> closedAt;
        for (int y = bar.top(); y <= bar.bottom() && !closedAt; ++y)
            for (int x = bar.left(); x <= bar.right() && !closedAt; ++x) {
                if (!capsule.contains(QPointF(x + 0.5, y + 0.5))) continue;
                const QPoint at = spotlight->canvas().mapTo(windows->popup(), QPoint(x, y));
                QTest::mousePress(window, Qt::LeftButton, {}, at);
                for (auto* button : buttons)
                    if (button->isDown()) {
                        button->setDown(false);
                        ++controls;
                    }
                QTest::mouseRelease(window, Qt::LeftButton, {}, at);
                if (!windows->popupVisible() || windows->closing()) closedAt = QPoint(x, y);
            }
        EXPECT_FALSE(closedAt) << "a press at " << closedAt->x() << "," << closedAt->y() << " closed it";
        EXPECT_GT(controls, 0) << "no control took a press";
        if (windows->popupVisible() && !windows->closing()) close();
        else ASSERT_TRUE(eventually([&] { return !windows->popupVisible(); }));
    }
}

}  // namespace
}  // namespace quillaro::testing
