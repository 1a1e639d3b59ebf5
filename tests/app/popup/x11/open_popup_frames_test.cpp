// The open popup on the private X desktop, one held request shown, while its
// faces move, while the user types and while its ring opens and turns: each
// frame paints again only what moves, yet frame by frame the screen shows
// what the whole window paints at that moment, and without a compositor the
// X server's shape is exactly the whole window's cut; at fractional ratios
// of device pixels too, where a window pixel's edge falls inside a device
// pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QtTest/QTest>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/kit/wrapping_field.h"
#include "app/platform/linux/x11_window_system.h"
#include "app/popup/input_row.h"
#include "app/popup/layer_presence.h"
#include "app/popup/popup_canvas.h"
#include "app/popup/popup_fixture.h"
#include "app/popup/popup_layer_rules.h"
#include "app/popup/popup_layers.h"
#include "app/popup/request_card.h"
#include "app/popup/ring_view.h"
#include "app_support/window_looks.h"
#include "e2e/child_process.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using testing::Backdrop;

// A plain colour over the whole of a widget, as a part of it that changes.
class Swatch : public QWidget {
public:
    explicit Swatch(QWidget* over) : QWidget(over) { setGeometry(over->rect()); }
    void setColour(QColor colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_ = Qt::red;
};

class OpenPopupLooks : public PopupFixture {
protected:
    // The popup's canvas in a window of its own, cut as the shell's windows
    // are without a compositor, open and settled on `chats`: by default a
    // held request and three other chats.
    std::unique_ptr<PopupCanvas> shownCanvas(std::vector<Session> chats = heldAndOthers()) {
        PopupScene scene{model};
        scene.clock = &clock;
        scene.faces.clock = &clock;
        auto canvas = std::make_unique<PopupCanvas>(std::move(scene));
        addPopupLayers(*canvas);
        canvas->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        canvas->setAttribute(Qt::WA_TranslucentBackground);
        canvas->setAttribute(Qt::WA_ShowWithoutActivating);
        canvas->move(40, 100);  // on the screen whole at 1.5 device pixels to a point too
        WindowShape::follow(*canvas, windows);
        open(std::move(chats));
        canvas->show();
        if (!QTest::qWaitForWindowExposed(canvas.get())) return nullptr;
        scheduler.advance(2);
        clock.advance(2);
        canvas->refresh();
        QTest::qWait(200);
        return canvas;
    }

    static std::vector<Session> heldAndOthers() {
        return {permissionChat(Agent::claude, "npm test"), chat(Agent::codex, SessionStatus::working),
                chat(Agent::cursor, SessionStatus::idle, QStringLiteral("Tidy the release notes")),
                chat(Agent::claude, SessionStatus::finished, QStringLiteral("Fix the flaky upload test"))};
    }

    // The canvas shown as above, its field holding the keyboard with a caret
    // that stays put; none without a field.
    std::unique_ptr<PopupCanvas> typingCanvas(std::vector<Session> chats = heldAndOthers()) {
        QApplication::setCursorFlashTime(0);
        auto canvas = shownCanvas(std::move(chats));
        auto* row = canvas ? canvas->findChild<InputRow*>() : nullptr;
        if (!row) return nullptr;
        row->field().setFocus();
        return canvas;
    }

    // The screen over the window, and its cut, as the frames painted only
    // where something moved left them, against what they are once the whole
    // window is painted again at that very moment. (A layer on its way in or
    // out is drawn through an effect, which a picture of the whole window
    // does not place as the screen does: the window itself paints it.)
    static ::testing::AssertionResult frameAsWhole(QWidget& window) {
        // What was asked to be painted again by then is painted first, as it would be a moment later.
        QCoreApplication::sendPostedEvents();
        const QRect frame = window.geometry();
        const QImage shown = shownOnScreen(frame);
        const QRegion cut = testing::serverShape(xcb_window_t(window.winId()));
        window.repaint();
        if (testing::serverShape(xcb_window_t(window.winId())) != cut)
            return ::testing::AssertionFailure() << "the cut changed when the whole window was painted again";
        return testing::samePixels(shown, shownOnScreen(frame), "the whole window painted again");
    }

    // `count` frames, each a beat of the clock after the last, each the whole window's.
    void framesAsWhole(QWidget& window, int count, const std::string& step) {
        for (int frame = 0; frame < count; ++frame) {
            clock.advance(1.0 / 30);
            QTest::qWait(50);
            EXPECT_TRUE(frameAsWhole(window)) << step << ", frame " << frame;
        }
    }

    // The screen over `frame` once it shows the frame last painted. A
    // compositor puts a frame on the screen a moment after it is painted, in
    // a process of its own: the screen is read until it stays as it is,
    // while this program paints nothing more.
    static QImage shownOnScreen(const QRect& frame) {
        if (!testing::withCompositor()) return testing::screenPicture(frame);
        xcb_connection_t* connection = testing::x11Connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // all sent, all done
        QImage shown = testing::screenPicture(frame);
        for (int still = 0, look = 0; still < 2 && look < 100; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QImage now = testing::screenPicture(frame);
            still = now == shown ? still + 1 : 0;
            shown = std::move(now);
        }
        return shown;
    }

    // The display's own, which cuts the window manager's frame with the window.
    X11WindowSystem windows;
};

TEST_F(OpenPopupLooks, EachFrameOfMovingFacesShowsWhatTheWholeWindowPaints) {
    Backdrop backdrop;
    ASSERT_TRUE(backdrop.exposed);
    auto canvas = shownCanvas();
    ASSERT_TRUE(canvas);

    // A frame a beat after each move of the clock: the faces breathe and sway.
    for (int frame = 0; frame < 24; ++frame) {
        clock.advance(1.0 / 24);
        QTest::qWait(60);
        EXPECT_TRUE(testing::showsWholePicture(*canvas, backdrop.colour)) << "frame " << frame;
    }
}

// Each key typed repaints the field's part of the bar and sets what follows
// it moving; Down opens the ring, which then turns: every frame that shows,
// frame by frame of the clock, is the whole window's.
TEST_F(OpenPopupLooks, EachFrameWhileTypingAndAsTheRingOpensAndTurnsShowsWhatTheWholeWindowPaints) {
    Backdrop backdrop;
    ASSERT_TRUE(backdrop.exposed);
    auto canvas = typingCanvas();
    ASSERT_TRUE(canvas);
    WrappingField& field = canvas->findChild<InputRow*>()->field();

    const auto frames = [&](int count, const std::string& step) { framesAsWhole(*canvas, count, step); };
    for (const QChar letter : QStringLiteral("npm run check")) {
        QTest::keyClick(&field, letter.toLatin1());
        frames(3, "after \"" + field.toPlainText().toStdString() + "\"");
    }
    frames(15, "the typing settles");
    EXPECT_TRUE(testing::showsWholePicture(*canvas, backdrop.colour)) << "typed and settled";
    QTest::keyClick(&field, Qt::Key_Down);
    frames(20, "the ring opens");
    QTest::keyClick(&field, Qt::Key_Down);
    frames(20, "the ring turns");
    EXPECT_TRUE(model.expanded());
    EXPECT_TRUE(testing::showsWholePicture(*canvas, backdrop.colour)) << "the ring settled";
}

// How often a view is painted, and how often at `spot`.
class PaintsAt : public QObject {
public:
    PaintsAt(QWidget& view, QPoint spot) : spot_(spot) { view.installEventFilter(this); }
    int paints = 0, atSpot = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        ++paints;
        if (static_cast<QPaintEvent*>(event)->region().contains(spot_)) ++atSpot;
        return false;
    }

private:
    QPoint spot_;
};

// The ring lies on a layer as large as the canvas. A search typed into the
// bar alone opens it, and turns it and closes it as the matches change: its
// frames paint again what it covers, not the canvas's far corner, where
// nothing moves meanwhile (a few of the layers' comings and goings may
// repaint the whole canvas).
TEST_F(OpenPopupLooks, TheRingOfASearchPaintsAgainOnlyWhatItCovers) {
    auto canvas = typingCanvas({chat(Agent::codex, SessionStatus::working, QStringLiteral("Fix the login page")),
                                chat(Agent::cursor, SessionStatus::idle, QStringLiteral("Tidy the release notes")),
                                chat(Agent::claude, SessionStatus::finished, QStringLiteral("Fix the flaky upload test"))});
    ASSERT_TRUE(canvas);
    WrappingField& field = canvas->findChild<InputRow*>()->field();
    auto* ring = canvas->findChild<RingView*>();
    ASSERT_TRUE(ring);

    PaintsAt painted(*ring, QPoint(4, 4));
    bool opened = false;
    for (const QChar letter : QStringLiteral("fix the flaky test")) {
        QTest::keyClick(&field, letter.toLatin1());
        for (int frame = 0; frame < 6; ++frame) {
            clock.advance(1.0 / 30);
            QTest::qWait(30);
        }
        opened |= PopupLayerRules::ringShown(model);
    }
    EXPECT_TRUE(opened) << "the search opened the ring";
    EXPECT_GT(painted.paints, 30) << "the ring's frames";
    EXPECT_LE(painted.atSpot, painted.paints / 10) << "of " << painted.paints << " frames, the canvas's far corner painted again";
}

// Each key typed into the bar alone repaints what it changes: the field's
// text, not the whole row round the field, whose start (the bar's handle)
// stays as it was once the first key has sent the row's buttons away.
TEST_F(OpenPopupLooks, AKeyTypedRepaintsTheFieldNotTheRowRoundIt) {
    auto canvas = typingCanvas({chat(Agent::codex, SessionStatus::working, QStringLiteral("Fix the login page")),
                                chat(Agent::cursor, SessionStatus::idle, QStringLiteral("Tidy the release notes"))});
    ASSERT_TRUE(canvas);
    auto* row = canvas->findChild<InputRow*>();
    WrappingField& field = row->field();
    framesAsWhole(*canvas, 3, "opened");

    PaintsAt painted(*row, QPoint(3, 3));
    const QString typed = QStringLiteral("zzz qqq zzz");
    for (const QChar letter : typed) {
        QTest::keyClick(&field, letter.toLatin1());
        for (int frame = 0; frame < 3; ++frame) {
            clock.advance(1.0 / 30);
            QTest::qWait(30);
        }
    }
    EXPECT_EQ(field.toPlainText(), typed);
    EXPECT_GT(painted.paints, 0) << "the row was painted";
    EXPECT_LT(painted.atSpot, typed.size() / 2) << "of " << typed.size() << " keys, the row's start painted again";
}

// A letter typed over the request brings its card under the bar, takes the
// permission row away and turns the bar's outline; Backspace takes it all
// back. Key after key, each frame of both ways is the whole window's.
TEST_F(OpenPopupLooks, EachFrameAsTypingBringsTheRequestsCardAndTakesItAwayShowsWhatTheWholeWindowPaints) {
    Backdrop backdrop;
    ASSERT_TRUE(backdrop.exposed);
    auto canvas = typingCanvas();
    ASSERT_TRUE(canvas);
    WrappingField& field = canvas->findChild<InputRow*>()->field();

    for (int round = 0; round < 3; ++round) {
        QTest::keyClick(&field, 'x');
        EXPECT_TRUE(model.typingOverRequest()) << "round " << round;
        framesAsWhole(*canvas, 4, "the card comes, round " + std::to_string(round));
        QTest::keyClick(&field, Qt::Key_Backspace);
        EXPECT_FALSE(model.typingOverRequest()) << "round " << round;
        framesAsWhole(*canvas, 4, "the card goes, round " + std::to_string(round));
    }
    framesAsWhole(*canvas, 15, "the cards settle");
    EXPECT_TRUE(testing::showsWholePicture(*canvas, backdrop.colour)) << "settled";
}

// A card on its way in is drawn from a picture of it kept from frame to
// frame; what changes inside it as it comes shows on the very next frame.
TEST_F(OpenPopupLooks, WhatChangesInsideACardAsItComesShowsOnTheNextFrame) {
    Backdrop backdrop;
    ASSERT_TRUE(backdrop.exposed);
    auto canvas = typingCanvas();
    ASSERT_TRUE(canvas);
    auto* card = canvas->findChild<RequestCard*>();
    ASSERT_TRUE(card);
    Swatch swatch(card);
    swatch.show();
    QTest::keyClick(&canvas->findChild<InputRow*>()->field(), 'x');
    ASSERT_TRUE(card->isVisible());
    const LayerPresence& presence = *card->findChild<LayerPresence*>(QString(), Qt::FindDirectChildrenOnly);

    // The card's middle on the screen, a beat of the clock on (a short one:
    // the card is still on its way after all of them).
    const auto middle = [&] {
        clock.advance(1.0 / 120);
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents();
        const QRect frame = canvas->geometry();
        const QImage shown = shownOnScreen(frame);
        const double ratio = double(shown.width()) / frame.width();
        const QPoint at = card->mapTo(canvas.get(), card->rect().center());
        return shown.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
    };
    // Far enough in to show (a window cut without a compositor shows what is at least half opaque).
    for (int frame = 0; frame < 60 && presence.look().opacity < 0.6; ++frame) clock.advance(1.0 / 120);
    const QColor before = middle();
    EXPECT_GT(before.red(), before.blue()) << "the card on its way in shows its swatch";
    for (const QColor now : {QColor(Qt::blue), QColor(Qt::red), QColor(Qt::blue)}) {
        swatch.setColour(now);
        const QColor seen = middle();
        EXPECT_TRUE(now == Qt::blue ? seen.blue() > seen.red() : seen.red() > seen.blue())
            << "the swatch turned " << now.name().toStdString() << ", the screen shows " << seen.name().toStdString();
    }
    EXPECT_FALSE(presence.look().atRest()) << "all of it while the card still comes";
}

// The same at 1.25 and 1.5 device pixels to a point, with and without a
// compositor, each on a desktop of its own.
TEST(OpenPopupAtFractionalRatios, EachFrameShowsWhatTheWholeWindowPaints) {
    if (qEnvironmentVariableIsSet("QV_FRACTIONAL_CHILD")) GTEST_SKIP() << "the child runs the tests above";
    const std::map<std::string, std::map<std::string, std::string>> desktops = {
        {"1.25 without a compositor", {{"QT_SCREEN_SCALE_FACTORS", "1.25"}, {"QV_COMPOSITOR", "0"}}},
        {"1.25 with a compositor", {{"QT_SCREEN_SCALE_FACTORS", "1.25"}, {"QV_COMPOSITOR", "1"}}},
        {"1.5 without a compositor", {{"QT_SCREEN_SCALE_FACTORS", "1.5"}, {"QV_COMPOSITOR", "0"}}},
    };
    for (const auto& [name, environment] : desktops) {
        auto childEnvironment = environment;
        childEnvironment["QV_FRACTIONAL_CHILD"] = "1";
        testing::ChildProcess child({QV_SOURCE_DIR "/scripts/desktop.sh",
                                     QCoreApplication::applicationFilePath().toStdString(),
                                     "--gtest_filter=OpenPopupLooks.*"},
                                    childEnvironment);
        const std::string said = child.readToEnd(300);
        EXPECT_EQ(child.exitCode(), 0) << name << ":\n" << said;
    }
}

}  // namespace
}  // namespace quillaro::app
