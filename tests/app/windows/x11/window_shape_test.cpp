// A cut window on the private X desktop, no compositor: each frame repaints
// only what changed, and the cut and the colours must still be those of the
// whole window — a part that appears where the window was clear, one that
// goes, a translucent one shown at full strength however often it is
// repainted, and a child added above everything once the window showed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include "app/platform/fake/fake_window_system.h"
#include "app/windows/window_shape.h"
#include "app_support/window_looks.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

const QColor kBase(40, 120, 200), kSpot(200, 60, 40), kLate(30, 160, 90);

// A child that paints a disc of its colour at a strength, or nothing.
class Disc : public QWidget {
public:
    Disc(QWidget* parent, QColor colour) : QWidget(parent), colour_(colour) {}
    double strength = 1;
    bool on = true;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!on) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor colour = colour_;
        colour.setAlphaF(float(strength));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor colour_;
};

class WindowShapeOnX11 : public ::testing::Test {
protected:
    WindowShapeOnX11() {
        windows.composited = false;
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.setGeometry(200, 200, 160, 100);
        base = new Disc(&window, kBase);
        base->setGeometry(8, 8, 64, 64);
        spot = new Disc(&window, kSpot);
        spot->setGeometry(100, 30, 40, 40);
        spot->on = false;
        WindowShape::follow(window, windows);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    // The X server's shape is what the whole window paints now, exactly.
    ::testing::AssertionResult cutAsPainted() {
        const QRegion painted = WindowShape::painted(window).region;
        const QRegion apart = boundingShape(window).xored(painted);
        if (apart.isEmpty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << apart.rectCount() << " rectangles apart around ("
                                             << apart.boundingRect().x() << ", " << apart.boundingRect().y() << ")";
    }
    // The screen shows `colour` at a point of the window. A part that grows
    // the cut shows once the window manager has cut its frame to match (the
    // X server then exposes it and the window puts its pixels there again).
    ::testing::AssertionResult shows(QPoint at, const QColor& colour) {
        const QPoint global = window.mapToGlobal(at);
        QColor seen;
        const bool shown = QTest::qWaitFor([&] {
            seen = QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
            return std::abs(seen.red() - colour.red()) <= 3 && std::abs(seen.green() - colour.green()) <= 3 &&
                   std::abs(seen.blue() - colour.blue()) <= 3;
        }, 5000);
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the screen shows " << seen.name().toStdString() << " for "
                                             << colour.name().toStdString();
    }

    Backdrop backdrop;
    FakeWindowSystem windows;
    QWidget window;
    Disc* base = nullptr;
    Disc* spot = nullptr;
    bool exposed = false;
};

TEST_F(WindowShapeOnX11, APartRepaintedAloneKeepsTheWholeWindowsCutAndColours) {
    ASSERT_TRUE(exposed);
    const QPoint spotCentre(120, 50);
    EXPECT_TRUE(cutAsPainted()) << "as shown";
    EXPECT_FALSE(boundingShape(window).contains(spotCentre));

    // Where the window was clear and cut away.
    spot->on = true;
    spot->repaint();
    EXPECT_TRUE(cutAsPainted()) << "the spot appeared";
    EXPECT_TRUE(shows(spotCentre, kSpot));

    // Translucent: inside the cut at full strength, not darkened, frame after frame.
    spot->strength = 0.6;
    for (int frame = 0; frame < 4; ++frame) {
        spot->repaint();
        EXPECT_TRUE(cutAsPainted()) << "translucent, frame " << frame;
        EXPECT_TRUE(shows(spotCentre, kSpot)) << "translucent, frame " << frame;
    }
    EXPECT_TRUE(shows(QPoint(40, 40), kBase)) << "the part not repainted";

    spot->on = false;
    spot->repaint();
    EXPECT_TRUE(cutAsPainted()) << "the spot went";
    EXPECT_FALSE(boundingShape(window).contains(spotCentre));
    EXPECT_TRUE(boundingShape(window).contains(QPoint(40, 40)));
}

TEST_F(WindowShapeOnX11, AChildAddedAboveEverythingOnceTheWindowShowedIsCutToo) {
    ASSERT_TRUE(exposed);
    auto* late = new Disc(&window, kLate);
    late->setGeometry(100, 60, 30, 30);
    late->show();
    late->repaint();
    EXPECT_TRUE(cutAsPainted());
    EXPECT_TRUE(boundingShape(window).contains(QPoint(115, 75)));
    EXPECT_TRUE(shows(QPoint(115, 75), kLate));
}

}  // namespace
}  // namespace quillaro::testing
