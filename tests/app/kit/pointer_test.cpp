#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/kit/hover_tracker.h"
#include "app/kit/mouse_events.h"
#include "app/kit/window_dragger.h"

namespace quillaro::app {

namespace {

// A window with a 100×60 view at (20, 20) holding a button at (10, 10).
struct PointerWindow {
    PointerWindow() : view(new QWidget(&window)), button(new QPushButton("Go", view)) {
        window.resize(200, 120);
        window.move(300, 200);
        view->setGeometry(20, 20, 100, 60);
        button->setGeometry(10, 10, 50, 24);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    QWidget* view;
    QPushButton* button;
};

TEST(HoverTracker, ReportsEveryMoveInsideAndOneLeave) {
    PointerWindow w;
    std::vector<bool> reports;
    onHoverAlways(w.view, [&](bool inside) { reports.push_back(inside); });
    std::vector<std::optional<QPointF>> points;
    new HoverTracker(w.view, [&](std::optional<QPointF> point) { points.push_back(point); });
    // (Positions under a real pointer are checked on the X server.)

    QTest::mouseMove(&w.window, {5, 5});
    EXPECT_TRUE(reports.empty());
    QTest::mouseMove(&w.window, {25, 70});     // enters the view
    QTest::mouseMove(&w.window, {90, 70});     // moves inside
    QTest::mouseMove(&w.window, {40, 40});     // over the button inside it
    QTest::mouseMove(&w.window, {150, 100});   // leaves
    EXPECT_EQ(reports, (std::vector<bool>{true, true, true, true, false}));
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0], QPointF(5, 50)) << "in the view's own coordinates";
    EXPECT_EQ(points[4], std::nullopt);
}

// A view destroyed under the pointer hears a last leave from QWidget's own
// destructor, when the view's members are gone: its hover look must not run.
TEST(HoverTracker, AViewDestroyedUnderThePointerHearsNothingOnceItsMembersAreGone) {
    struct Row : QWidget {
        Row(QWidget* parent, bool& gone, std::vector<bool>& heard) : QWidget(parent), gone_(gone) {
            onHoverAlways(this, [&gone, &heard](bool inside) {
                if (gone) heard.push_back(inside);
            });
        }
        ~Row() override { gone_ = true; }
        bool& gone_;
    };
    PointerWindow w;
    bool gone = false;
    std::vector<bool> heardOnceGone;
    auto* row = new Row(w.view, gone, heardOnceGone);
    row->setGeometry(0, 0, 100, 60);
    row->show();
    QTest::mouseMove(&w.window, {40, 40});
    ASSERT_TRUE(row->underMouse());
    delete row;
    EXPECT_TRUE(heardOnceGone.empty());
}

TEST(WindowDragger, MovesTheWindowOnceThePointerHasGoneTwoPixels) {
    PointerWindow w;
    int began = 0;
    QPoint windowWhenBegun;
    dragsWindow(w.view, true, [&] {
        ++began;
        windowWhenBegun = w.window.pos();
    });
    QSignalSpy clicked(w.button, &QPushButton::clicked);
    const QPoint origin = w.window.pos();
    const QPointF at = w.button->mapToGlobal(QPointF());

    // Less than 2 px: the click reaches the button; the window stays.
    sendMouse(w.button, QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton, at);
    sendMouse(w.button, QEvent::MouseMove, {21, 10}, Qt::LeftButton, at);
    sendMouse(w.button, QEvent::MouseButtonRelease, {21, 10}, Qt::NoButton, at);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(began, 0);
    EXPECT_EQ(w.window.pos(), origin);

    // A drag that starts on the button moves the window and clicks nothing.
    sendMouse(w.button, QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton, at);
    sendMouse(w.button, QEvent::MouseMove, {22, 10}, Qt::LeftButton, at);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(windowWhenBegun, origin);
    sendMouse(w.button, QEvent::MouseMove, {62, -20}, Qt::LeftButton, at);
    sendMouse(w.button, QEvent::MouseMove, {-400, -600}, Qt::LeftButton, at);  // far off any screen
    sendMouse(w.button, QEvent::MouseButtonRelease, {-400, -600}, Qt::NoButton, at);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(w.window.pos(), origin + QPoint(-420, -610)) << "follows the pointer from the press point";
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(w.button->isDown());
}

TEST(WindowDragger, DisabledLeavesTheViewAlone) {
    PointerWindow w;
    dragsWindow(w.view, false, [] {});
    EXPECT_TRUE(w.view->findChildren<WindowDragger*>().isEmpty());
    dragsWindow(w.view, true, [] {});
    EXPECT_EQ(w.view->findChildren<WindowDragger*>().size(), 1);
}

}  // namespace

}  // namespace quillaro::app
