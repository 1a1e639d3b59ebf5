// The dashboard on a real store over a core service in a temporary home: its
// pictures at a fixed clock, its cost once settled, and its controls.
#include "app/panel/home_dashboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QTest>

#include <algorithm>
#include <set>

#include "app/kit/animator.h"
#include "app/mascot/mascot.h"
#include "app/panel/agents_illustration.h"
#include "app/panel/agents_illustration_rules.h"
#include "app/panel/fake_navigator.h"
#include "app/panel/home_card.h"
#include "app/panel/home_layout.h"
#include "app/panel/home_page.h"
#include "app/panel/page_coming.h"
#include "app/panel/panel_card.h"
#include "app/panel/scale_fade_effect.h"
#include "app/panel/session_card.h"
#include "app/panel/sessions_illustration.h"
#include "app/panel/settings_illustration.h"
#include "app/store/store_fixture.h"
#include "app_support/drawn_texts.h"
#include "app_support/golden.h"
#include "core/connections/hook_config_editor.h"

namespace quillaro::app {
namespace {

namespace fs = std::filesystem;
using quillaro::testing::readTextFile;

// Counts the paint events of one widget tree.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& root) : root_(root) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == &root_ || root_.isAncestorOf(widget)) ++count;
        }
        return false;
    }

private:
    QWidget& root_;
};

void hover(QWidget& view, QEvent::Type type) {
    const QPointF at(view.width() / 2.0, view.height() / 2.0);
    QHoverEvent event(type, at, view.mapToGlobal(at), type == QEvent::HoverEnter ? QPointF(-1, -1) : at);
    QCoreApplication::sendEvent(&view, &event);
}

class HomeDashboardTest : public StoreTest {
protected:
    // Two agents connected and the demo chats listed.
    AppStore& openWithAgents() {
        AppStore& s = open(true, true);
        for (AgentKind kind : {AgentKind::claude, AgentKind::codex}) {
            fs::create_directories(HookConfigEditor::forAgent(kind).configURL(paths.home()).parent_path());
            std::optional<bool> done;
            s.agents().setConnection(agentOf(kind), ConnectionState::connected, [&](bool ok) { done = ok; });
            EXPECT_TRUE(eventually([&] { return done.has_value(); }));
            EXPECT_TRUE(done.value_or(false));
        }
        s.setDemoMode(true);
        s.refresh();
        return s;
    }

    std::unique_ptr<BentoHome> makeHome(AppStore& s) {
        BentoHome::Actions actions;
        actions.open = [this](Route::Page page) { opened.push_back(page); };
        actions.openSession = [this](const UUID& id) { openedChats.push_back(id); };
        actions.introDone = [] { return true; };
        auto home = std::make_unique<BentoHome>(s, actions, HomeSources{&clock, &scheduler, &gate, &clock});
        home->resize(440, 490);
        return home;
    }

    // Moves time on and waits until every animation that ends has painted its
    // end, and every looping one has drawn a frame at the new time.
    void advance(BentoHome& home, double seconds) {
        scheduler.advance(seconds);
        std::set<Animator*> framed;
        std::vector<QMetaObject::Connection> watches;
        for (Animator* animator : home.findChildren<Animator*>())
            watches.push_back(
                QObject::connect(animator, &Animator::frame, [&framed, animator] { framed.insert(animator); }));
        EXPECT_TRUE(eventually([&] {
            for (Animator* animator : home.findChildren<Animator*>())
                if (animator->running() && (!steadyOnly(*animator) || !framed.count(animator))) {
                    stuck = typeid(*animator->parent()).name();
                    return false;
                }
            return true;
        })) << stuck;
        for (const auto& watch : watches) QObject::disconnect(watch);
    }
    // A looping drawing runs on; its moves have ended once the clock passed them.
    static bool steadyOnly(const Animator& animator) {
        auto* view = qobject_cast<QWidget*>(animator.parent());
        return dynamic_cast<AgentsIllustration*>(view) || dynamic_cast<SessionCard*>(view);
    }

    // Shows `panel` at its size, following `navigator`, and gives its home
    // page once that has entered; null if the panel shows none.
    BentoHome* showHome(PanelCard& panel, FakeNavigator& navigator) {
        navigator.onChange = [&panel] { panel.stateChanged(); };
        panel.resize(440, 540);
        panel.show();
        BentoHome* home = nullptr;
        for (QWidget* child : panel.findChildren<QWidget*>())
            if (!home) home = dynamic_cast<BentoHome*>(child);
        if (home) advance(*home, 1.0);
        return home;
    }

    std::string stuck;
    MotionGate gate{[](const QWidget&) { return false; }, 200};
    std::vector<Route::Page> opened;
    std::vector<UUID> openedChats;
};

TEST_F(HomeDashboardTest, GoldensWithTwoConnectedAgentsAndTheDemoChats) {
    AppStore& s = openWithAgents();
    auto home = makeHome(s);
    home->show();
    advance(*home, 4.5);
    ASSERT_TRUE(home->settled());
    EXPECT_EQ(home->agents().chip(Agent::claude).isVisible(), true);
    // At the panel's own page height the well is a little short of three
    // cards at full spacing: the last one still keeps its margin from the
    // well's bottom edge, as every card does from the sides.
    const QRectF inside = QRectF(home->sessions().rect()).adjusted(8, 8, -8, -8);
    ASSERT_EQ(home->sessions().cards().size(), 3u);
    for (SessionCard* card : home->sessions().cards())
        EXPECT_TRUE(inside.contains(QRectF(card->geometry()))) << card->session().title.toStdString();

    const QPalette original = qApp->palette();
    for (const bool dark : {true, false}) {
        QPalette palette = original;
        palette.setColor(QPalette::Window, dark ? QColor(0x1c, 0x1e, 0x1f) : QColor(0xf2, 0xf1, 0xee));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        qApp->setPalette(palette);
        home->setAutoFillBackground(true);
        EXPECT_TRUE(matchesGoldens(*home, "panel/home", dark ? "home_dark" : "home_light"));
    }
    qApp->setPalette(original);
}

// On a laptop's screen (1366 × 768 at 150 %: 512 points high) under i3's
// bar of 14 points, the panel keeps 12 inside the screen at top and bottom:
// its page, under the 50-point header, is this high.
constexpr int kLaptopPage = 512 - 14 - 2 * 12 - 50;

// A panel shorter than its own 540 points has a shorter Sessions well: at
// every page height from the panel's own down past a laptop's, the well
// shows as many cards as it holds whole, each its margin inside the well,
// with a gap between each two.
TEST_F(HomeDashboardTest, TheSessionsWellShowsOnlyWholeCardsAtEveryPanelHeight) {
    AppStore& s = openWithAgents();
    auto home = makeHome(s);
    home->show();
    advance(*home, 4.5);
    std::set<size_t> counts;
    for (int page = 490; page >= 340; page -= 3) {
        SCOPED_TRACE(page);
        home->resize(440, page);
        QCoreApplication::processEvents();
        const QRectF inside = QRectF(home->sessions().rect()).adjusted(8, 8, -8, -8);
        const std::vector<SessionCard*>& cards = home->sessions().cards();
        counts.insert(cards.size());
        // The demo has more chats than three: one card more would not fit whole.
        const double another = 48 * double(cards.size() + 1) + 4 * double(cards.size());
        EXPECT_TRUE(cards.size() == 3 || another > inside.height()) << cards.size() << " cards in " << inside.height();
        for (size_t k = 0; k < cards.size(); ++k) {
            EXPECT_TRUE(inside.contains(QRectF(cards[k]->geometry()))) << k;
            if (k > 0) {
                EXPECT_GE(cards[k]->y() - (cards[k - 1]->geometry().bottom() + 1), 4) << k;
            }
        }
    }
    EXPECT_EQ(counts, (std::set<size_t>{1, 2, 3}));

    home->resize(440, kLaptopPage);
    advance(*home, 1);
    const QPalette original = qApp->palette();
    for (const bool dark : {true, false}) {
        QPalette palette = original;
        palette.setColor(QPalette::Window, dark ? QColor(0x1c, 0x1e, 0x1f) : QColor(0xf2, 0xf1, 0xee));
        qApp->setPalette(palette);
        home->setAutoFillBackground(true);
        EXPECT_TRUE(matchesGoldens(*home, "panel/home", dark ? "home_laptop_dark" : "home_laptop_light"));
    }
    qApp->setPalette(original);
}

// What the cards show whole at each ratio; a card's chat titles are one
// line and may be cut, so they are not here. Every setting name fits its
// row on one line.
TEST_F(HomeDashboardTest, SettingNamesAndCardTextsShowWholeAtEachRatio) {
    AppStore& s = openWithAgents();
    auto home = makeHome(s);
    home->show();
    advance(*home, 4.5);
    const struct {
        const char* text;
        bool oneLine;
    } cases[] = {
        {"Alert sound", true},
        {"Pointer highlight", true},
        {"At login", true},
        {"2 of 4 connected, heard through their own hooks. Nothing leaves this computer.", false},
        {"2 waiting for you.", true},
        {"Sound, pointer highlight and startup, one click away.", false},
    };
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        const std::vector<DrawnText> drawn = drawnTexts(*home, ratio);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_TRUE(showsWhole(*home, ratio, QString::fromUtf8(c.text)));
            if (c.oneLine) {
                EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                        [&](const DrawnText& d) { return d.text == QString::fromUtf8(c.text); }));
            }
        }
    }
}

// The Sessions card's line follows what its well lists: the invitation to
// start a chat only over an empty well, never over finished chats.
TEST_F(HomeDashboardTest, TheSessionsLineInvitesANewChatOnlyWhenNoneIsListed) {
    AppStore& s = open();
    auto home = makeHome(s);
    home->show();
    advance(*home, 1.0);
    const QString invitation = QStringLiteral("Start a new chat in any agent. It shows up here.");
    EXPECT_TRUE(showsWhole(*home, 1, invitation));

    addChat("done");
    service->store().apply(serviceEvent({AgentKind::claude, "done"}, EventKind::turnFinished, clock.now(), "Done"));
    s.refresh();
    ASSERT_EQ(s.recent().size(), 1u);
    advance(*home, 1.0);
    EXPECT_TRUE(showsWhole(*home, 1, QStringLiteral("None waiting or working right now.")));
    EXPECT_FALSE(showsWhole(*home, 1, invitation));
}

TEST_F(HomeDashboardTest, AnIdleDashboardPaintsNothingOnceSettled) {
    AppStore& s = openWithAgents();
    auto home = makeHome(s);
    home->show();
    advance(*home, 1.0);
    // During the entrance the wires and the working cards loop.
    EXPECT_TRUE(home->agents().wiresMoving());
    advance(*home, 3.1);
    ASSERT_TRUE(home->settled());
    home->repaint();  // the last frames already asked for paint now, before the count

    PaintCounter paints(*home);
    // Frames come from real timers: no event tells that one did not come, so
    // the count lasts several frames of the slowest loop.
    QTest::qWait(600);
    EXPECT_EQ(paints.count, 0);
    for (Animator* animator : home->findChildren<Animator*>()) EXPECT_FALSE(animator->running());
    for (Mascot* face : home->findChildren<Mascot*>()) EXPECT_FALSE(face->isAnimating());

    // A new opening wakes it, and it settles again 4 s after that.
    home->replay();
    advance(*home, 1.0);
    EXPECT_TRUE(home->agents().wiresMoving());
    advance(*home, 3.1);
    EXPECT_TRUE(home->settled());
    EXPECT_FALSE(home->agents().wiresMoving());
}

TEST_F(HomeDashboardTest, ASwitchWritesTheSettingAndTheCardOpensItsPage) {
    AppStore& s = open();
    auto home = makeHome(s);
    home->show();
    advance(*home, 1.0);
    const bool glow = s.settings().glowEnabled();

    SwitchRow& row = home->settings().row(1);
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.switchRect().center().toPoint());
    EXPECT_EQ(s.settings().glowEnabled(), !glow);
    EXPECT_TRUE(row.value() == !glow);
    const std::string written = readTextFile(paths.settingsFile());
    EXPECT_NE(written.find(std::string("\"glowEnabled\": ") + (glow ? "false" : "true")), std::string::npos)
        << written;
    // The click stays with the row.
    scheduler.advance(0.2);
    EXPECT_TRUE(opened.empty());

    // A click elsewhere on the card opens the settings page after the press.
    BentoCard& card = home->card(2);
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(20, card.height() - 20));
    EXPECT_TRUE(card.pressed());
    EXPECT_TRUE(opened.empty());
    // The whole card, well and all, dips to 0.985 with a 0.12 s ease-out.
    scheduler.advance(0.05);
    EXPECT_NEAR(card.scaleAt(clock.now()), 1 - 0.015 * Animation::easeOut(0.12).progress(0.05), 1e-5);
    emit card.animator().frame();  // as the next frame would
    auto* dip = dynamic_cast<ScaleFadeEffect*>(card.graphicsEffect());
    ASSERT_NE(dip, nullptr);
    EXPECT_NEAR(dip->scale(), card.scaleAt(clock.now()), 1e-5);
    scheduler.advance(0.06);
    EXPECT_EQ(opened, std::vector<Route::Page>{Route::Page::settings});
    scheduler.advance(0.5);
    EXPECT_EQ(card.scaleAt(clock.now()), 1);
}

// At rest a row is copied from one drawing of it: a flip draws it anew, and
// flipping back shows the first drawing again.
TEST_F(HomeDashboardTest, ASwitchRowAtRestShowsEachValueItSettlesOn) {
    AppStore& s = open();
    auto home = makeHome(s);
    home->show();
    advance(*home, 1.0);
    SwitchRow& row = home->settings().row(0);
    // At the screen's ratio, so that the screen's own paints keep the same drawing.
    const auto picture = [&row] {
        QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage before = picture();
    EXPECT_EQ(picture(), before);
    for (const bool flip : {true, false}) {
        QTest::mouseClick(&row, Qt::LeftButton, {}, row.switchRect().center().toPoint());
        QTest::mouseMove(home.get(), QPoint(1, 1));  // off the row, which then loses its hover
        advance(*home, 1.0);
        ASSERT_EQ(row.hoverAmount(), 0);
        picture();
        if (flip) EXPECT_NE(picture(), before);
        else EXPECT_EQ(picture(), before);
    }
}

// Qt's messages while a test runs, kept to be looked at.
class QtMessages {
public:
    QtMessages() { previous_ = qInstallMessageHandler(&QtMessages::keep); }
    ~QtMessages() {
        qInstallMessageHandler(previous_);
        kept().clear();
    }
    static std::vector<std::string>& kept() {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) {
        kept().push_back(message.toStdString());
    }
    QtMessageHandler previous_;
};

// A switch and its row's hover spring past their ends; the colours mixed
// from them stay colours at every frame, at either pixel ratio.
TEST_F(HomeDashboardTest, ASwitchFlippingAndHoveredDrawsEveryFrameWithoutAColourWarning) {
    AppStore& s = open();
    auto home = makeHome(s);
    home->show();
    advance(*home, 1.0);
    SwitchRow& row = home->settings().row(0);
    QtMessages messages;
    const auto frames = [&] {
        for (int frame = 0; frame < 40; ++frame) {
            scheduler.advance(1.0 / 60);
            for (const qreal ratio : {1.0, 2.0}) renderAt(row, ratio);
        }
    };
    hover(row, QEvent::HoverEnter);
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.switchRect().center().toPoint());
    frames();
    hover(row, QEvent::HoverLeave);
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.switchRect().center().toPoint());
    frames();
    EXPECT_EQ(messages.kept(), std::vector<std::string>{});
}

TEST_F(HomeDashboardTest, ASessionCardOpensItsChatAfterThePress) {
    AppStore& s = open(true, true);
    s.setDemoMode(true);
    s.refresh();
    auto home = makeHome(s);
    home->show();
    advance(*home, 1.0);
    const auto& cards = home->sessions().cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_TRUE(needsYou(cards[0]->session().status));
    SessionCard& first = *cards[0];
    QTest::mouseClick(&first, Qt::LeftButton, {}, first.rect().center());
    EXPECT_TRUE(first.pressed());
    EXPECT_TRUE(openedChats.empty());
    scheduler.advance(0.1);
    ASSERT_EQ(openedChats.size(), 1u);
    EXPECT_EQ(openedChats[0], first.session().id);
    EXPECT_TRUE(opened.empty());  // not also the Sessions card
}

TEST_F(HomeDashboardTest, HoveringChipsKeepsTheLastAgentAndWakesTheQuietWires) {
    AppStore& s = openWithAgents();
    auto home = makeHome(s);
    home->show();
    advance(*home, 4.5);
    AgentsIllustration& agents = home->agents();
    ASSERT_FALSE(agents.wiresMoving());

    hover(agents.chip(Agent::codex), QEvent::HoverEnter);
    EXPECT_EQ(agents.hovered(), Agent::codex);
    EXPECT_TRUE(agents.wiresMoving());  // a hovered chip moves the pulses while quiet
    // Straight on to another chip: the first one's late exit leaves the second.
    hover(agents.chip(Agent::cursor), QEvent::HoverEnter);
    hover(agents.chip(Agent::codex), QEvent::HoverLeave);
    EXPECT_EQ(agents.hovered(), Agent::cursor);
    hover(agents.chip(Agent::cursor), QEvent::HoverLeave);
    EXPECT_EQ(agents.hovered(), std::nullopt);
    EXPECT_EQ(agents.lastHovered(), Agent::cursor);  // the label fades out still naming it
    scheduler.advance(1.0);
    EXPECT_TRUE(eventually([&] { return !agents.wiresMoving(); }));
    // The same agent again: the same label fades in, nothing to cross-fade.
    hover(agents.chip(Agent::cursor), QEvent::HoverEnter);
    EXPECT_EQ(agents.labelAt(clock.now()).leaving, std::nullopt);

    // From one chip straight to another while the label shows: the label
    // cross-fades to the new agent with the hover's 0.15 s ease-out.
    scheduler.advance(0.3);
    hover(agents.chip(Agent::codex), QEvent::HoverEnter);
    hover(agents.chip(Agent::cursor), QEvent::HoverLeave);
    scheduler.advance(0.05);
    const auto look = agents.labelAt(clock.now());
    const double swap = Animation::easeOut(0.15).progress(0.05);
    EXPECT_EQ(look.agent, Agent::codex);
    EXPECT_EQ(look.leaving, Agent::cursor);
    EXPECT_NEAR(look.opacity, swap, 1e-5);
    EXPECT_NEAR(look.leavingOpacity, 1 - swap, 1e-5);
    scheduler.advance(0.2);
    EXPECT_EQ(agents.labelAt(clock.now()).leaving, std::nullopt);
    EXPECT_EQ(agents.labelAt(clock.now()).opacity, 1);
}

TEST_F(HomeDashboardTest, SessionCardsFollowTheStoreAndHoverDimsTheOthers) {
    AppStore& s = open();
    auto home = makeHome(s);
    home->show();
    advance(*home, 1.0);
    EXPECT_TRUE(home->sessions().cards().empty());  // "No chats yet"

    addChat("one");
    s.refresh();
    ASSERT_EQ(home->sessions().cards().size(), 1u);
    SessionCard& card = *home->sessions().cards()[0];
    advance(*home, 1.5);
    EXPECT_EQ(card.geometry().top(), 8);  // at the top of the well
    EXPECT_EQ(card.toolTip(), card.session().title + " · " + statusLabel(card.session().status));
    // Two minutes on, its time counts up: the new figure rolls in.
    EXPECT_EQ(card.timeText().text(), "now");
    clock.advance(125);
    s.refresh();
    const double counted = clock.now();
    EXPECT_EQ(card.timeText().previous(), "now");
    EXPECT_EQ(card.timeText().text(), "2m");
    EXPECT_NEAR(card.timeText().progress(counted + 0.1), Motion::snappy.progress(0.1), 1e-5);
    EXPECT_EQ(card.timeText().progress(counted + 1), 1);

    const QString working = home->card(1).detail().text();
    s.setDemoMode(true);
    s.refresh();
    const auto cards = home->sessions().cards();
    ASSERT_EQ(cards.size(), 3u);
    // The Sessions card's subtitle counts to its new text over a 0.3 s ease-out.
    const RollingText& detail = home->card(1).detail();
    EXPECT_EQ(detail.previous(), working);
    EXPECT_EQ(detail.text(), "2 waiting for you.");
    EXPECT_NEAR(detail.progress(clock.now() + 0.1), Animation::easeOut(0.3).progress(0.1), 1e-5);
    EXPECT_EQ(detail.progress(clock.now() + 0.31), 1);
    // The cards on show, leaving ones too. (SessionCard has no meta-object of
    // its own, so findChildren cannot tell it apart.)
    auto shownCards = [&] {
        std::vector<SessionCard*> found;
        for (QWidget* child : home->sessions().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (auto* shown = dynamic_cast<SessionCard*>(child)) found.push_back(shown);
        return found;
    };
    // The demo chats that need the user come in on top: they rise from the
    // well's bottom edge as they fade in, and the chat shown before glides
    // down to its new place, all with the list's spring.
    const double t0 = clock.now();
    const auto move = SessionCard::listMove(false);
    const double bottom = home->sessions().height();
    EXPECT_EQ(cards[0]->restTopAt(t0), bottom);
    EXPECT_NEAR(cards[0]->restTopAt(t0 + 0.1), bottom + (8 - bottom) * move.progress(0.1), 1e-3);
    EXPECT_NEAR(cards[0]->insertionAt(t0 + 0.1), move.progress(0.1), 1e-4);
    ASSERT_NE(std::find(cards.begin(), cards.end(), &card), cards.end());
    const double rest = card.restTopAt(t0 + 5);
    EXPECT_GT(rest, 8);
    EXPECT_EQ(card.restTopAt(t0), 8);
    EXPECT_NEAR(card.restTopAt(t0 + 0.1), 8 + (rest - 8) * move.progress(0.1), 1e-3);
    EXPECT_EQ(card.insertionAt(t0), 1);
    advance(*home, 1.5);
    hover(*cards[1], QEvent::HoverEnter);
    advance(*home, 1.5);
    EXPECT_EQ(cards[1]->graphicsEffect(), nullptr);  // the hovered card at full strength
    for (SessionCard* other : {cards[0], cards[2]}) {
        auto* fade = dynamic_cast<ScaleFadeEffect*>(other->graphicsEffect());
        ASSERT_NE(fade, nullptr);
        EXPECT_NEAR(fade->opacity(), 0.55, 0.01);
    }

    // Without the demo chats their cards fade out where they were, then go.
    s.setDemoMode(false);
    s.refresh();
    const double t1 = clock.now();
    std::vector<SessionCard*> leaving;
    for (SessionCard* shown : shownCards())
        if (shown->leaving()) leaving.push_back(shown);
    EXPECT_EQ(leaving.size(), 2u);
    for (SessionCard* gone : leaving) EXPECT_NEAR(gone->insertionAt(t1 + 0.1), 1 - move.progress(0.1), 1e-4);
    advance(*home, 1.5);
    EXPECT_TRUE(eventually([&] { return shownCards().size() == 1; }));
}

TEST_F(HomeDashboardTest, UnderReduceMotionCardsOnlyFadeAndNothingLoops) {
    AppStore& s = openWithAgents();
    gate.setReduceMotion(true);
    auto home = makeHome(s);
    home->show();
    scheduler.advance(0.1);  // appeared, mid-fade
    EXPECT_TRUE(eventually([&] { return home->card(2).geometry().top() == 4 + 209 + 10; }));
    // Once the fades are over, well before settling, nothing draws on.
    scheduler.advance(1.5);
    EXPECT_FALSE(home->settled());
    EXPECT_TRUE(eventually([&] {
        for (Animator* animator : home->findChildren<Animator*>())
            if (animator->running()) return false;
        return true;
    }));
}

TEST_F(HomeDashboardTest, ThePanelsHomeRouteShowsTheDashboardAndOpensPagesForward) {
    AppStore& s = open();
    FakeNavigator navigator;
    PanelPages pages;
    const HomeSources sources{&clock, &scheduler, &gate, &clock};
    pages.home = homePage(s, navigator, [] { return true; }, sources);
    pages.revealOrigin = homeRevealOrigin;
    PanelCard panel(s, navigator, pages, PanelCard::Sources{.scheduler = &scheduler, .clock = &clock, .gate = &gate});
    BentoHome* home = showHome(panel, navigator);
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->appeared());

    BentoCard& agents = home->card(0);
    QTest::mouseClick(&agents, Qt::LeftButton, {}, QPoint(20, agents.height() - 20));
    scheduler.advance(0.11);
    EXPECT_EQ(navigator.route_, Route::agents());
    EXPECT_TRUE(navigator.forward_);

    EXPECT_EQ(homeRevealOrigin(Route::agents(), {440, 540}), QRectF(12, 4, 416, 231));
    EXPECT_EQ(homeRevealOrigin(Route::settings(), {440, 540}), QRectF(249, 245, 179, 283));
    EXPECT_EQ(homeRevealOrigin(Route::session(UUID::random()), {440, 540}), QRectF(12, 245, 227, 283));
}

TEST_F(HomeDashboardTest, APressedCardsPageIsBuiltWhileThePressPlaysAndGrowsAsBuilt) {
    AppStore& s = open(true, true);
    s.setDemoMode(true);
    s.refresh();
    FakeNavigator navigator;
    PanelPages pages;
    pages.home = homePage(s, navigator, [] { return true; }, {&clock, &scheduler, &gate, &clock});
    pages.revealOrigin = homeRevealOrigin;
    std::vector<UUID> built;
    pages.chat = [&built](const UUID& chat, bool, QWidget* parent) {
        built.push_back(chat);
        return new QWidget(parent);
    };
    PanelCard panel(s, navigator, pages, PanelCard::Sources{.scheduler = &scheduler, .clock = &clock, .gate = &gate});
    BentoHome* home = showHome(panel, navigator);
    ASSERT_NE(home, nullptr);
    SessionCard& first = *home->sessions().cards().at(0);
    const UUID chat = first.session().id;

    QTest::mouseClick(&first, Qt::LeftButton, {}, first.rect().center());
    EXPECT_EQ(navigator.route_, Route::home());
    EXPECT_EQ(built, std::vector<UUID>{chat});
    QWidget* page = panel.page();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());  // laid out already
    // Not seen yet, and every click still reaches the dashboard.
    auto* fade = dynamic_cast<ScaleFadeEffect*>(panel.container()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->opacity(), 0);
    EXPECT_TRUE(panel.container()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(panel.dashboard()->testAttribute(Qt::WA_TransparentForMouseEvents));

    scheduler.advance(0.1);
    EXPECT_EQ(navigator.route_, Route::session(chat));
    EXPECT_EQ(panel.page(), page);  // grows as built, not built again
    EXPECT_EQ(built.size(), 1u);
    EXPECT_FALSE(panel.container()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(panel.page()->x(), 0);  // in place, no slide

    // A press whose page never comes leaves nothing behind.
    navigator.back();
    scheduler.advance(1);
    ASSERT_EQ(panel.page(), nullptr);
    announcePage(home->card(2), Route::settings());
    EXPECT_NE(panel.page(), nullptr);
    scheduler.advance(1.01);
    EXPECT_EQ(panel.page(), nullptr);
    EXPECT_FALSE(panel.container()->isVisible());
    // Another page than the one prepared grows in place too.
    announcePage(home->card(2), Route::settings());
    navigator.navigate(Route::agents(), true);
    ASSERT_NE(panel.page(), nullptr);
    EXPECT_EQ(panel.page()->x(), 0);
}

}  // namespace
}  // namespace quillaro::app

namespace quillaro::app {

// A working chat's sheen runs along its card's foot just inside the card's
// outline, never over it, at ratio 1 and 2.
TEST(SessionCardLook, AWorkingChatsSheenStaysInsideItsOutline) {
    ManualClock wall(AgentsIllustrationRules::phaseOrigin + 1.2);  // the sheen halfway across
    MotionGate gate{[](const QWidget&) { return false; }, 200};
    Session chat;
    chat.title = QStringLiteral("Refactoring the store");
    chat.project = QStringLiteral("quillaro");
    chat.status = SessionStatus::working;
    chat.tint = agentTint(Agent::claude);
    QWidget column;
    column.resize(220, 60);
    ManualClock clock(100);
    auto* card = new SessionCard(chat, 0, HomeSources{&clock, nullptr, &gate, &wall}, &column);
    card->setRest(QRectF(0, 0, 200, SessionCard::height), false);
    card->setAppeared(true);
    column.show();
    clock.advance(2);  // it has come in
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->graphicsEffect() || !card->graphicsEffect()->isEnabled(); }, 2000));
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage picture = renderAt(*card, ratio);
        int lowest = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = QColor::fromRgba(picture.pixel(x, y));
                if (c.alpha() > 0 && c.green() > c.red() + 40 && c.green() > c.blue() + 20) lowest = std::max(lowest, y);
            }
        ASSERT_GE(lowest, 0) << "no sheen at ratio " << ratio;
        EXPECT_LT(lowest, (SessionCard::height - 1) * ratio) << "the sheen crosses the outline at ratio " << ratio;
    }
}

}  // namespace quillaro::app
