// The popup's ring on the private desktop, with the demo's chats, as a
// compositor shows it and as a window cut to what it paints shows it: a
// click in the ring's band (empty there, or in the gap beside the hub) is the
// popup's and keeps it open, as one left of the bar closes it, and the wheel
// there turns the ring; every entry the ring builds shows, those two steps
// away too; a bare title lies on a plate of one piece; the keyboard's ring
// goes round the hub's disc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtTest/QTest>

#include <cmath>
#include <string>

#include "app/look/palette.h"
#include "app/platform/fake/fake_desktop_preferences.h"
#include "app/popup/hub_button.h"
#include "app/popup/ring_layout.h"
#include "app/popup/x11/popup_on_x11.h"
#include "app_support/window_looks.h"

namespace quillaro::testing {
namespace {

using app::RingLayout::Item;

class RingLooks : public PopupOnX11 {
protected:
    RingLooks() {
        fakes.defaults->setBool("hint.bar", true);
        model->store().setDemoMode(true);
        model->store().refresh();
    }
    // Opens the popup with its ring shown and settled; its view.
    app::PopupSpotlight* openRing() {
        auto* spotlight = openSpotlight();
        if (!spotlight || !xdotool({"key", "Down"})) return nullptr;
        if (!eventually([&] { return spotlight->model().expanded() && atRest(*spotlight); })) return nullptr;
        return spotlight;
    }
    // Where a point of the canvas is on the screen, in the screen's pixels.
    QPoint onScreen(app::PopupSpotlight& spotlight, QPointF canvas) const {
        QWidget* popup = windows->popup();
        return (popup->pos() + spotlight.canvas().mapTo(popup, canvas.toPoint())) * popup->devicePixelRatioF();
    }
    // The screen over a rectangle of the canvas, one pixel for each of the screen's.
    QImage screenOver(app::PopupSpotlight& spotlight, const QRectF& canvas) const {
        QWidget* popup = windows->popup();
        return screenPicture(QRect(popup->pos() + spotlight.canvas().mapTo(popup, canvas.topLeft().toPoint()),
                                   canvas.size().toSize()));
    }
    // The ring's entry `index` as it stands now.
    static Item entry(app::PopupSpotlight& spotlight, int index) {
        const app::PopupModel& popup = spotlight.model();
        return *app::RingLayout::item(index, int(popup.entries().size()), popup.pos(), 1);
    }
    // Whether the screen shows the backdrop itself there (a cut window shows it outside its cut).
    bool backdropAt(const QImage& shot, int x, int y) const { return shot.pixel(x, y) == backdrop.colour.rgb(); }

    Backdrop backdrop;
};

TEST_F(RingLooks, AClickInTheRingsBandIsThePopupsAndOneLeftOfTheBarClosesIt) {
    // A click beside the popup lands on the desktop, not on a window of this program.
    backdrop.hide();
    const struct {
        const char* where;
        QPointF at;  // on the canvas
        bool keepsOpen;
    } clicks[] = {{"the empty band above the ring", {850, 40}, true},
                  {"the gap between the bar and the hub", {510, 144}, true},
                  {"left of the bar", {15, 144}, false}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.where);
        auto* spotlight = openRing();
        ASSERT_TRUE(spotlight);
        ASSERT_EQ(app::RingLayout::inBand(click.at), click.keepsOpen);
        Presses presses(windows->popup());
        const QPoint at = onScreen(*spotlight, click.at);
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}));
        if (click.keepsOpen) {
            EXPECT_TRUE(eventually([&] { return presses.count >= 1; })) << "the press did not reach the popup";
            QTest::qWait(300);
            EXPECT_TRUE(windows->popupVisible());
        } else {
            EXPECT_TRUE(eventually([&] { return !windows->popupVisible(); }));
        }
        windows->dismissPopup(false);
        ASSERT_TRUE(eventually([&] { return !windows->popupVisible(); }));
    }
}

// The wheel turns the ring wherever the pointer is in its band, empty there or not.
TEST_F(RingLooks, AWheelInTheRingsBandTurnsTheRing) {
    auto* spotlight = openRing();
    ASSERT_TRUE(spotlight);
    const double before = spotlight->model().pos();
    const QPoint at = onScreen(*spotlight, QPointF(850, 40));
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "5"}));
    EXPECT_TRUE(eventually([&] { return spotlight->model().pos() == before + 1; }));
    EXPECT_TRUE(windows->popupVisible());
}

TEST_F(RingLooks, EveryEntryShowsItsBareTitlesLieOnOnePieceAndTheHubsRingGoesRoundItsDisc) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        fakes.preferences->set(false, dark);
        auto* spotlight = openRing();
        ASSERT_TRUE(spotlight);
        // What is read off the screen is the ring at rest, once the screen shows it.
        ASSERT_TRUE(showsAsPainted(windows->popup(), backdrop.colour));
        const app::PopupModel& popup = spotlight->model();
        ASSERT_GE(popup.entries().size(), 4u);
        // The entries two steps from the selection, faint but there: the
        // pixels round the middle of each face are not the backdrop's.
        int twoStepsAway = 0;
        for (int i = 0; i < int(popup.entries().size()); ++i) {
            if (std::abs(i - popup.pos()) != 2) continue;
            ++twoStepsAway;
            const QPointF centre = entry(*spotlight, i).centre;
            const QImage face = screenOver(*spotlight, QRectF(centre - QPointF(8, 8), QSizeF(16, 16)));
            int shown = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x) shown += !backdropAt(face, x, y);
            EXPECT_GT(shown, face.width() * face.height() / 4) << "entry " << i << " two steps away";
        }
        EXPECT_GE(twoStepsAway, 1);

        // A title away from the selection: on each row across it what shows
        // is one piece (its plate with the letters on it), not a fringe
        // following each letter with the backdrop between.
        const int bare = popup.selectedIndex() + 1;
        const Item title = entry(*spotlight, bare);
        const QRectF line(title.cardCentre.x() - app::RingLayout::cardWidth / 2, title.cardCentre.y() - 14, 150, 28);
        const QImage shot = screenOver(*spotlight, line);
        int ragged = 0;
        for (int y = 0; y < shot.height(); ++y) {
            int pieces = 0;
            for (int x = 0; x < shot.width(); ++x)
                if (!backdropAt(shot, x, y) && (x == 0 || backdropAt(shot, x - 1, y))) ++pieces;
            ragged += pieces > 1;
        }
        // (A compositor shows the plate soft, following the letters.)
        if (!withCompositor()) {
            EXPECT_LE(ragged, 1) << "rows in more than one piece";
        }

        // Ctrl+Tab to the hub: its ring, in the keyboard's blue, lies round
        // the disc and no further (looked at on the ring's side, away from
        // the bar, whose outline may be blue too).
        auto* hub = spotlight->findChild<app::HubButton*>();
        ASSERT_TRUE(hub);
        for (int i = 0; i < 20 && QApplication::focusWidget() != hub; ++i) {
            QWidget* before = QApplication::focusWidget();
            ASSERT_TRUE(xdotool({"key", "ctrl+Tab"}));
            ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() != before; }));
        }
        ASSERT_EQ(QApplication::focusWidget(), hub);
        QTest::qWait(100);
        const QRectF around(hub->mapTo(&spotlight->canvas(), QPoint()), QSizeF(hub->size()));
        const QImage ring = screenOver(*spotlight, around.adjusted(-10, -10, 10, 10));
        const QPointF middle(ring.width() / 2.0, ring.height() / 2.0);
        const double reach = app::Hub::size / 2 + 6;
        int inside = 0, outside = 0;
        for (int y = 0; y < ring.height(); ++y)
            for (int x = ring.width() / 2; x < ring.width(); ++x) {
                if (standsApart(ring.pixel(x, y), app::Palette::blue().rgb())) continue;
                if (std::hypot(x + 0.5 - middle.x(), y + 0.5 - middle.y()) <= reach) ++inside;
                else ++outside;
            }
        EXPECT_GT(inside, 50) << "no ring round the disc";
        EXPECT_EQ(outside, 0) << "the ring reaches past the disc";
        windows->dismissPopup(false);
        ASSERT_TRUE(eventually([&] { return !windows->popupVisible(); }));
    }
}

}  // namespace
}  // namespace quillaro::testing
