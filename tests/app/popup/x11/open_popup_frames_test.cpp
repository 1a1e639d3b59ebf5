// The open popup on the private X desktop while its faces move, one held
// request shown: each frame paints again only what moves, yet frame by frame
// the screen shows what the whole window paints at that moment, and without
// a compositor the X server's shape is exactly the whole window's cut.
#include <gtest/gtest.h>

#include <QPainter>
#include <QtTest/QTest>

#include <algorithm>

#include "app/platform/fake/fake_window_system.h"
#include "app/popup/popup_canvas.h"
#include "app/popup/popup_fixture.h"
#include "app/popup/popup_layers.h"
#include "app_support/window_looks.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using testing::Backdrop;

class OpenPopupLooks : public PopupFixture {
protected:
    // The screen over the window against the whole window's picture now.
    ::testing::AssertionResult frameAsPainted(QWidget& window, const QColor& backdrop) {
        const QRect frame = window.geometry();
        QImage picture = testing::withCompositor() ? WindowShape::picture(window) : WindowShape::painted(window).shown;
        picture.setDevicePixelRatio(1);
        QImage expected(picture.size(), QImage::Format_RGB32);
        expected.fill(backdrop);
        QPainter(&expected).drawImage(QPoint(0, 0), picture);
        if (!testing::withCompositor()) {
            const QRegion apart = testing::boundingShape(window).xored(WindowShape::painted(window).region);
            if (!apart.isEmpty())
                return ::testing::AssertionFailure() << "the shape is not the window's cut: " << apart.rectCount()
                                                     << " rectangles apart around (" << apart.boundingRect().x()
                                                     << ", " << apart.boundingRect().y() << ")";
        }
        const QImage shot = testing::screenPicture(frame);
        if (shot.size() != expected.size())
            return ::testing::AssertionFailure() << "the screen's picture is " << shot.width() << "x" << shot.height();
        int apart = 0;
        QPoint first;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb got = shot.pixel(x, y), want = expected.pixel(x, y);
                const int worst = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                            std::abs(qBlue(got) - qBlue(want))});
                if (worst > 3 && apart++ == 0) first = {x, y};
            }
        if (apart == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << apart << " pixels differ from the whole window's picture, first at ("
                                             << first.x() << ", " << first.y() << ")";
    }
};

TEST_F(OpenPopupLooks, EachFrameOfMovingFacesShowsWhatTheWholeWindowPaints) {
    Backdrop backdrop;
    ASSERT_TRUE(backdrop.exposed);
    FakeWindowSystem windows;
    windows.composited = testing::withCompositor();
    PopupScene scene{model};
    scene.clock = &clock;
    scene.faces.clock = &clock;
    PopupCanvas canvas(std::move(scene));
    addPopupLayers(canvas);
    canvas.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    canvas.setAttribute(Qt::WA_TranslucentBackground);
    canvas.setAttribute(Qt::WA_ShowWithoutActivating);
    canvas.move(100, 150);
    WindowShape::follow(canvas, windows);
    open({permissionChat(Agent::claude, "npm test"), chat(Agent::codex, SessionStatus::working),
          chat(Agent::cursor, SessionStatus::idle, QStringLiteral("Tidy the release notes")),
          chat(Agent::claude, SessionStatus::finished, QStringLiteral("Fix the flaky upload test"))});
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    scheduler.advance(2);
    clock.advance(2);
    canvas.refresh();
    QTest::qWait(200);

    // A frame a beat after each move of the clock: the faces breathe and sway.
    for (int frame = 0; frame < 24; ++frame) {
        clock.advance(1.0 / 24);
        QTest::qWait(60);
        EXPECT_TRUE(frameAsPainted(canvas, backdrop.colour)) << "frame " << frame;
    }
}

}  // namespace
}  // namespace quillaro::app
