#include "app/windows/cursor_windows.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <mutex>

#include "app/attachments/attachment_launcher.h"
#include "app/look/palette.h"
#include "app/platform/fake/fake_platform.h"
#include "app/platform/key_map.h"
#include "app/store/listed_chats.h"
#include "app/store/store_fixture.h"
#include "app/windows/alert_chip_view.h"
#include "app/windows/image_preview.h"
#include "app/windows/window_placement.h"
#include "support/agent_sample.h"

namespace quillaro::app {

using quillaro::app::CardKind;
using quillaro::app::CursorWindows;
using quillaro::app::IntroPhase;
using quillaro::app::Route;
using quillaro::app::SessionStatus;
using Event = OutsideInput::Event;
namespace SoundSynth = quillaro::SoundSynth;
namespace WindowPlacement = quillaro::app::WindowPlacement;

namespace {

class WindowsTest : public quillaro::app::StoreTest {
protected:
    WindowsTest() {
        open(false, true);  // the demo chats, demo items allowed
        makeWindows();
    }
    void makeWindows() {
        windows.reset();
        hotkeys = std::make_unique<Hotkeys>(*fake.keys, [this] { return clock.now(); });
        windows = std::make_unique<CursorWindows>(CursorWindows::Services{
            .platform = fake.platform,
            .hotkeys = *hotkeys,
            .store = *store,
            .scheduler = scheduler,
            .clock = clock,
            .onboarding = [this] { ++onboardings; },
            .quit = [this] { ++quits; },
            .version = QStringLiteral("1.2.3"),
            .demoAllowed = true,
            .interfaceSound = [this](SoundSynth::Name::Kind played, float volume) { sounds.emplace_back(played, volume); },
            .alertSound = [this](quillaro::Alert::Kind kind) { alertSounds.push_back(kind); }});
    }
    ~WindowsTest() override { windows.reset(); }
    // The windows over the real service's chats in place of the demo chats.
    // `keycaps`: the global shortcut's, which the chip shows.
    void overTheService(QStringList keycaps = {}) {
        windows.reset();
        open();
        windows = std::make_unique<CursorWindows>(CursorWindows::Services{
            .platform = fake.platform,
            .hotkeys = *hotkeys,
            .store = *store,
            .scheduler = scheduler,
            .clock = clock,
            .version = QStringLiteral("1"),
            .demoAllowed = true,
            .keycaps = [keycaps] { return keycaps; }});
    }

    void advance(double seconds) { scheduler.advance(seconds); }
    // Opens the popup and lets its intro run to the end.
    void openSettled(CardKind kind) {
        windows->open(kind, Route::home());
        advance(2);
    }
    void sendEscape(QWidget* to) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &press);
    }

    FakePlatform fake;
    std::unique_ptr<Hotkeys> hotkeys;
    std::unique_ptr<CursorWindows> windows;
    int onboardings = 0;
    int quits = 0;
    std::vector<std::pair<SoundSynth::Name::Kind, float>> sounds;
    std::vector<quillaro::Alert::Kind> alertSounds;
};

}  // namespace

TEST_F(WindowsTest, TheShortcutOpensAndAPressWithinTheGuardIsIgnored) {
    windows->togglePopup();
    ASSERT_TRUE(windows->popupVisible());
    EXPECT_EQ(windows->cardKind(), CardKind::spotlight);
    QWidget* card = windows->popup()->content();
    // Clicks in other programs are watched, never grabbed; Escape is the popup's own.
    EXPECT_TRUE(fake.outside->watching);
    EXPECT_EQ(fake.keys->grabs, (std::map<int, FakeGlobalKeys::Key>{{Hotkeys::kEscapeId, {KeyMap::kEscape, 0}}}));
    EXPECT_EQ(windows->popup()->windowTitle(), "Quillaro");
    advance(0.5);
    windows->togglePopup();  // 0.5 s after opening: ignored
    EXPECT_TRUE(windows->popupVisible());
    EXPECT_FALSE(windows->closing());
    advance(0.2);
    windows->togglePopup();
    EXPECT_TRUE(windows->closing());
    EXPECT_FALSE(fake.outside->watching);
    EXPECT_TRUE(fake.keys->grabs.empty());
    // Pressed during the fade, the shortcut opens it again.
    windows->togglePopup();
    EXPECT_FALSE(windows->closing());
    advance(0.14);
    EXPECT_TRUE(windows->popupVisible());
    advance(2);
    windows->togglePopup();
    advance(0.14);
    EXPECT_FALSE(windows->popupVisible());
    // The card's views are kept for the next opening.
    EXPECT_EQ(windows->popup()->content(), card);
}

// With the panel open the shortcut closes the panel; the next press opens the popup.
TEST_F(WindowsTest, TheShortcutClosesAnOpenPanelAndThePressAfterOpensThePopup) {
    windows->openPanel();
    advance(2);
    ASSERT_TRUE(windows->popupVisible());
    ASSERT_EQ(windows->cardKind(), CardKind::panel);
    windows->togglePopup();
    advance(0.3);
    EXPECT_FALSE(windows->popupVisible());
    windows->togglePopup();
    EXPECT_TRUE(windows->popupVisible());
    EXPECT_EQ(windows->cardKind(), CardKind::spotlight);
}

TEST_F(WindowsTest, TheSpotlightSitsAQuarterDownTheScreenUnderThePointer) {
    fake.screens->all = {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
    fake.screens->pointerAt = {700, 400};
    windows->togglePopup();
    // In Qt's space: the bar's top 26 % of the visible height below its top (25 px of panel above).
    const QRect geometry = windows->popup()->geometry();
    EXPECT_NEAR(geometry.top() + WindowPlacement::spotlightBar.top(), 25 + 0.26 * 875, 1);
    // The bar-to-arrow span is centred on the screen.
    EXPECT_NEAR(geometry.left() + (WindowPlacement::spotlightBar.left() + WindowPlacement::spotlightArrow.right()) / 2,
                720, 1);
    EXPECT_EQ(windows->popupFrame().size().toSize(), WindowPlacement::spotlightSize.toSize());
    // With a card to keep clear of (the onboarding's), the next opening puts the bar, and the hint above it, below it.
    windows->dismissPopup(false);
    advance(1);
    const QRectF onboarding(380, 190, 680, 560);  // bottom-left space
    windows->keepClearOf = [onboarding] { return std::optional<QRectF>(onboarding); };
    windows->togglePopup();
    EXPECT_NEAR(windows->popupFrame().bottom() - WindowPlacement::spotlightBar.top(),
                onboarding.top() - 8 - WindowPlacement::spotlightToastReach, 1);
}

TEST_F(WindowsTest, IntroTimetableOfBothCards) {
    struct Step {
        double at;
        IntroPhase phase;
        bool lit;
    };
    const std::pair<CardKind, std::vector<Step>> cards[] = {
        {CardKind::spotlight,
         {{0.01, IntroPhase::idle, true},  // the glow is lit as it shows
          {0.02, IntroPhase::glow, true},
          {0.2, IntroPhase::face, true},
          {0.36, IntroPhase::eyes, true},
          {0.6, IntroPhase::morph, false},
          {1.05, IntroPhase::done, false}}},
        {CardKind::panel,
         {{0.02, IntroPhase::glow, true},
          {0.3, IntroPhase::face, true},
          {0.52, IntroPhase::eyes, true},
          {0.95, IntroPhase::morph, false},
          {1.45, IntroPhase::done, false}}},
    };
    for (const auto& [kind, steps] : cards) {
        SCOPED_TRACE(int(kind));
        windows->dismissPopup(false);
        advance(1);
        sounds.clear();
        windows->open(kind, Route::home());
        ASSERT_TRUE(windows->glow() && windows->glow()->isVisible());
        EXPECT_TRUE(windows->popup()->ignoresMouse());
        double elapsed = 0;
        for (const auto& step : steps) {
            advance(step.at - elapsed);
            elapsed = step.at;
            EXPECT_EQ(windows->introPhase(), step.phase) << step.at;
            EXPECT_EQ(windows->glowLit(), step.lit) << step.at;
        }
        EXPECT_FALSE(windows->glow()->isVisible());
        EXPECT_FALSE(windows->popup()->ignoresMouse());
        using Sound = SoundSynth::Name::Kind;
        EXPECT_EQ(sounds, (std::vector<std::pair<Sound, float>>{{Sound::pop, 0.5f}, {Sound::eyesOpen, 0.35f}}));
        sounds.clear();
        // Only the spotlight takes the keyboard for typing; the panel takes it for its keys.
        EXPECT_EQ(windows->activatedForText(), kind == CardKind::spotlight);
        EXPECT_EQ(fake.windows->activated, windows->popup());
        EXPECT_TRUE(windows->popup()->permitsKeyboard());
        fake.windows->activated = nullptr;
    }
}

TEST_F(WindowsTest, ReducedMotionOpensStillAndClosesAtOnce) {
    fake.preferences->set(true, false);
    windows->togglePopup();
    // Ready from the first frame, and nothing of the intro plays after it.
    for (int frame = 0; frame < 60; ++frame) {
        EXPECT_EQ(windows->introPhase(), IntroPhase::done) << frame;
        EXPECT_FALSE(windows->glow() && windows->glow()->isVisible()) << frame;
        EXPECT_FALSE(windows->popup()->ignoresMouse()) << frame;
        advance(1.0 / 60);
    }
    EXPECT_TRUE(sounds.empty());  // the intro's pop and eyes are part of its motion
    windows->togglePopup();
    EXPECT_FALSE(windows->popupVisible());
}

TEST_F(WindowsTest, OutsideClicksCloseAnUnpinnedPopupButDragsDoNot) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool closes;
    };
    const Case cases[] = {
        {"a click", {Event::leftDown, Event::leftUp}, true},
        {"a press alone", {Event::leftDown}, false},
        {"press, drag, release", {Event::leftDown, Event::leftDrag, Event::leftUp}, false},
        {"a release without a press", {Event::leftUp}, false},
        {"the right button", {Event::otherDown}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openSettled(CardKind::panel);
        ASSERT_TRUE(fake.outside->watching);
        for (auto event : c.events) fake.outside->send(event);
        EXPECT_EQ(windows->closing(), c.closes);
        windows->dismissPopup(false);
        advance(1);
        EXPECT_FALSE(fake.outside->watching);
    }
    // Pinned: nothing closes it.
    openSettled(CardKind::panel);
    windows->togglePinned();
    fake.outside->send(Event::leftDown);
    fake.outside->send(Event::leftUp);
    fake.outside->send(Event::otherDown);
    EXPECT_TRUE(windows->popupVisible());
    EXPECT_FALSE(windows->closing());
}

TEST_F(WindowsTest, DraggingPinsAndTheButtonUnpins) {
    openSettled(CardKind::panel);
    // A move the app makes itself does not pin.
    windows->toggleExpanded();
    EXPECT_FALSE(windows->pinned());
    windows->armDrag();
    windows->popup()->move(windows->popup()->pos() + QPoint(40, 30));
    EXPECT_TRUE(windows->pinned());
    // Pinned, Escape is no longer the popup's: it goes to the program with the keyboard.
    EXPECT_FALSE(fake.keys->press(Hotkeys::kEscapeId));
    EXPECT_FALSE(windows->closing());
    windows->togglePinned();
    EXPECT_FALSE(windows->pinned());
    EXPECT_TRUE(fake.keys->press(Hotkeys::kEscapeId));
    EXPECT_TRUE(windows->closing());
}

TEST_F(WindowsTest, APinnedCardGrowsFromItsTopLeftCorner) {
    fake.preferences->set(true, false);  // resizes at once
    fake.screens->pointerAt = {300, 700};
    openSettled(CardKind::panel);
    windows->togglePinned();
    const QRectF before = windows->popupFrame();
    windows->toggleExpanded();
    const QRectF after = windows->popupFrame();
    // Bottom-left space: the top edge is the frame's greatest y.
    EXPECT_EQ(QPointF(after.left(), after.bottom()), QPointF(before.left(), before.bottom()));
    EXPECT_EQ(after.size(), WindowPlacement::expandedPanelSize);
}

// Under a compositor the panel card's window keeps a margin around the card
// for its shadow, and clicks there go through; the card itself lies where
// it lies without one. The spotlight keeps no margin.
TEST_F(WindowsTest, ThePanelsWindowKeepsAMarginForItsShadowOnlyUnderACompositor) {
    fake.screens->pointerAt = {500, 600};
    std::optional<QRectF> card;
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited);
        fake.windows->composited = composited;
        openSettled(CardKind::panel);
        const int margin = composited ? WindowPlacement::panelShadowMargin : 0;
        EXPECT_EQ(windows->cardMargin(), margin);
        EXPECT_EQ(fake.windows->shadowMargin[windows->popup()], margin);
        const QRectF frame = windows->popupFrame();
        if (card) {
            EXPECT_EQ(frame, *card);
        }
        card = frame;
        EXPECT_EQ(windows->popup()->frame(fake.screens->space()), frame.adjusted(-margin, -margin, margin, margin));
        windows->dismissPopup(false);
        advance(1);
    }
    // Right of and below the pointer, as the placement puts it.
    EXPECT_EQ(*card, QRectF(508, 52, 440, 540));
    openSettled(CardKind::spotlight);
    EXPECT_EQ(windows->cardMargin(), 0);
    EXPECT_EQ(fake.windows->shadowMargin[windows->popup()], 0);
}

TEST_F(WindowsTest, ExpandingTurnsTheChatIntoTheSelectionAndBack) {
    fake.preferences->set(true, false);
    openSettled(CardKind::panel);
    const auto chat = store->sessions().front().id;
    windows->openSession(chat);
    windows->toggleExpanded();
    EXPECT_EQ(windows->route(), Route::sessions());
    EXPECT_EQ(windows->selectedSession(), chat);
    windows->toggleExpanded();
    EXPECT_EQ(windows->route(), Route::session(chat));
    // On the agents page with no selection: the first chat needing the user.
    windows->navigate(Route::agents(), true);
    windows->goHome();
    windows->navigate(Route::agents(), true);
    windows->toggleExpanded();
    EXPECT_EQ(windows->route(), Route::agents());
    EXPECT_EQ(windows->selectedSession(), store->needsYou().front().id);
}

TEST_F(WindowsTest, EscapeClosesThePreviewSessionWindowOrPopupInThatOrder) {
    openSettled(CardKind::panel);
    windows->togglePinned();  // so that the session window leaves it open
    const auto chat = store->sessions().front().id;
    windows->openSessionWindow(chat, QRectF());
    ASSERT_NE(windows->sessionWindow(chat), nullptr);
    sendEscape(windows->sessionWindow(chat));
    EXPECT_EQ(windows->sessionWindow(chat), nullptr);
    EXPECT_TRUE(windows->popupVisible());
    EXPECT_FALSE(windows->closing());
    sendEscape(windows->popup());
    EXPECT_FALSE(windows->closing()) << "a pinned popup stays";
    windows->togglePinned();
    sendEscape(windows->popup());
    EXPECT_TRUE(windows->closing());
}

// In the panel Escape goes back a page (a chat to the list it came from, a
// page to the dashboard) and closes the panel only from the dashboard.
TEST_F(WindowsTest, EscapeInThePanelGoesBackAPageBeforeItCloses) {
    openSettled(CardKind::panel);
    windows->navigate(Route::sessions(), true);
    windows->openSession(store->sessions().front().id);
    sendEscape(windows->popup());
    EXPECT_EQ(windows->route(), Route::sessions());
    sendEscape(windows->popup());
    EXPECT_EQ(windows->route(), Route::home());
    EXPECT_FALSE(windows->closing());
    sendEscape(windows->popup());
    EXPECT_TRUE(windows->closing());
}

// A chat's window still fading out when the windows go (the app quits) goes
// with them, rather than stay on screen with no one to close it.
TEST_F(WindowsTest, AChatsWindowStillFadingOutGoesWithTheWindows) {
    const auto chat = store->sessions().front().id;
    windows->openSessionWindow(chat, QRectF());
    QPointer<QWidget> window = windows->sessionWindow(chat);
    sendEscape(window);
    ASSERT_EQ(windows->sessionWindow(chat), nullptr);
    ASSERT_TRUE(window && window->isVisible());
    windows.reset();
    EXPECT_TRUE(window.isNull());
}

TEST_F(WindowsTest, SessionWindowsCascadeAndOpenOnce) {
    fake.preferences->set(true, false);
    const QRectF from(600, 500, 10, 10);
    const auto& chats = store->sessions();
    for (int i = 0; i < 3; ++i) windows->openSessionWindow(chats[size_t(i)].id, from);
    windows->openSessionWindow(chats[0].id, from);
    EXPECT_EQ(windows->sessionWindowCount(), 3u);
    const QRect first = windows->sessionWindow(chats[0].id)->geometry();
    const QRect third = windows->sessionWindow(chats[2].id)->geometry();
    const int twoSteps = static_cast<int>(2 * WindowPlacement::sessionCascade);
    EXPECT_EQ(third.topLeft() - first.topLeft(), QPoint(twoSteps, twoSteps));  // right and lower
    EXPECT_EQ(first.size(), WindowPlacement::sessionWindowSize.toSize());
    EXPECT_EQ(windows->sessionWindow(chats[0].id)->windowTitle(), "Quillaro session");
    // The hint about dragging shows once, a second after the first window.
    advance(1);
    ASSERT_TRUE(windows->notices().current());
    EXPECT_EQ(windows->notices().current()->text, "Hold the top bar and drag to move this window");
    EXPECT_TRUE(fake.defaults->boolValue("hint.window"));
    windows->closeSessionWindow(chats[0].id);
    windows->closeSessionWindow(chats[0].id);
    EXPECT_EQ(windows->sessionWindowCount(), 2u);
}

TEST_F(WindowsTest, NavigationRemembersWhereAChatWasOpenedFrom) {
    openSettled(CardKind::panel);
    const auto chat = store->sessions().front().id;
    windows->navigate(Route::sessions(), true);
    windows->openSession(chat);
    EXPECT_EQ(windows->currentSession()->id, chat);
    windows->back();
    EXPECT_EQ(windows->route(), Route::sessions());
    EXPECT_FALSE(windows->navForward());
    windows->back();
    EXPECT_EQ(windows->route(), Route::home());
    windows->openSession(chat);
    windows->back();
    EXPECT_EQ(windows->route(), Route::home());
    windows->back();
    EXPECT_EQ(windows->route(), Route::home());
}

TEST_F(WindowsTest, FlashesAreReplacedAndClearedAfterTheirOwnTime) {
    windows->flash(QStringLiteral("first"));
    advance(1);
    windows->flash(QStringLiteral("second"));
    EXPECT_EQ(windows->notices().current()->text, "second");
    advance(1.5);  // 2.5 s after the first
    ASSERT_TRUE(windows->notices().current());
    advance(0.7);
    EXPECT_FALSE(windows->notices().current());
}

TEST_F(WindowsTest, AHintShowsOnlyOnceEvenWithinItsDelay) {
    windows->hintOnce("bar", "Hold the bar anywhere and drag to move it", std::nullopt);
    windows->hintOnce("bar", "Hold the bar anywhere and drag to move it", std::nullopt);
    EXPECT_TRUE(fake.defaults->boolValue("hint.bar"));
    EXPECT_FALSE(windows->notices().current());
    advance(1);
    EXPECT_EQ(windows->notices().current()->text, "Hold the bar anywhere and drag to move it");
    advance(3);
    windows->hintOnce("bar", "Hold the bar anywhere and drag to move it", std::nullopt);
    advance(1);
    EXPECT_FALSE(windows->notices().current());
}

TEST_F(WindowsTest, PanelKeysOnlyOnASettledPanel) {
    const size_t listed = store->needsYou().size() + store->active().size() + store->recent().size();
    ASSERT_GE(listed, 5u);
    windows->open(CardKind::panel, Route::home());
    EXPECT_TRUE(windows->panelKeys().empty());  // still in its intro
    advance(2);
    EXPECT_EQ(windows->panelKeys().size(), std::min<size_t>(listed, 9));
    EXPECT_EQ(hotkeys->panelCodes(), windows->panelKeys());
    // A chat that needs permission adds Return and D.
    windows->openSession(store->needsYou().front().id);
    auto keys = windows->panelKeys();
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[keys.size() - 2], KeyMap::kReturn);
    EXPECT_EQ(keys.back(), KeyMap::kD);
    // Pinned, the keys typed into it still act: its hints stay true.
    windows->togglePinned();
    EXPECT_EQ(windows->panelKeys(), keys);
    EXPECT_EQ(hotkeys->panelCodes(), keys);
    // The spotlight has none, and a digit there does nothing.
    windows->dismissPopup(false);
    advance(1);
    openSettled(CardKind::spotlight);
    EXPECT_TRUE(windows->panelKeys().empty());
    windows->panelKey(KeyMap::kDigits[0]);
    EXPECT_EQ(windows->route(), Route::home());
}

// The panel's keys belong to the panel card alone: never to a chat's own
// window or the spotlight.
TEST_F(WindowsTest, OnlyThePanelCardTakesPanelKeys) {
    QWidget elsewhere;
    EXPECT_FALSE(windows->takesPanelKeys(elsewhere));
    openSettled(CardKind::panel);
    QWidget* inside = windows->popup()->content();
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(windows->takesPanelKeys(*inside));
    EXPECT_FALSE(windows->takesPanelKeys(elsewhere));
    windows->dismissPopup(false);
    EXPECT_FALSE(windows->takesPanelKeys(*windows->popup())) << "closing";
    advance(1);
    openSettled(CardKind::spotlight);
    EXPECT_FALSE(windows->takesPanelKeys(*windows->popup()->content()));
}

TEST_F(WindowsTest, EachDigitOpensTheChatThePanelsListNumbersWithIt) {
    const auto listed = listedChats(store->sessions());
    ASSERT_GE(listed.size(), 3u);
    for (size_t i = 0; i < std::min<size_t>(listed.size(), 9); ++i) {
        openSettled(CardKind::panel);
        windows->panelKey(KeyMap::kDigits[i]);
        EXPECT_EQ(windows->route(), Route::session(listed[i]->id)) << "digit " << i + 1;
        windows->dismissPopup(false);
        advance(1);
    }
}

TEST_F(WindowsTest, ReturnAllowsTheShownRequestAndSaysSo) {
    openSettled(CardKind::panel);
    const auto request = store->needsYou().front();
    ASSERT_EQ(request.status, SessionStatus::needsPermission);
    windows->openSession(request.id);
    windows->panelKey(KeyMap::kReturn);
    ASSERT_TRUE(windows->notices().current());
    EXPECT_TRUE(windows->notices().current()->text.startsWith("Allowed"));
    EXPECT_EQ(windows->notices().receipt(request.id), windows->notices().current()->text) << "the chat's own receipt";
    // Answered already: no second "Allowed", the notice says it had closed.
    windows->decide(request.id, true);
    EXPECT_FALSE(windows->notices().current()->text.startsWith("Allowed"));
    EXPECT_EQ(windows->notices().current()->tone, quillaro::app::NoticeTone::bad);
}

TEST_F(WindowsTest, TheTrayMenuAndItsAttentionIcon) {
    windows->buildMenu();
    ASSERT_TRUE(fake.tray->shown);
    QStringList texts;
    for (QAction* action : windows->menu()->actions())
        if (!action->isSeparator()) texts << action->text();
    EXPECT_EQ(texts, QStringList({"Quillaro 1.2.3", "Open at cursor", "Open panel…", "Replay onboarding", "Agents…",
                                  "Settings…", "Show demo sessions", "Demo alert", "Quit Quillaro"}));
    EXPECT_FALSE(windows->menu()->actions().front()->isEnabled());
    // A tray shows it: the panel offers no second copy.
    EXPECT_EQ(windows->menuWithoutTray(), nullptr);
    QAction* demo = windows->menu()->actions()[7];
    ASSERT_EQ(demo->text(), "Show demo sessions");
    const bool before = store->demoMode();
    EXPECT_EQ(demo->isChecked(), before);
    demo->trigger();
    EXPECT_EQ(demo->isChecked(), store->demoMode());
    EXPECT_NE(store->demoMode(), before);
    demo->trigger();

    // The icon is drawn again only when the waiting count changes.
    const int waiting = int(store->needsYou().size());
    ASSERT_GT(waiting, 0);
    windows->refresh();
    EXPECT_EQ(fake.tray->iconChanges, 1);
    EXPECT_EQ(fake.tray->toolTip, QStringLiteral("%1 waiting for you").arg(waiting));
    windows->refresh();
    EXPECT_EQ(fake.tray->iconChanges, 1);

    windows->menu()->actions().back()->trigger();  // Quit Quillaro
    EXPECT_EQ(quits, 1);
    windows->menu()->actions()[6]->trigger();  // Settings…
    advance(0);
    EXPECT_TRUE(windows->popupVisible());
    EXPECT_EQ(windows->cardKind(), CardKind::panel);
    EXPECT_EQ(windows->route(), Route::settings());
    windows->menu()->actions()[5]->trigger();  // Agents…
    advance(0);
    EXPECT_EQ(windows->route(), Route::agents());

    // Without a tray host the same menu is the panel's to offer.
    fake.tray->available = false;
    EXPECT_EQ(windows->menuWithoutTray(), windows->menu());
}

TEST_F(WindowsTest, ADemoAlertGlowsAndShowsTheChipThatOpensThePopup) {
    fake.screens->pointerAt = {1300, 20};  // near the bottom-right corner
    windows->demoAlert(SessionStatus::needsPermission);
    ASSERT_TRUE(windows->glow() && windows->glow()->isVisible());
    ASSERT_TRUE(windows->chip() && windows->chip()->isVisible());
    EXPECT_EQ(windows->chip()->windowTitle(), "Quillaro alert");
    ASSERT_EQ(windows->chipItems().size(), 1u);
    // The face wears the chat's own colour (a demo chat's may be another agent's), as the panel shows that chat.
    const auto shown = store->session(windows->chipItems()[0].sessionID);
    ASSERT_TRUE(shown);
    EXPECT_EQ(windows->chipItems()[0].tint, shown->tint);
    // Left of and above the pointer.
    const QRectF chip = windows->chip()->frame(fake.screens->space());
    EXPECT_EQ(chip, QRectF(1300 - 320 - 12, 34, 320, 48));
    EXPECT_TRUE(windows->glowLit());  // lit as it shows, not a moment later
    advance(1.8);
    EXPECT_FALSE(windows->glow()->isVisible());
    // A preview asks nothing of the user: it goes by itself after 15 s, later
    // while the pointer rests on it.
    advance(10);
    EXPECT_TRUE(windows->chip()->isVisible());
    windows->setChipHovered(true);
    advance(10);
    EXPECT_TRUE(windows->chip()->isVisible());
    windows->setChipHovered(false);
    advance(1.5);
    EXPECT_FALSE(windows->chip()->isVisible());
    EXPECT_TRUE(windows->chipItems().empty());

    windows->demoAlert(SessionStatus::needsPermission);
    ASSERT_TRUE(windows->chip()->isVisible());
    windows->openFromChip();
    EXPECT_FALSE(windows->chip()->isVisible());
    advance(0);
    EXPECT_TRUE(windows->popupVisible());
}

// The preview plays the alert's own sound while Sound is on, whatever the
// kind; with the highlight off it does nothing at all.
TEST_F(WindowsTest, ADemoAlertPlaysItsSoundWhileSoundIsOn) {
    using Kind = quillaro::Alert::Kind;
    store->settings().setGlowEnabled(true);
    store->settings().setSoundEnabled(true);
    for (auto status : {SessionStatus::needsPermission, SessionStatus::waitingReply, SessionStatus::finished,
                        SessionStatus::error})
        windows->demoAlert(status);
    EXPECT_EQ(alertSounds, (std::vector<Kind>{Kind::needsPermission, Kind::waitingReply, Kind::finished, Kind::error}));
    alertSounds.clear();
    store->settings().setSoundEnabled(false);
    windows->demoAlert(SessionStatus::finished);
    EXPECT_TRUE(alertSounds.empty());
    store->settings().setSoundEnabled(true);
    store->settings().setGlowEnabled(false);
    windows->demoAlert(SessionStatus::finished);
    EXPECT_TRUE(alertSounds.empty());
}

// A notification's review opens the popup at the pointer on that chat; the
// next opening is an ordinary one again.
TEST_F(WindowsTest, OpeningOnAChatRemembersItForThatOpeningOnly) {
    int closed = 0;
    windows->onClosed = [&] { ++closed; };
    const auto chat = store->needsYou().front().id;
    windows->openOnChat(chat);
    advance(0);
    ASSERT_TRUE(windows->popupVisible());
    EXPECT_EQ(windows->cardKind(), CardKind::spotlight);
    EXPECT_EQ(windows->openedOn(), chat);
    advance(2);
    windows->dismissPopup(false);
    advance(1);
    EXPECT_EQ(closed, 1);
    openSettled(CardKind::spotlight);
    EXPECT_FALSE(windows->openedOn());
}

TEST_F(WindowsTest, AChipClickWithThePopupPinnedOpensTheChatsWindow) {
    openSettled(CardKind::panel);
    windows->togglePinned();
    windows->demoAlert(SessionStatus::waitingReply);
    const auto chat = windows->chipItems().front().sessionID;
    windows->openFromChip();
    EXPECT_NE(windows->sessionWindow(chat), nullptr);
    EXPECT_TRUE(windows->popupVisible());
}

// The glow keeps its window and its view from one glow to the next, and takes
// the pointer's picture again only once the display has shown another cursor:
// alerts and the popup's opening around one arrow take it once.
TEST_F(WindowsTest, TheGlowKeepsItsViewAndTakesThePointersPictureAgainOnlyAfterTheCursorChanged) {
    const auto arrow = [](int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        return OutsideInput::Cursor{image, QPointF(2, 3)};
    };
    // The glow's window around an arrow of this size.
    const auto around = [](int width, int height) {
        const int grown = int(2 * WindowPlacement::glowGrowth);
        return QSize(width + grown, height + grown);
    };
    fake.outside->changeCursor(arrow(16, 24));
    windows->glowOnly(quillaro::GlowColor::amber);
    ASSERT_TRUE(windows->glow() && windows->glow()->isVisible());
    QWidget* view = windows->glow()->content();
    ASSERT_TRUE(view);
    advance(2);
    ASSERT_FALSE(windows->glow()->isVisible());
    windows->open(CardKind::spotlight, Route::home());
    EXPECT_TRUE(windows->glow()->isVisible());
    advance(2);
    windows->dismissPopup(false);
    advance(1);
    windows->glowOnly(quillaro::GlowColor::blue);
    EXPECT_TRUE(windows->glow()->isVisible());
    EXPECT_EQ(fake.outside->cursorsTaken, 1);
    EXPECT_EQ(windows->glow()->content(), view);
    EXPECT_EQ(windows->glow()->size(), around(16, 24));
    advance(2);

    fake.outside->changeCursor(arrow(32, 40));
    windows->glowOnly(quillaro::GlowColor::amber);
    EXPECT_EQ(fake.outside->cursorsTaken, 2);
    EXPECT_EQ(windows->glow()->content(), view);
    // The window and the halo it hosts surround the new arrow.
    EXPECT_EQ(windows->glow()->size(), around(32, 40));
    EXPECT_EQ(view->sizeHint(), around(32, 40));
}

TEST_F(WindowsTest, ThePopupTakesNoGlowDuringItsIntroAndAFinishedDemoShowsNoChip) {
    windows->open(CardKind::spotlight, Route::home());
    windows->glowOnly(quillaro::GlowColor::red);
    EXPECT_NE(windows->glowColor(), QColor(Palette::red()));
    advance(2);
    windows->demoAlert(SessionStatus::finished);
    EXPECT_TRUE(windows->glow()->isVisible());
    EXPECT_FALSE(windows->chip() && windows->chip()->isVisible());
}

// A picture preview in front: the popup stays on clicks elsewhere and Escape
// closes only the preview; from 0.5 s after the preview closed, clicks count again.
class WindowsWithPreviewTest : public WindowsTest {
protected:
    WindowsWithPreviewTest() {
        windows.reset();
        windows = std::make_unique<CursorWindows>(CursorWindows::Services{
            .platform = fake.platform,
            .hotkeys = *hotkeys,
            .store = *store,
            .scheduler = scheduler,
            .clock = clock,
            .preview = &preview,
            .version = QStringLiteral("1"),
            .demoAllowed = true});
    }
    ~WindowsWithPreviewTest() override { windows.reset(); }

    bool showPicture() {
        const QString path = QString::fromStdString((attachments.folder() / "1-shot.png").string());
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(path, "PNG");
        QSignalSpy shown(&preview, &quillaro::app::ImagePreview::opened);
        preview.show(path);
        return shown.wait(5000);
    }
    void click() {
        fake.outside->send(Event::leftDown);
        fake.outside->send(Event::leftUp);
    }

    quillaro::app::Attachments attachments{paths};
    quillaro::app::AttachmentLauncher launcher{*fake.workspace};
    quillaro::app::ImagePreview preview{attachments, launcher, *fake.screens, *fake.windows, clock};
};

TEST_F(WindowsWithPreviewTest, ClicksElsewhereWaitHalfASecondAfterThePreview) {
    openSettled(CardKind::panel);
    ASSERT_TRUE(showPicture());
    windows->escape();  // the Escape key while the preview shows
    EXPECT_EQ(preview.panel(), nullptr);
    EXPECT_TRUE(windows->popupVisible());
    EXPECT_FALSE(windows->closing());
    // A click elsewhere closes the preview, not the popup behind it.
    ASSERT_TRUE(showPicture());
    click();
    EXPECT_EQ(preview.panel(), nullptr);
    EXPECT_FALSE(windows->closing());
    clock.advance(0.4);
    click();
    EXPECT_FALSE(windows->closing());
    clock.advance(0.1);
    click();
    EXPECT_TRUE(windows->closing());
}

// Opened from a chat's window with the popup hidden, or over a pinned popup,
// the preview still closes on a press or Escape in another program; only the
// preview goes, and the watch of other programs and the hold on Escape end with it.
TEST_F(WindowsWithPreviewTest, APressOrEscapeElsewhereClosesThePreviewWhicheverWindowOpenedIt) {
    const auto chat = store->sessions().front().id;
    windows->openSessionWindow(chat, QRectF());
    ASSERT_FALSE(windows->popupVisible());
    struct Case {
        std::optional<Event> press;  // none: Escape
        bool pinnedPopup;
    };
    for (const Case& c : {Case{Event::leftDown, false}, Case{Event::otherDown, false}, Case{std::nullopt, false},
                          Case{Event::leftDown, true}, Case{std::nullopt, true}}) {
        SCOPED_TRACE((c.press ? int(*c.press) : -1) * 10 + c.pinnedPopup);
        if (c.pinnedPopup && !windows->pinned()) {
            openSettled(CardKind::panel);
            windows->togglePinned();
        }
        ASSERT_TRUE(showPicture());
        EXPECT_TRUE(fake.outside->watching);
        EXPECT_TRUE(hotkeys->escapeGrabbed());
        if (c.press) fake.outside->send(*c.press);
        else EXPECT_TRUE(fake.keys->press(Hotkeys::kEscapeId));
        EXPECT_EQ(preview.panel(), nullptr);
        EXPECT_EQ(fake.outside->watching, c.pinnedPopup);
        EXPECT_FALSE(hotkeys->escapeGrabbed());
        EXPECT_NE(windows->sessionWindow(chat), nullptr);
        EXPECT_EQ(windows->popupVisible(), c.pinnedPopup);
        EXPECT_FALSE(windows->closing());
        clock.advance(1);
    }
}

TEST_F(WindowsTest, AReplyToAChatThatCannotBeContinuedSaysWhereToGo) {
    const auto& chats = store->sessions();
    auto over = std::find_if(chats.begin(), chats.end(), [](const quillaro::app::Session& s) {
        return s.agent == quillaro::app::Agent::antigravity && s.status == SessionStatus::finished;
    });
    ASSERT_NE(over, chats.end());
    EXPECT_FALSE(windows->reply(over->id, "go on"));
    EXPECT_EQ(windows->notices().receipt(over->id),
              "Antigravity chats can't be restarted from Quillaro yet · open it to carry on");
    EXPECT_FALSE(windows->pendingSend());
}

TEST_F(WindowsTest, TheKeyboardGoesBackOnlyAfterTheSpotlightTookIt) {
    fake.windows->otherActive = 42;
    windows->togglePopup();
    advance(2);  // the spotlight took the keyboard for typing
    EXPECT_EQ(fake.windows->activated, windows->popup());
    windows->togglePopup();
    EXPECT_EQ(fake.windows->restored, 42u);

    // A click elsewhere gives the keyboard to where the user clicked instead.
    fake.windows->restored.reset();
    advance(1);
    windows->togglePopup();
    advance(2);
    fake.outside->send(Event::otherDown);
    EXPECT_TRUE(windows->closing());
    EXPECT_FALSE(fake.windows->restored);
}

TEST_F(WindowsTest, AChatsFirstAlertShowsItsChipBeforeTheStoreListedIt) {
    overTheService();  // which knows the chat before the store lists it
    const auto key = addChat("first-ask");
    ASSERT_FALSE(listed(key));
    quillaro::Alert alert;
    alert.kind = quillaro::Alert::Kind::needsPermission;
    alert.key = key;
    alert.title = "Run make";
    quillaro::AlertDelivery delivery;
    delivery.chip = true;
    windows->presentAlert(alert, delivery);
    ASSERT_EQ(windows->chipItems().size(), 1u);
    EXPECT_EQ(windows->chipItems().front().sessionID, listed(key)->id);
}

// The lists were made while the chat worked, and its reply request came
// after: the chip shows the request and the next refresh keeps it.
TEST_F(WindowsTest, AChipOutlivesTheRefreshAfterAListMadeBeforeItsRequest) {
    overTheService();
    const auto key = addChat("turn-ended");
    store->refresh();
    ASSERT_EQ(listed(key)->status, SessionStatus::working);
    quillaro::PendingRequest request;
    request.id = quillaro::UUID::random();
    request.kind = quillaro::PendingKind::reply;
    request.title = "Finished";
    request.deadline = clock.now() + 300;
    service->store().addPending(request, key);
    quillaro::Alert alert;
    alert.kind = quillaro::Alert::Kind::waitingReply;
    alert.key = key;
    alert.requestId = request.id;
    quillaro::AlertDelivery delivery;
    delivery.chip = true;
    windows->presentAlert(alert, delivery);
    windows->refresh();
    ASSERT_TRUE(windows->chip()->isVisible());
    ASSERT_EQ(windows->chipItems().size(), 1u);
    EXPECT_EQ(windows->chipItems().front().sessionID, listed(key)->id);
}

TEST_F(WindowsTest, AChipWhoseChatsWereAnsweredElsewhereHidesOnTheNextRefresh) {
    windows->demoAlert(SessionStatus::needsPermission);
    ASSERT_TRUE(windows->chip()->isVisible());
    const auto chat = windows->chipItems().front().sessionID;
    windows->refresh();
    EXPECT_TRUE(windows->chip()->isVisible());
    ASSERT_TRUE(store->decide(chat, true));
    windows->refresh();
    EXPECT_FALSE(windows->chip()->isVisible());
    EXPECT_TRUE(windows->chipItems().empty());
}

// The chip over the real service's chats, pointed at through its window's own
// mouse and leave events.
class ChipTest : public WindowsTest {
protected:
    ChipTest() {
        overTheService();
        elsewhere.setGeometry(600, 600, 50, 50);
        elsewhere.show();
    }
    // An alert with the chip for a chat of the service; a note when
    // informational; with the glow when a colour is given.
    void alert(const std::string& chat, bool informational, std::optional<quillaro::GlowColor> glow = std::nullopt) {
        quillaro::Alert alert;
        alert.kind = informational ? quillaro::Alert::Kind::finished : quillaro::Alert::Kind::waitingReply;
        alert.key = {quillaro::AgentKind::claude, chat};
        alert.title = informational ? "Done with " + chat : "Waiting on " + chat;
        alert.informational = informational;
        quillaro::AlertDelivery delivery;
        delivery.chip = true;
        delivery.glow = glow;
        windows->presentAlert(alert, delivery);
    }
    bool chipShown() const { return windows->chip() && windows->chip()->isVisible(); }
    // The pointer comes from another window onto the chip, and goes back
    // (the chip's window told it left, as the desktop tells it).
    void pointAtChip() {
        QTest::mouseMove(elsewhere.windowHandle(), QPoint(10, 10));
        QTest::mouseMove(windows->chip()->windowHandle(), QPoint(100, 24));
    }
    void pointElsewhere() {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(windows->chip()->windowHandle(), &leave);
        QTest::mouseMove(elsewhere.windowHandle(), QPoint(10, 10));
    }

    QWidget elsewhere;
};

TEST_F(ChipTest, AChipOfNotesHidesAfter15SecondsButNotUnderThePointer) {
    addChat("a");
    addChat("b");
    alert("a", true);
    alert("b", true);
    ASSERT_EQ(windows->chipItems().size(), 2u);
    advance(14.9);
    EXPECT_TRUE(chipShown());
    advance(0.2);
    EXPECT_FALSE(chipShown());

    // Under the pointer it stays, looking again every 1.5 s, and goes at the first look after the pointer left.
    alert("a", true);
    advance(5);
    pointAtChip();
    advance(10.1);
    EXPECT_TRUE(chipShown());
    advance(1.5 * 3);
    EXPECT_TRUE(chipShown());
    pointElsewhere();
    advance(1.3);  // the next look comes 1.5 s after the one before the pointer left
    EXPECT_TRUE(chipShown());
    advance(0.2);
    EXPECT_FALSE(chipShown());
    EXPECT_TRUE(windows->chipItems().empty());
}

TEST_F(ChipTest, AChipWithAnEntryThatAsksStaysAndItsNotesOutliveTheAnsweredChats) {
    addChat("told");
    addChat("asks");
    alert("told", true);
    alert("asks", false);
    ASSERT_EQ(windows->chipItems().size(), 2u);
    advance(20);
    EXPECT_TRUE(chipShown());
    // Neither chat waits any more: the entry that asked goes, the note stays.
    windows->refresh();
    ASSERT_TRUE(chipShown());
    ASSERT_EQ(windows->chipItems().size(), 1u);
    EXPECT_TRUE(windows->chipItems().front().note);
    // Left with notes only, the chip hides by itself like any chip of notes.
    advance(15.1);
    EXPECT_FALSE(chipShown());
}

// The real Claude Code's two background sub-agents ask for permission and its
// main agent's turn ends beside them: the chat still waits for the two
// permissions, so the chip says it needs permission (not that it finished),
// and the tray counts each request that waits for the user.
TEST_F(ChipTest, AWaitingPermissionOutranksTheFinishedTurnAndTheTrayCountsEachRequest) {
    std::mutex lock;
    std::vector<quillaro::Alert> alerts;
    service->setOnAlert([&](const quillaro::Alert& alert) {
        std::lock_guard guard(lock);
        alerts.push_back(alert);
    });
    ASSERT_TRUE(service->start().ok());
    windows->buildMenu();
    const quillaro::SessionKey key{quillaro::AgentKind::claude, "twins"};
    auto twin = [&](const char* agentId, const char* command) {
        auto payload = quillaro::testing::agentSample("claude", "PermissionRequest-subagent.json", key.id, command);
        payload.set("agent_id", quillaro::JSONValue::string(agentId));
        return hook("PermissionRequest", payload.compact());
    };
    // Each alert as the application presents it, once its request is held.
    size_t presented = 0;
    auto heldThenPresented = [&](size_t held) {
        ASSERT_TRUE(eventually([&] {
            std::lock_guard guard(lock);
            return alerts.size() == held;
        }));
        for (; presented < held; ++presented) {
            quillaro::AlertDelivery delivery;
            delivery.chip = true;
            windows->presentAlert(alerts[presented], delivery);
        }
    };
    auto first = twin("a25e4d11a2e3b5f41", "touch twin1.txt");
    heldThenPresented(1);
    auto second = twin("a2152f66115a17d55", "touch twin2.txt");
    heldThenPresented(2);
    auto stop = hook("Stop", quillaro::testing::agentSample("claude", "Stop-background_tasks.json", key.id).compact());
    heldThenPresented(3);
    ASSERT_TRUE(alerts[2].turnEnded);
    windows->refresh();

    ASSERT_EQ(service->store().session(key)->pending.size(), 3u);
    EXPECT_EQ(chipHeadline(windows->chipItems()), QStringLiteral("Claude Code \u00B7 needs permission"));
    EXPECT_EQ(chipAccent(windows->chipItems()), Palette::amber());
    EXPECT_EQ(fake.tray->toolTip, QStringLiteral("3 waiting for you"));

    service->stop();  // lets the held helpers go
    for (auto* run : {&first, &second, &stop}) EXPECT_EQ(run->get().exitCode, 0);
}

// Two chats wait and one of them is answered: the chip, which counted them,
// now names the one left and widens to show its whole headline beside the
// shortcut's key caps, at both ratios.
TEST_F(ChipTest, AChipLeftWithOneChatWidensToItsWholeHeadline) {
    const QStringList keycaps{"Ctrl", "Alt", "Space"};
    overTheService(keycaps);
    const auto asks = addChat("asks");
    addChat("answered");
    quillaro::PendingRequest request;
    request.id = quillaro::UUID::random();
    request.kind = quillaro::PendingKind::permission;
    request.title = "Run make";
    request.deadline = clock.now() + 300;
    service->store().addPending(request, asks);
    quillaro::Alert permission;
    permission.kind = quillaro::Alert::Kind::needsPermission;
    permission.key = asks;
    permission.requestId = request.id;
    permission.title = "Run make";
    quillaro::AlertDelivery delivery;
    delivery.chip = true;
    windows->presentAlert(permission, delivery);
    alert("answered", false);
    ASSERT_EQ(windows->chipItems().size(), 2u);
    ASSERT_TRUE(chipShown());
    const QRect before = windows->chip()->geometry();
    windows->refresh();
    ASSERT_EQ(windows->chipItems().size(), 1u);
    EXPECT_EQ(chipHeadline(windows->chipItems()), "Claude Code · needs permission");
    const double needed = AlertChipView::widthFor(windows->chipItems(), keycaps);
    ASSERT_GT(needed, before.width()) << "the one left's headline would fit anyway";
    EXPECT_GE(windows->chip()->width(), needed);
    EXPECT_EQ(windows->chip()->x(), before.x()) << "it keeps its side of the pointer";
    auto* view = windows->chip()->findChild<AlertChipView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->items(), windows->chipItems());
    EXPECT_EQ(view->width(), windows->chip()->width());
}

// The glow is the alert's first answer: the chip, whose view and lists take
// longer, follows once the glow's first frame is out. Alerts meanwhile keep
// its entry, as they would a chip on screen; hiding the alerts drops it.
TEST_F(ChipTest, AGlowingAlertsChipFollowsTheGlowsFirstFrame) {
    const auto a = addChat("a"), b = addChat("b");
    alert("a", false, quillaro::GlowColor::amber);
    ASSERT_TRUE(windows->glow() && windows->glow()->isVisible());
    EXPECT_FALSE(chipShown());
    alert("b", false, quillaro::GlowColor::blue);
    EXPECT_FALSE(chipShown());
    QTRY_VERIFY(chipShown());
    ASSERT_EQ(windows->chipItems().size(), 2u);
    EXPECT_EQ(windows->chipItems().front().sessionID, listed(a)->id);
    EXPECT_EQ(windows->chipItems().back().sessionID, listed(b)->id);

    windows->hideAlert(false);
    alert("a", false, quillaro::GlowColor::amber);
    windows->hideAlert(false);
    QTest::qWait(200);  // past the longest wait for a first frame
    EXPECT_FALSE(chipShown());
}

// Made as the app starts, hidden and without the keyboard: the first
// opening shows them rather than make them.
TEST_F(WindowsTest, WarmedWindowsShowNothingAndServeTheFirstOpening) {
    windows->warm();
    ASSERT_TRUE(windows->popup() && windows->glow());
    for (QWidget* window : QApplication::topLevelWidgets()) EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
    EXPECT_FALSE(fake.windows->activated);
    const CursorPanel *popup = windows->popup(), *glow = windows->glow();
    windows->togglePopup();
    ASSERT_TRUE(windows->popupVisible());
    EXPECT_EQ(windows->popup(), popup);
    EXPECT_EQ(windows->glow(), glow);
    EXPECT_TRUE(glow->isVisible());
}

// The glow is the opening's first answer: the card's window (its views made
// at the first opening) follows once the glow's first frame is out, while the
// popup already counts as open. Closed before then, it never shows.
TEST_F(WindowsTest, TheCardFollowsTheGlowsFirstFrame) {
    fake.windows->holdsFirstFrames = true;
    windows->togglePopup();
    ASSERT_TRUE(windows->popupVisible());
    EXPECT_TRUE(windows->glow() && windows->glow()->isVisible());
    EXPECT_FALSE(windows->popup()->isVisible());
    EXPECT_EQ(windows->popup()->content(), nullptr);
    fake.windows->releaseFirstFrames();
    EXPECT_TRUE(windows->popup()->isVisible());
    EXPECT_NE(windows->popup()->content(), nullptr);
    EXPECT_EQ(windows->introPhase(), IntroPhase::idle);

    advance(2);
    windows->togglePopup();
    advance(1);
    ASSERT_FALSE(windows->popupVisible());
    windows->togglePopup();
    windows->cleanUp();
    EXPECT_FALSE(windows->popupVisible());
    EXPECT_FALSE(windows->closing());
    fake.windows->releaseFirstFrames();
    EXPECT_FALSE(windows->popup()->isVisible());
}

TEST_F(WindowsTest, APressInAChatsWindowClosesTheUnpinnedPopup) {
    fake.preferences->set(true, false);
    const auto chat = store->sessions().front().id;
    windows->openSessionWindow(chat, QRectF(600, 500, 10, 10));
    openSettled(CardKind::panel);
    int dismissals = 0;
    windows->onDismiss = [&] { ++dismissals; };
    QWidget* content = windows->sessionWindow(chat)->content();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(content, &press);
    EXPECT_FALSE(windows->popupVisible());
    EXPECT_EQ(dismissals, 1);
}

// Return in the panel and the chat card's Allow take a second press for a
// risky command, like the popup's row; a plain one goes at the first.
TEST_F(WindowsTest, ARiskyCommandTakesTwoPressesFromThePanelToo) {
    ASSERT_TRUE(service->start().ok());
    windows.reset();
    open();  // over the service
    makeWindows();
    auto run = hook("PermissionRequest", R"({"session_id":"risky","hook_event_name":"PermissionRequest","cwd":"/home/u/x",)"
                                         R"("tool_name":"Bash","tool_input":{"command":"rm -rf build"}})");
    const quillaro::SessionKey key{quillaro::AgentKind::claude, "risky"};
    ASSERT_TRUE(eventually([&] {
        store->refresh();
        return listed(key) && listed(key)->status == SessionStatus::needsPermission;
    }));
    openSettled(CardKind::panel);
    windows->openSession(listed(key)->id);
    windows->panelKey(KeyMap::kReturn);
    EXPECT_TRUE(windows->allowConfirm().armed(*listed(key)));
    EXPECT_FALSE(windows->notices().current()) << "nothing was answered";
    advance(4);
    EXPECT_FALSE(windows->allowConfirm().armed(*listed(key))) << "four seconds later it asks again";
    windows->panelKey(KeyMap::kReturn);
    windows->allowPressed(listed(key)->id);  // the card's Allow is the second press
    EXPECT_EQ(run.get().out,
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    service->stop();
}

}  // namespace quillaro::app
