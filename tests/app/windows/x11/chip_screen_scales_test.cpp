// The alert chip on a desktop of two monitors that Qt scales each on its own
// (QT_SCREEN_SCALE_FACTORS): shown by the pointer on either one, with one
// alert and with two, again on the other after it was shown on one, and
// wider as one of its two alerts is answered, it stands on the pointer's
// monitor, its picture fills its window, and its headline, subline and key
// caps each show whole. Qt reads the factors once, as it starts: each pair
// runs in a child, this program itself on a desktop of its own.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest/QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/base/scheduler.h"
#include "app/windows/alert_chip_view.h"
#include "app/windows/alert_chip_window.h"
#include "app_support/drawn_texts.h"
#include "app_support/x11_desktop.h"
#include "core/model/uuid.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

// Two monitors of 1280 x 1024 pixels side by side, the left one the primary:
// at twice the pixels, 640 points wide, room for the chip right of the pointer.
const char kScreen[] = "2560x1024x24", kMonitors[] = "1280x1024+0+0 1280x1024+1280+0";
const QRect kMonitorPixels[] = {{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}};
const QStringList kKeycaps = {QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Space")};

ChipItem item(app::Agent agent, app::SessionStatus status, const char* title, int n, bool finished = false) {
    return {.sessionID = *UUID::parse("00000000-0000-4000-8000-00000000000" + std::to_string(n)),
            .agent = agent,
            .tint = agentTint(agent),
            .mood = MascotMood::permission,
            .status = status,
            .project = QStringLiteral("shop"),
            .note = std::nullopt,
            .finished = finished,
            .title = QString::fromUtf8(title)};
}

// Where the X server has the window, in its pixels.
QRect pixelsOf(QWidget& window) {
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto id = xcb_window_t(window.winId());
    auto* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry) return {};
    auto* at = xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0),
                                               nullptr);
    const QRect pixels = at ? QRect(at->dst_x, at->dst_y, geometry->width, geometry->height) : QRect();
    std::free(at);
    std::free(geometry);
    return pixels;
}

class ChipOnTwoScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QV_CHIP_SCALES_CHILD")) GTEST_SKIP() << "runs only as the child of ChipAtScreenScales";
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        useX11(fakes);
        chip = std::make_unique<AlertChipWindow>(AlertChipWindow::Services{
            .platform = fakes.platform,
            .scheduler = QtScheduler::shared(),
            .view =
                [this] {
                    auto* view = new AlertChipView();
                    view->setItems(chip->items());
                    view->setKeycaps(kKeycaps);
                    return view;
                },
            .keycaps = [] { return kKeycaps; },
            // As the app's own chip view does, it shows the entries left.
            .changed =
                [this] {
                    auto* view = chip->panel() ? dynamic_cast<AlertChipView*>(chip->panel()->content()) : nullptr;
                    if (view && !chip->items().empty()) view->setItems(chip->items());
                }});
    }

    // The pointer on monitor `monitor`, far enough from its right edge for the chip.
    void pointTo(int monitor) {
        const QPoint spot = kMonitorPixels[monitor].topLeft() + QPoint(60, 400);
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(spot.x()), std::to_string(spot.y())}));
        QScreen* screen = QGuiApplication::screens()[monitor];
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->geometry().contains(QCursor::pos()); }, 20000));
    }

    // The chip as the user sees it on monitor `monitor`, once its entrance is over.
    ::testing::AssertionResult showsWholeOn(int monitor) {
        CursorPanel* panel = chip->panel();
        auto* view = panel ? dynamic_cast<AlertChipView*>(panel->content()) : nullptr;
        if (!view || !panel->isVisible() || view->graphicsEffect())
            return ::testing::AssertionFailure() << "the chip has not come in";
        QScreen* screen = QGuiApplication::screens()[monitor];
        if (panel->screen() != screen)
            return ::testing::AssertionFailure() << "on " << panel->screen()->name().toStdString() << ", not on "
                                                 << screen->name().toStdString();
        const QRect pixels = pixelsOf(*panel);
        if (!kMonitorPixels[monitor].contains(pixels))
            return ::testing::AssertionFailure() << "the window's pixels " << pixels.x() << "," << pixels.y() << " "
                                                 << pixels.width() << "x" << pixels.height() << " leave the monitor";
        // Drawn at the monitor's ratio, the chip's picture covers its window to the last pixel.
        const qreal ratio = view->devicePixelRatioF();
        const QSizeF drawn = QSizeF(view->size()) * ratio;
        if (ratio != screen->devicePixelRatio() || std::abs(drawn.width() - pixels.width()) >= ratio ||
            std::abs(drawn.height() - pixels.height()) >= ratio)
            return ::testing::AssertionFailure() << "drawn " << drawn.width() << "x" << drawn.height() << " at ratio "
                                                 << ratio << " in a window of " << pixels.width() << "x"
                                                 << pixels.height() << " pixels";
        for (const QString& text : QStringList{chipHeadline(chip->items()), chipSubline(chip->items())} + kKeycaps)
            if (auto whole = showsWhole(*view, ratio, text); !whole)
                return whole << " (" << view->width() << " wide at ratio " << ratio << ")";
        return ::testing::AssertionSuccess();
    }

    void expectWholeOn(int monitor, const char* what) {
        ::testing::AssertionResult whole = ::testing::AssertionFailure();
        (void)QTest::qWaitFor([&] { return bool(whole = showsWholeOn(monitor)); }, 10000);
        EXPECT_TRUE(whole) << what << " on monitor " << monitor << " at scales "
                           << qgetenv("QT_SCREEN_SCALE_FACTORS").toStdString();
    }

    FakePlatform fakes;
    std::unique_ptr<AlertChipWindow> chip;
};

TEST_F(ChipOnTwoScreens, ShowsWholeOnEachAndAfterMoving) {
    // One alert of each kind from each agent (headlines of many widths), then two.
    std::vector<std::pair<std::string, std::vector<ChipItem>>> alerts;
    int n = 0;
    for (const app::Agent agent : {app::Agent::claude, app::Agent::codex, app::Agent::cursor, app::Agent::antigravity}) {
        ++n;
        alerts.push_back({"a permission", {item(agent, app::SessionStatus::needsPermission, "Fix the login", n)}});
        alerts.push_back({"a question", {item(agent, app::SessionStatus::waitingReply, "Dark mode", n)}});
        alerts.push_back({"a finished turn", {item(agent, app::SessionStatus::waitingReply, "Docs", n, true)}});
    }
    alerts.push_back({"two alerts",
                      {item(app::Agent::claude, app::SessionStatus::needsPermission, "Fix the login", 1),
                       item(app::Agent::cursor, app::SessionStatus::waitingReply, "Dark mode", 2)}});
    // Each alert first on one monitor, then on the other: every show after
    // the first brings the chip's window over from the monitor it left.
    for (const auto& [what, items] : alerts)
        for (int monitor : {0, 1}) {
            pointTo(monitor);
            chip->show(items);
            expectWholeOn(monitor, what.c_str());
        }
    // The first of two answered: the chip widens, where it stands, for the longer headline left.
    chip->keepOnly([](const ChipItem& i) { return i.agent == app::Agent::claude; });
    ASSERT_EQ(chip->items().size(), 1u);
    expectWholeOn(1, "one of two left");
}

// The pairs of scales: whole and fractional, the larger on either side.
TEST(ChipAtScreenScales, ShowsWholeOnMonitorsOfDifferentScales) {
    for (const char* scales : {"1;2", "2;1", "1;1.5", "1.5;1", "1;1.25", "1;1.75", "1.25;1.5"}) {
        ChildProcess child({QV_SOURCE_DIR "/scripts/desktop.sh", QCoreApplication::applicationFilePath().toStdString(),
                            "--gtest_filter=ChipOnTwoScreens.*"},
                           {{"QV_CHIP_SCALES_CHILD", "1"},
                            {"QV_SCREEN", kScreen},
                            {"QV_MONITORS", kMonitors},
                            {"QT_SCREEN_SCALE_FACTORS", scales}});
        const std::string said = child.readToEnd(240);
        EXPECT_EQ(child.exitCode(), 0) << "at scales " << scales << ":\n" << said;
    }
}

}  // namespace
}  // namespace quillaro::testing
