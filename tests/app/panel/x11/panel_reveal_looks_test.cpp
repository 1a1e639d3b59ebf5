// A page of the panel growing out of the dashboard card that leads to it, and
// a chat shrinking back into the Sessions card, as the screen shows them half
// way: the dashboard faded and shrunk about its middle, over it the tile
// between the card and the page area in its colour of the moment, and inside
// the tile the page at its own place, fading in. Clicked through the server,
// grabbed from the screen as each frame shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QtTest/QTest>

#include <initializer_list>
#include <memory>
#include <vector>

#include "app/chat/session_detail.h"
#include "app/kit/first_place.h"
#include "app/look/continuous_corners.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/panel/home_dashboard.h"
#include "app/panel/home_page.h"
#include "app/panel/panel_card.h"
#include "app/panel/session_card.h"
#include "app/panel/sessions_illustration.h"
#include "app/settings/settings_page.h"
#include "app/windows/cursor_panel.h"
#include "app_support/window_looks.h"
#include "app_support/x11_desktop.h"
#include "tests/app/panel/panel_fixture.h"

namespace quillaro::app {
namespace {

using quillaro::testing::Backdrop;
using quillaro::testing::FrameWatch;
using quillaro::testing::pixelsApart;
using quillaro::testing::screenPicture;
using quillaro::testing::xdotool;

class PanelRevealLooks : public PanelTest {
protected:
    void SetUp() override {
        fill();
        ASSERT_TRUE(backdrop.exposed);
        PanelPages pages;
        pages.home = homePage(*store, navigator, [] { return true; }, {&clock, &scheduler, &gate, &clock});
        pages.revealOrigin = homeRevealOrigin;
        pages.settings = [this](QWidget* parent) {
            SettingsPageLinks links;
            links.scheduler = &scheduler;
            return new SettingsPage(*store, links, parent);
        };
        pages.chat = [this](const UUID& chat, bool showsBack, QWidget* parent) {
            ChatControls controls{.reply = [](const UUID&, const QString&) { return false; },
                                  .decide = [](const UUID&, bool) {},
                                  .stop = [](const UUID&) {},
                                  .end = [](const UUID&) {},
                                  .remove = [](const UUID&) {},
                                  .openApp = [](const UUID&) {},
                                  .connect = [](Agent) {},
                                  .plan = [](const Session&) { return ContinuePlan{}; },
                                  .saved = [](const UUID&) { return false; },
                                  .showFile = [](const QString&) {}};
            ChatServices services{
                .store = *store, .drafts = drafts, .controls = std::move(controls), .scheduler = &scheduler, .home = {},
                .gate = &gate, .clock = &clock, .confirm = nullptr, .whileDialog = nullptr};
            auto* page = new SessionDetail(std::move(services), chat, showsBack, false, parent);
            page->onBack = [this] { navigator.back(); };
            return page;
        };
        card = new PanelCard(*store, navigator, std::move(pages), {.scheduler = &scheduler, .clock = &clock, .gate = &gate});
        navigator.onChange = [this] { card->stateChanged(); };
        window.setContent(card);
        window.resize(440, 540);
        (new FirstPlace(window))->put(QPoint(300, 150));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.pos() == QPoint(300, 150); }));
        frames = std::make_unique<FrameWatch>(*card);
        settle();
    }

    // Moves the clock by `seconds`, running what falls due, and lets the window's events in.
    void step(double seconds) {
        scheduler.advance(seconds);
        QTest::qWait(5);
    }
    // The dashboard's entrance, a press, a reveal: played out, the pointer
    // out of the way, and shown.
    void settle() {
        xdotool({"mousemove", "10", "10"});
        for (int i = 0; i < 40; ++i) step(0.1);
        QTest::qWait(50);
        frames->next();
    }
    // Where a point of `widget` is on the screen, from the window's place
    // (Qt's own map can lag behind the window manager's placing).
    QPoint onScreen(const QWidget& widget, QPoint at) const { return window.pos() + widget.mapTo(&window, at); }
    // The page area as the screen shows it now, in device pixels.
    QImage pageArea() const {
        return screenPicture(QRect(onScreen(*card->dashboard(), QPoint()), card->dashboard()->size()));
    }
    qreal ratio() const { return window.devicePixelRatioF(); }
    // A click through the server, which counts the screen's own pixels.
    void click(QWidget& widget, QPoint at) {
        const QPoint pixel = onScreen(widget, at) * ratio();
        xdotool({"mousemove", std::to_string(pixel.x()), std::to_string(pixel.y()), "click", "1"});
    }
    // One frame of a move, as the screen showed it, and the reveal it showed.
    struct Frame {
        double progress;
        QImage shown;
    };
    // Moves the clock until the reveal passes each of `marks` in turn (going
    // up while a page opens, down while it closes): the frames shown then,
    // fewer when the reveal never came there.
    std::vector<Frame> framesAt(std::initializer_list<double> marks, bool opening) {
        std::vector<Frame> shown;
        // The click comes, the press plays, the route changes, the growth starts on the next turn.
        const bool moved = QTest::qWaitFor([&] {
            step(0.01);
            return card->reveal().reveal() != (opening ? 0 : 1);
        });
        if (!moved) return shown;
        for (const double mark : marks) {
            const auto before = [&] { return (card->reveal().reveal() < mark) == opening; };
            for (int i = 0; i < 1000 && before(); ++i) scheduler.advance(0.002);
            if (before()) return shown;
            // The card's next frame takes the reveal's look of now.
            QTest::qWait(50);
            frames->next();
            shown.push_back({card->reveal().reveal(), pageArea()});
        }
        return shown;
    }

    // What the reveal draws at `progress`, from the dashboard and the page each
    // at rest: the dashboard faded and shrunk about its middle, the tile in
    // its colour, and the page inside it, faded.
    QImage expected(double p, const QImage& home, const QImage& page, const QRectF& from) const {
        const QSizeF area = QSizeF(card->dashboard()->size());
        QImage frame(home.size(), QImage::Format_RGB32);
        frame.fill(Palette::surface());
        QPainter painter(&frame);
        painter.scale(ratio(), ratio());
        painter.save();
        painter.setOpacity(TileReveal::dashboardOpacity(true, p));
        const QPointF middle(area.width() / 2, area.height() / 2);
        painter.translate(middle);
        painter.scale(TileReveal::dashboardScale(true, p), TileReveal::dashboardScale(true, p));
        painter.translate(-middle);
        painter.drawImage(QRectF(QPointF(), area), home);
        painter.restore();
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath tile =
            continuousRoundedRect(TileReveal::rect(p, from, QRectF(QPointF(), area)), TileReveal::cornerRadius(p));
        painter.fillPath(tile, TileReveal::containerBackground(p));
        painter.setClipPath(tile);
        painter.setOpacity(TileReveal::containerOpacity(p));
        painter.drawImage(QRectF(QPointF(), area), page);
        return frame;
    }

    // Smoothing, a face's breath and a pixel of rounding may differ; a page
    // out of its place differs over its text and controls.
    int allowed(const QImage& shot) const { return shot.width() * shot.height() / 400; }

    Backdrop backdrop;
    MotionGate gate{[](const QWidget&) { return false; }, 200};
    std::unique_ptr<X11WindowSystem> windows = std::make_unique<X11WindowSystem>();
    CursorPanel window{*windows, QStringLiteral("panel")};
    PanelCard* card = nullptr;
    std::unique_ptr<FrameWatch> frames;
};

// Early, the page is not seen yet and its tile is the card in the card's
// colour; half way, the page shows faintly at its own place inside the tile.
constexpr std::initializer_list<double> kOpening{0.2, 0.5}, kClosing{0.5, 0.2};

TEST_F(PanelRevealLooks, APageGrowsOutOfItsCard) {
    const struct {
        const char* name;
        Route route;
        QPoint at;  // where the card is clicked, from its bottom left corner: on its title
    } cards[] = {{"settings", Route::settings(), {24, -50}}, {"sessions", Route::sessions(), {24, -50}}};
    for (const auto& page : cards) {
        SCOPED_TRACE(page.name);
        const QImage home = pageArea();
        const QRectF from = homeRevealOrigin(page.route, QSizeF(card->dashboard()->size()));
        click(*card->dashboard(), from.bottomLeft().toPoint() + page.at);
        xdotool({"mousemove", "10", "10"});
        const auto shown = framesAt(kOpening, true);
        ASSERT_EQ(shown.size(), kOpening.size()) << "the page did not grow";
        settle();
        ASSERT_EQ(navigator.route(), page.route);
        const QImage open = pageArea();
        for (const Frame& frame : shown)
            EXPECT_LE(pixelsApart(frame.shown, expected(frame.progress, home, open, from), frame.shown.rect(),
                                  QString("%1-%2").arg(page.name).arg(frame.progress, 0, 'f', 2)),
                      allowed(frame.shown))
                << "at " << frame.progress;
        navigator.back();
        settle();
    }
}

TEST_F(PanelRevealLooks, AChatShrinksBackIntoTheSessionsCard) {
    auto* bento = dynamic_cast<BentoHome*>(card->dashboard());
    ASSERT_TRUE(bento && !bento->sessions().cards().empty());
    SessionCard& chat = *bento->sessions().cards().front();
    click(chat, chat.rect().center());
    settle();
    ASSERT_EQ(navigator.route().page, Route::Page::session);
    const QImage open = pageArea();
    auto* back = card->page()->findChild<QAbstractButton*>(QStringLiteral("back"));
    ASSERT_TRUE(back);
    click(*back, back->rect().center());
    xdotool({"mousemove", "10", "10"});
    const auto shown = framesAt(kClosing, false);
    ASSERT_EQ(shown.size(), kClosing.size()) << "the chat did not shrink";
    settle();
    ASSERT_EQ(navigator.route(), Route::home());
    const QImage home = pageArea();
    const QRectF into = homeRevealOrigin(Route::home(), QSizeF(card->dashboard()->size()));
    for (const Frame& frame : shown)
        EXPECT_LE(pixelsApart(frame.shown, expected(frame.progress, home, open, into), frame.shown.rect(),
                              QString("chat-%1").arg(frame.progress, 0, 'f', 2)),
                  allowed(frame.shown))
            << "at " << frame.progress;
}

}  // namespace
}  // namespace quillaro::app
