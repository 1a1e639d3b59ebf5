// The popup on a real X server with a window manager and no compositor: the
// shortcut grows the card at the pointer while the glow marks it and then
// leaves, a click before the intro ends reaches the window below, and the window
// floats above the others on every desktop, shaped rather than black-cornered.
#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include "app/app_views.h"
#include "app/attachments/attachments.h"
#include "app/kit/wrapping_field.h"
#include "app/popup/popup_spotlight.h"
#include "app/shell/quillaro_model.h"
#include "app/windows/cursor_windows.h"
#include "app/windows/window_placement.h"
#include "app/popup/x11/popup_on_x11.h"
#include "app_support/window_looks.h"
#include "app_support/x11_desktop.h"
#include "e2e/child_process.h"
#include "support/temp_dir.h"

#include <atomic>
#include <future>

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

using app::CursorWindows;
using app::IntroPhase;

std::string output(const std::vector<std::string>& argv) {
    ChildProcess tool(argv, {});
    std::string text;
    while (auto line = tool.readLine(10)) text += *line + "\n";
    tool.exitCode();
    return text;
}

// Pixels of `frame` that differ from `before`.
int changed(const QImage& before, const QImage& frame) {
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (qAbs(qGray(before.pixel(x, y)) - qGray(frame.pixel(x, y))) > 24) ++count;
    return count;
}

// Notes when a drag comes over any widget of `window`.
class DragWatch : public QObject {
public:
    DragWatch(QWidget& window, std::atomic<bool>& over) : window_(window), over_(over) { qApp->installEventFilter(this); }
    ~DragWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) && widget &&
            widget->window() == &window_)
            over_ = true;
        return false;
    }

private:
    QWidget& window_;
    std::atomic<bool>& over_;
};

TEST_F(PopupOnX11, TheShortcutGrowsTheCardWhileTheGlowMarksThePointerAndThenLeaves) {
    ASSERT_TRUE(model->shortcutRegistered());
    // A light desktop: the dark card shows against it, as it grows.
    Backdrop backdrop;
    ASSERT_TRUE(xdotool({"mousemove", "700", "450"}));
    ASSERT_TRUE(eventually([] { return QCursor::pos() == QPoint(700, 450); }));
    const QRect screen(0, 0, 1440, 900);
    const QImage before = grab(screen);
    // The first opening makes the card; the second shows the card kept from
    // the first, which closed fully grown.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "first opening" : "second opening");
        ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
        // One picture at each step of the intro, taken once the step has come (a
        // picture of the whole screen takes a while on a busy machine).
        struct Frame {
            IntroPhase from;
            int painted = 0;
            int cardOutsideGlow = 0;
            bool glow = false;
            IntroPhase reached = IntroPhase::idle;  // once the picture was taken
        };
        std::vector<Frame> frames{{IntroPhase::glow}, {IntroPhase::done}};
        for (Frame& frame : frames) {
            ASSERT_TRUE(eventually([&] { return windows->popupVisible() && windows->introPhase() >= frame.from; }));
            // The glow is put out as the intro ends.
            if (frame.from == IntroPhase::done) {
                ASSERT_TRUE(eventually([&] { return !windows->glow() || !windows->glow()->isVisible(); }));
            }
            frame.glow = windows->glow() && windows->glow()->isVisible();
            const QRect glow = frame.glow ? windows->glow()->geometry() : QRect();
            if (frame.glow) {
                EXPECT_TRUE(glow.contains(QPoint(700, 450)));
            }
            const QRect card = windows->popup()->geometry();
            QImage shot = grab(screen);
            frame.reached = windows->introPhase();
            frame.painted = changed(before, shot);
            // Once the intro is over the card shows grown, at least its bar,
            // as soon as its last frames have reached the screen.
            if (frame.from == IntroPhase::done) {
                EXPECT_TRUE(eventually([&] {
                    shot = grab(screen);
                    frame.painted = changed(before, shot);
                    return frame.painted > 468 * 40;
                }));
            }
            const QRegion outside = QRegion(card) - QRegion(glow);
            for (const QRect& part : outside)
                frame.cardOutsideGlow += changed(before.copy(part), shot.copy(part));
        }
        // The glow marks the pointer from the start (and has gone once the intro ends, above).
        EXPECT_TRUE(frames[0].glow);
        // Until the face comes the card's window shows nothing: not the outline
        // it closed with, nor a black box where it will grow.
        if (frames[0].reached == IntroPhase::glow) {
            EXPECT_EQ(frames[0].cardOutsideGlow, 0);
        }
        // The bar and the hub have grown out of the face; on a machine so busy
        // that the first picture took until the card had grown, there is nothing
        // smaller to compare with.
        if (frames[0].reached < IntroPhase::morph) {
            EXPECT_LT(frames[0].painted, frames[1].painted);
        }
        if (opening == 0) {
            ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
            ASSERT_TRUE(eventually([&] { return !windows->popupVisible(); }));
        }
    }
}

TEST_F(PopupOnX11, AClickBeforeTheIntroEndsPassesThroughToTheWindowBelow) {
    // An ordinary managed window, framed by the window manager, under where the popup opens.
    QWidget below;
    below.setWindowTitle(QStringLiteral("below"));
    below.setGeometry(200, 150, 1040, 600);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    Presses belowPresses(&below);
    std::optional<Presses> presses;
    std::optional<IntroPhase> pressedIn;
    // Clicked on the popup's window where its bar will be, while the intro
    // runs. On a machine so busy that the intro was over before the click
    // came, the popup is closed and opened again.
    for (int tries = 0; belowPresses.count == 0; ++tries) {
        ASSERT_LT(tries, 5) << "the intro always ended before the click came";
        ASSERT_TRUE(xdotool({"mousemove", "700", "450"}));
        ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
        ASSERT_TRUE(eventually([&] { return windows->popupVisible() && windows->introPhase() >= IntroPhase::glow; }));
        presses.emplace(windows->popup());
        pressedIn.reset();
        presses->onPress = [&] { pressedIn = windows->introPhase(); };
        const QPoint bar = windows->popup()->geometry().topLeft() + QPoint(300, 144);
        ASSERT_TRUE(below.frameGeometry().contains(bar));
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(bar.x()), std::to_string(bar.y()), "click", "1"}));
        ASSERT_TRUE(eventually([&] { return belowPresses.count == 1 || pressedIn; }));
        if (pressedIn) {
            ASSERT_EQ(*pressedIn, IntroPhase::done) << "the popup took a click while its intro ran";
            ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
            ASSERT_TRUE(eventually([&] { return !windows->popupVisible(); }));
        }
    }
    ASSERT_TRUE(eventually([&] { return windows->introPhase() == IntroPhase::done; }));
    EXPECT_EQ(presses->count, 0);
    // Once the intro is over the popup takes clicks, and the window below no longer does.
    ASSERT_TRUE(windows->popupVisible());
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(eventually([&] { return presses->count == 1; }));
    EXPECT_EQ(belowPresses.count, 1);
}

TEST_F(PopupOnX11, TheWindowFloatsOnEveryDesktopAndIsShapedWithoutACompositor) {
    ASSERT_FALSE(fakes.platform.windows->isComposited());
    // The first opening's hint would add its toast above the bar.
    fakes.defaults->setBool("hint.bar", true);
    ASSERT_TRUE(xdotool({"mousemove", "700", "450"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    ASSERT_TRUE(eventually([&] { return windows->popupVisible() && windows->introPhase() == IntroPhase::done; }));
    const std::string id = std::to_string(windows->popup()->winId());
    const std::string properties = output({"/usr/bin/xprop", "-id", id, "_NET_WM_STATE", "_NET_WM_DESKTOP"});
    EXPECT_NE(properties.find("_NET_WM_STATE_ABOVE"), std::string::npos) << properties;
    EXPECT_NE(properties.find("4294967295"), std::string::npos) << properties;
    // The bounding shape is cut to what the card paints: smaller than the window.
    // The X server's shape of the window: the bar and the hub, not the whole canvas.
    std::string shape;
    EXPECT_TRUE(eventually([&] {
        shape = output({"/usr/bin/xwininfo", "-shape", "-id", id});
        return shape.find("Window shape extents:  530x51+36+119") != std::string::npos;
    })) << shape;
    const QRegion mask = windows->popup()->windowHandle()->mask();
    EXPECT_TRUE(mask.contains(QPoint(270, 144)));  // the bar
    EXPECT_FALSE(mask.contains(QPoint(5, 5)));     // a corner the card leaves clear
}

TEST_F(PopupOnX11, AClickBesideTheCutCardReachesTheWindowBelowAndClosesThePopup) {
    ASSERT_FALSE(fakes.platform.windows->isComposited());
    fakes.defaults->setBool("hint.bar", true);
    // Another program's window under where the popup opens.
    ChildProcess below({"/usr/bin/xmessage", "-geometry", "1300x760+60+60", "-name", "below", "below"}, {});
    ASSERT_TRUE(eventually([] { return !output({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^below$"}).empty(); }));
    // Left of the bar, below it, and right of the hub: inside the popup's
    // window, outside the card it shows.
    const QPoint beside[] = {{30, 144}, {270, 320}, {800, 380}, {880, 400}};
    for (const QPoint& point : beside) {
        SCOPED_TRACE(::testing::Message() << point.x() << "," << point.y());
        ASSERT_NE(openSpotlight(), nullptr);
        const std::string id = std::to_string(windows->popup()->winId());
        ASSERT_TRUE(eventually([&] {
            return output({"/usr/bin/xwininfo", "-shape", "-id", id}).find("Window shape extents:  530x51+36+119") !=
                   std::string::npos;
        }));
        ASSERT_FALSE(windows->popup()->windowHandle()->mask().contains(point));
        Presses popupPresses(windows->popup());
        const QPoint at = windows->popup()->geometry().topLeft() + point;
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}));
        EXPECT_TRUE(eventually([&] { return !windows->popupVisible(); }));
        EXPECT_EQ(popupPresses.count, 0);
    }
}

// How the popup shows after every change of its outline: shaped to what it
// paints without a compositor, whole and translucent with one.
class PopupLooks : public PopupOnX11 {
protected:
    PopupLooks() {
        model->store().setDemoMode(true);
        model->store().refresh();
    }
    Backdrop backdrop;
};

TEST_F(PopupLooks, TheSpotlightAfterItsIntroAfterTabAndArrowsAndWithItsToast) {
    ASSERT_TRUE(xdotool({"mousemove", "700", "450"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    ASSERT_TRUE(eventually([&] { return windows->popupVisible() && windows->introPhase() == IntroPhase::done; }));
    ASSERT_TRUE(eventually([&] { return windows->popup()->isActiveWindow(); }));
    EXPECT_TRUE(showsAsPainted(windows->popup(), backdrop.colour)) << "after the intro";
    for (const char* key : {"Tab", "Right", "Down", "Tab", "Left"}) {
        ASSERT_TRUE(xdotool({"key", key}));
        EXPECT_TRUE(showsAsPainted(windows->popup(), backdrop.colour)) << "after " << key;
    }
    windows->flash(QStringLiteral("Sent to Claude Code"));
    EXPECT_TRUE(showsAsPainted(windows->popup(), backdrop.colour)) << "with the toast";
    ASSERT_TRUE(eventually([&] { return !windows->notices().current(); }));
    EXPECT_TRUE(showsAsPainted(windows->popup(), backdrop.colour)) << "once the toast went";
}

// The panel card within its window: the window less the margin it keeps for the card's shadow.
QRect cardIn(const CursorWindows& windows) {
    const int m = windows.cardMargin();
    return windows.popup()->rect().adjusted(m, m, -m, -m);
}

TEST_F(PopupLooks, ThePanelCompactExpandedAndCompactAgain) {
    ASSERT_TRUE(xdotool({"mousemove", "300", "200"}));
    windows->openPanel();
    ASSERT_TRUE(eventually([&] { return windows->popupVisible() && windows->introPhase() == IntroPhase::done; }));
    EXPECT_TRUE(showsAsPainted(windows->popup(), backdrop.colour)) << "compact, at home";
    // The compositor may still show the intro's last frame, the card not yet settled nor its shadow cast.
    eventually([&] { return bool(cornersAlike(*windows->popup(), cardIn(*windows), backdrop.colour)); });
    EXPECT_TRUE(cornersAlike(*windows->popup(), cardIn(*windows), backdrop.colour));
    windows->navigate(app::Route::sessions(), true);
    EXPECT_TRUE(showsAsPainted(windows->popup(), backdrop.colour)) << "compact, the sessions";
    windows->toggleExpanded();
    ASSERT_TRUE(eventually([&] { return cardIn(*windows).width() == 720; }));
    EXPECT_TRUE(showsAsPainted(windows->popup(), backdrop.colour)) << "expanded";
    EXPECT_TRUE(cornersAlike(*windows->popup(), cardIn(*windows), backdrop.colour)) << "expanded";
    if (!withCompositor()) {
        EXPECT_GE(boundingShape(*windows->popup()).boundingRect().width(), 716);  // not the part a mask taken mid-resize kept
    }
    windows->toggleExpanded();
    ASSERT_TRUE(eventually([&] { return cardIn(*windows).width() == 440; }));
    EXPECT_TRUE(showsAsPainted(windows->popup(), backdrop.colour)) << "compact again";
}

// How far the screen at `spot` is darker than the backdrop, in grey levels.
int shadeAt(QPoint spot, const QColor& backdrop) {
    const QImage pixel = QGuiApplication::primaryScreen()->grabWindow(0, spot.x(), spot.y(), 1, 1).toImage();
    return qGray(backdrop.rgb()) - qGray(pixel.pixel(0, 0));
}

// Under a compositor the panel card casts a soft shadow into the margin its
// window keeps around it; without one nothing shows outside the card. The
// card lies where it would without the margin, and a click in the margin
// is a click elsewhere: it closes the panel, which takes no press from it.
TEST_F(PopupLooks, ThePanelsShadowFallsAroundTheCardAndAClickThereIsElsewhere) {
    ASSERT_TRUE(xdotool({"mousemove", "300", "200"}));
    ASSERT_TRUE(eventually([] { return QCursor::pos() == QPoint(300, 200); }));
    windows->openPanel();
    ASSERT_TRUE(eventually([&] { return windows->popupVisible() && windows->introPhase() == IntroPhase::done; }));
    ASSERT_TRUE(showsAsPainted(windows->popup(), backdrop.colour));
    const int margin = withCompositor() ? app::WindowPlacement::panelShadowMargin : 0;
    EXPECT_EQ(windows->cardMargin(), margin);
    // Right of and below the pointer, 8 from it.
    const QRect card = cardIn(*windows).translated(windows->popup()->geometry().topLeft());
    EXPECT_EQ(card, QRect(308, 208, 440, 540));

    // Below the card's foot and left of its side, from the card outwards,
    // once the shadow has come with the grown card.
    const int middleX = card.center().x(), middleY = card.center().y();
    if (withCompositor()) {
        EXPECT_TRUE(eventually([&] { return shadeAt({middleX, card.bottom() + 2}, backdrop.colour) > 30; }));
    }
    const int below[] = {shadeAt({middleX, card.bottom() + 2}, backdrop.colour),
                         shadeAt({middleX, card.bottom() + 12}, backdrop.colour),
                         shadeAt({middleX, card.bottom() + 24}, backdrop.colour)};
    const int beside[] = {shadeAt({card.left() - 2, middleY}, backdrop.colour),
                          shadeAt({card.left() - 12, middleY}, backdrop.colour),
                          shadeAt({card.left() - 24, middleY}, backdrop.colour)};
    if (withCompositor()) {
        EXPECT_GT(below[0], 30);
        EXPECT_GT(below[0], below[1]);
        EXPECT_GT(below[1], below[2]);
        EXPECT_LE(below[2], 4);
        // Falling downwards, it is lighter beside the card than below it.
        EXPECT_GT(beside[0], 10);
        EXPECT_LT(beside[0], below[0]);
        EXPECT_GT(beside[0], beside[1]);
        EXPECT_LE(beside[2], 4);
    } else {
        for (const int shade : below) EXPECT_LE(std::abs(shade), 2);
        for (const int shade : beside) EXPECT_LE(std::abs(shade), 2);
    }

    backdrop.hide();
    Presses presses(windows->popup());
    const QPoint inMargin(card.left() - 12, middleY);
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(inMargin.x()), std::to_string(inMargin.y()), "click", "1"}));
    EXPECT_TRUE(eventually([&] { return !windows->popupVisible(); }));
    EXPECT_EQ(presses.count, 0);
}

TEST_F(PopupOnX11, TypingGoesToTheFieldOnceThePopupTakesTheKeyboard) {
    auto* spotlight = openSpotlight();
    ASSERT_NE(spotlight, nullptr);
    auto* field = spotlight->canvas().findChild<WrappingField*>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "fix tests"}));
    EXPECT_TRUE(eventually([&] { return spotlight->model().query() == QStringLiteral("fix tests"); }))
        << spotlight->model().query().toStdString();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("fix tests"));
}

// Tab never types into the field, where a tab would show as nothing and
// only chase the placeholder away: with nothing typed it does nothing, and
// in the new-chat card, where the key map leaves it to the field, neither.
TEST_F(PopupOnX11, TabNeverTypesIntoTheField) {
    auto* spotlight = openSpotlight();
    ASSERT_NE(spotlight, nullptr);
    auto* field = spotlight->canvas().findChild<WrappingField*>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // then "x", which shows they were all taken
    } cases[] = {
        {"the empty field", {"Tab", "shift+Tab", "ctrl+Tab"}},
        {"the new-chat card", {"ctrl+n", "Tab", "shift+Tab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& key : c.keys) ASSERT_TRUE(xdotool({"key", key}));
        ASSERT_TRUE(xdotool({"key", "x"}));
        EXPECT_TRUE(eventually([&] { return !spotlight->model().query().isEmpty(); }));
        EXPECT_EQ(spotlight->model().query(), QStringLiteral("x"));
        ASSERT_TRUE(xdotool({"key", "BackSpace"}));
        EXPECT_TRUE(eventually([&] { return field->document()->isEmpty(); }));
        EXPECT_FALSE(field->shownPlaceholder().isEmpty());
    }
    EXPECT_TRUE(spotlight->model().newChat());
}

TEST_F(PopupOnX11, AFileDroppedOnThePopupIsAttached) {
    ASSERT_TRUE(xdotool({"mousemove", "700", "450"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    ASSERT_TRUE(eventually([&] { return windows->popupVisible() && windows->introPhase() == IntroPhase::done; }));
    auto* spotlight = windows->popup()->findChild<app::PopupSpotlight*>();
    ASSERT_NE(spotlight, nullptr);
    const QString file = QString::fromStdString((home.path() / "notes.txt").string());
    writeTextFile(home.path() / "notes.txt", "notes");

    // A window of this program drags the file over the bar and lets go there,
    // through the X server's drag-and-drop protocol.
    QWidget source;
    source.setGeometry(40, 600, 120, 80);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    const QPoint bar = windows->popup()->geometry().topLeft() + QPoint(200, 144);
    ASSERT_TRUE(xdotool({"mousemove", "100", "640"}));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    auto* drag = new QDrag(&source);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file)});
    drag->setMimeData(data);
    // The drag holds the pointer only once its loop runs, so the pointer goes
    // back and forth until the popup has seen the drag come over it.
    std::atomic<bool> over = false;
    DragWatch watch(*windows->popup(), over);
    std::future<bool> moves;
    QTimer::singleShot(0, &source, [&] {
        moves = std::async(std::launch::async, [bar, &over] {
            const std::string x = std::to_string(bar.x()), y = std::to_string(bar.y());
            bool moved = true;
            for (int tries = 0; moved && !over && tries < 400; ++tries)
                moved = xdotool({"mousemove", "300", "500"}) && xdotool({"mousemove", x, y}) &&
                        xdotool({"mousemove", std::to_string(bar.x() + 10), y});
            // Let go either way, so the drag's loop ends.
            return xdotool({"mouseup", "1"}) && moved && over;
        });
    });
    drag->exec(Qt::CopyAction);
    ASSERT_TRUE(moves.valid());
    EXPECT_TRUE(moves.get());
    EXPECT_TRUE(eventually([&] { return spotlight->model().attachments().size() == 1; }));
    EXPECT_FALSE(spotlight->model().dropTargeted());
}

}  // namespace
}  // namespace quillaro::testing
