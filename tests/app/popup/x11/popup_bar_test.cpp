// The popup's bar on a real X server, pressed and dragged with xdotool: a
// click anywhere on it that is no control leaves the popup as it was, and a
// drag from there moves the window and pins the popup, whatever the bar
// shows: the field row with the ring closed or turned to a waiting chat, the
// permission row, or a hand-off's status.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <optional>
#include <string>
#include <vector>

#include "app/popup/input_row.h"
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

// The bar's far end: its last place at mid-height that no control covers.
QPointF barEnd(app::PopupSpotlight& spotlight) {
    QPointF end(502, 144);
    while (end.x() > 300 &&
           qobject_cast<QAbstractButton*>(QApplication::widgetAt(spotlight.canvas().mapToGlobal(end.toPoint()))))
        end.rx() -= 2;
    return end;
}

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
            spots.push_back({"the bar's far end", barEnd(*spotlight)});
            if (auto hint = handoffHint(*spotlight)) spots.push_back({"the Ctrl+H hint", *hint});
            close();
        }
        for (const Spot& spot : spots) {
            SCOPED_TRACE(spot.name);
            auto* spotlight = open(row.keys, row.permission);
            ASSERT_TRUE(spotlight);
            QWidget* popup = windows->popup();
            const QPoint at = spotlight->canvas().mapToGlobal(spot.at.toPoint());
            ASSERT_FALSE(qobject_cast<QAbstractButton*>(QApplication::widgetAt(at))) << "a control is there";

            Presses presses(popup);
            ASSERT_TRUE(xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}));
            ASSERT_TRUE(eventually([&] { return presses.count > 0; }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(windows->popupVisible() && !windows->closing()) << "a click closed it";
            EXPECT_FALSE(windows->pinned());

            const QPoint before = popup->pos();
            ASSERT_TRUE(dragWithMouse(at, at + QPoint(64, 40)));
            // It follows from where the drag began, 4 px on.
            EXPECT_TRUE(eventually([&] { return popup->pos() == before + QPoint(60, 40); }))
                << "moved by " << (popup->pos() - before).x() << "," << (popup->pos() - before).y();
            EXPECT_TRUE(windows->pinned());
            EXPECT_TRUE(windows->popupVisible() && !windows->closing());
            close();
        }
    }
}

}  // namespace
}  // namespace quillaro::testing
