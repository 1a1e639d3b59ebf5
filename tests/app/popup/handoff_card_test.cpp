/*
 * Drives the hand-off card, status row and effects through a popup model whose time moves only
 * when a test advances the scheduler, then checks their texts, places and pictures. A hand-off
 * takes the same path in each test: a chat is opened, the start queues the gathering of its
 * document, the runner delivers it, and advancing the clock turns the model ready while the views
 * follow. Widgets take up their places on frames, so tests settle the canvas before they click
 * moved chips or compare a picture at rest. The parameterised suite at the end pictures the whole
 * popup in both colour schemes.
 */
#include "app/popup/handoff_card.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "app/look/fonts.h"
#include "app/popup/handoff_copy_button.h"
#include "app/popup/handoff_effects.h"
#include "app/popup/handoff_layers.h"
#include "app/popup/handoff_motion.h"
#include "app/popup/handoff_status_row.h"
#include "app/popup/popup_canvas.h"
#include "app/popup/popup_layers.h"
#include "app/popup/small_chip.h"
#include "app/popup/spotlight_layout.h"
#include "app_support/golden.h"
#include "popup_fixture.h"

namespace quillaro::app::popup_test {
namespace {

using Phase = HandoffModel::Phase;
using S = SessionStatus;

const QString kFolder = QStringLiteral("popup");

// The status row over the bar's fill, as the popup shows it, at ratios 1 and 2.
::testing::AssertionResult matchesOverBar(QWidget& row, ColorScheme scheme, const QString& name) {
    // Stops at the first ratio that differs, so a mismatch at 1 leaves the @2x picture uncompared.
    for (qreal ratio : {1.0, 2.0}) {
        // The image gets more pixels at ratio 2, while its device pixel ratio keeps the row's own
        // coordinates the same. A row 40 high fills 80 pixel lines.
        QImage image(row.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(SpotTheme{scheme}.barFill());
        // DrawChildren alone leaves out the window background, which would otherwise paint over
        // the bar fill laid down above.
        row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        auto result = matchesGolden(image, kFolder, ratio == 1 ? name : name + QStringLiteral("@2x"));
        if (!result) return result;
    }
    return ::testing::AssertionSuccess();
}

// A request and nothing else gives a single row, the smallest card a document with content can
// have.
ContextDocument oneRow() {
    ContextDocument d;
    d.originalRequest = "Add retries to the uploader";
    return d;
}

// Request, completed, pending, files and commands each fill one row, which reaches the limit of
// five. The line break and trailing spaces in the request are there for the row text to clean up.
ContextDocument fiveRows() {
    ContextDocument d;
    d.originalRequest = "Add retries to the uploader\nand keep the old timeout  ";
    d.completed = {"Wrote the retry loop", "Jitter", "Tests"};
    d.pending = {"Document the new option"};
    d.files = {{"/home/me/app/src/upload.ts", 2}, {"/home/me/app/src/retry.ts", 1}, {"/home/me/app/README.md", 1}};
    d.commands = {{"npm test", true}, {"git status", false}, {"npm run lint", false}};
    d.lastTestResult = "failed: `npm test`";  // the sixth row: dropped
    d.unavailable = {"The agent kept no task list.", "No test run was recorded."};
    return d;
}

// The members depend on their order: the canvas is built from a scene that refers to the flags
// above it, the layers are added to that canvas, and the three references point into the layers.
// Moving one of them up would use something not yet built.
class HandoffCardTest : public PopupFixture {
protected:
    HandoffCardTest() {
        // Both agents get an "open" chip after a copy, Cursor too although its hooks are disabled.
        // The order here is the order of the chips.
        store.connections = {{Agent::codex, ConnectionState::connected}, {Agent::cursor, ConnectionState::hooksDisabled}};
        // Keeps the window off the desktop while Qt still counts it as shown, so isVisible() on
        // the layers tells the truth.
        canvas.setAttribute(Qt::WA_DontShowOnScreen);
        canvas.show();
    }
    // The scheme and reduced motion are passed as functions that read the fixture's members at
    // each call. A test can therefore change either one after the canvas exists.
    PopupScene scene() {
        PopupScene scene(model);
        scene.clock = &clock;
        scene.scheme = [this] { return shownScheme; };
        scene.reduceMotion = [this] { return reduceMotion; };
        return scene;
    }

    // A hand-off of a Claude Code chat, ready with every row shown.
    void readyWith(ContextDocument document) {
        // The order matters: the document is stored under the chat's id before the hand-off
        // starts, the runner then delivers it, and only after that does the clock reach the ready
        // moment. It can be called again in one test, which replaces the earlier hand-off with a
        // new one.
        Session c = chat(Agent::claude, S::finished, QStringLiteral("Retry uploads"));
        store.documents[c.id] = std::move(document);
        open({c});
        model.startHandoff();
        runner.finishNext();
        scheduler.advance(HandoffModel::kReadyAfter);
        settle();  // rows in, springs settled
        ASSERT_EQ(model.handoff().phase(), Phase::ready);
    }
    // Long enough for every move, then until each view has drawn its end:
    // the chips are placed on their frames.
    void settle() {
        // One second also covers the rows: five of them at 0.07 s each need 0.35 s.
        scheduler.advance(1);
        EXPECT_TRUE(framesSettled(canvas));
    }
    void click(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, QRect(QPoint(), w.size()).center()); }

    ColorScheme shownScheme = ColorScheme::light;
    bool reduceMotion = false;
    PopupCanvas canvas{scene()};
    HandoffLayers layers = addHandoffLayers(canvas);
    HandoffCard& card = *layers.card;
    HandoffStatusRow& row = *layers.statusRow;
    HandoffEffects& effects = *layers.effects;
};

// The card's rectangle stays centred in its widget, while on the canvas it is the top edge that is
// fixed. Both have to hold for cards of different heights.
TEST_F(HandoffCardTest, ItsHeightFollowsTheRowsAndItsCentreStaysPut) {
    EXPECT_NEAR(HandoffCard::cardHeight(0), 135.9, 1e-9) << "no rows: as high as one";
    EXPECT_NEAR(HandoffCard::cardHeight(1), 135.9, 1e-9);
    // Four rows more than the minimum add 82.8, which is 20.7 a row.
    EXPECT_NEAR(HandoffCard::cardHeight(5), 218.7, 1e-9);
    readyWith(fiveRows());
    EXPECT_NEAR(card.cardRect().height(), 218.7, 1e-9);
    EXPECT_NEAR(card.cardRect().width(), 442.8, 1e-9);
    EXPECT_NEAR(card.cardRect().center().x(), card.width() / 2.0, 1e-9) << "the widget's centre is the card's";
    EXPECT_NEAR(card.cardRect().center().y(), card.height() / 2.0, 1e-9);
    // On the canvas: centred under the bar, its top edge 12.6 below the bar whatever its rows.
    const QRectF placed = card.cardRect().translated(card.pos());
    // Widget positions are whole pixels, so the fractional layout can be off by up to half a pixel
    // here, while the checks inside the widget are exact.
    EXPECT_NEAR(placed.center().x(), SpotlightLayout::bar.center().x(), 0.5);
    EXPECT_NEAR(placed.top(), SpotlightLayout::bar.bottom() + 12.6, 0.5);
    // This card is 82.8 shorter than the last, so its centre has to sit 41.4 higher for the top
    // edge to stay where it was.
    readyWith(oneRow());
    EXPECT_NEAR(card.cardRect().translated(card.pos()).top(), SpotlightLayout::bar.bottom() + 12.6, 0.5);
}

// Follows one hand-off through gathering, ready and copied. The document is held back until the
// three gathering steps are checked, so the steps are seen to come from the clock alone.
TEST_F(HandoffCardTest, TheStatusRowTellsEachStepInTheBar) {
    Session c = chat(Agent::codex, S::finished, QStringLiteral("Fix the build"));
    store.documents[c.id] = oneRow();
    open({c});
    EXPECT_FALSE(row.isVisible());
    model.startHandoff();
    EXPECT_TRUE(row.isVisible());
    struct Step {
        double after;
        QString title;
        QString subtitle;
    };
    // Each delay counts from the step before, so the titles are read at 0, 0.5 and 1.0 s after the
    // start.
    for (const Step& step : {Step{0, "Reading the conversation…", "Codex · Fix the build"},
                             Step{0.5, "Finding files and commands…", "Codex · Fix the build"},
                             Step{0.5, "Putting it together…", "Codex · Fix the build"}}) {
        scheduler.advance(step.after);
        EXPECT_EQ(row.title(), step.title);
        EXPECT_EQ(row.subtitle(), step.subtitle);
        EXPECT_TRUE(row.spinning());
        EXPECT_FALSE(card.isVisible()) << "no card while gathering";
    }
    // The document arrives at 1.0 s and the wait below brings the total to 1.75 s, the earliest
    // moment a hand-off may be ready.
    runner.finishNext();
    scheduler.advance(0.75);
    EXPECT_EQ(row.title(), "Handoff ready");
    EXPECT_EQ(row.subtitle(), "from Codex · Fix the build");
    EXPECT_FALSE(row.spinning());
    model.keyPressed(key(Qt::Key_Return));
    EXPECT_EQ(row.title(), "Copied · Quick handoff");
    EXPECT_EQ(row.subtitle(), "Paste it into any agent with Ctrl+V");
    // Shift+Return copies the full text even though the quick one was already copied: a second
    // copy replaces the first.
    model.keyPressed(key(Qt::Key_Return, Qt::ShiftModifier));
    EXPECT_EQ(row.title(), "Copied · Full handoff");
}

// The second hand-off is stepped by hand, because readyWith() settles the canvas and by then all
// the rows have risen.
TEST_F(HandoffCardTest, RowsRiseInOneByOne) {
    readyWith(fiveRows());
    ASSERT_EQ(model.handoff().rows().size(), 5u) << "the sixth row (last test) is dropped";
    // Start again: right after ready no row shows, then one more each 0.07 s.
    model.keyPressed(ctrl(Qt::Key_H));
    // The first press closed the ready hand-off and this one starts another, so there is a new
    // gathering job for the runner to finish.
    model.keyPressed(ctrl(Qt::Key_H));
    runner.finishNext();
    scheduler.advance(HandoffModel::kReadyAfter);
    EXPECT_EQ(model.handoff().rowsShown(), 0);
    const QImage hidden = renderAt(card, 1);
    scheduler.advance(HandoffModel::kRowStep);
    EXPECT_EQ(model.handoff().rowsShown(), 1);
    settle();
    const QImage first = renderAt(card, 1);
    EXPECT_NE(hidden, first) << "the first row shows";
    scheduler.advance(4 * HandoffModel::kRowStep);
    EXPECT_EQ(model.handoff().rowsShown(), 5);
}

// Walks the card's buttons in the order a user meets them. The later ones depend on the earlier:
// the agents' chips and "Done" show only after a copy, and a copy also shortens the save chip's
// text.
TEST_F(HandoffCardTest, ButtonsCopySaveOpenAndClose) {
    readyWith(oneRow());
    EXPECT_EQ(card.saveChip().text(), "Save HANDOFF.md");
    EXPECT_EQ(card.saveChip().toolTip(), "Saves HANDOFF.md in the chat's project folder");
    // The chips exist from the start, one for each connection in the store, and are merely hidden
    // until something is copied.
    ASSERT_EQ(card.agentChips().size(), 2u);
    EXPECT_FALSE(card.agentChips()[0]->isVisible()) << "no agents before a copy";
    EXPECT_FALSE(card.doneChip().isVisible());

    click(card.quickButton());
    EXPECT_EQ(clipboard.copiedText.isEmpty(), false);
    EXPECT_EQ(model.handoff().copiedText(), "Quick");
    EXPECT_TRUE(card.quickButton().done());
    click(card.fullButton());
    EXPECT_FALSE(card.quickButton().done()) << "the green state moves to the other button";
    EXPECT_TRUE(card.fullButton().done());
    // The chips that appear with a copy are placed on frames, so they need settling before their
    // visibility is checked and they are clicked.
    settle();
    EXPECT_EQ(card.agentChips()[0]->text(), "Codex");
    EXPECT_EQ(card.agentChips()[1]->text(), "Cursor");
    EXPECT_TRUE(card.agentChips()[1]->isVisible());
    EXPECT_TRUE(card.doneChip().isVisible());
    EXPECT_EQ(card.saveChip().text(), "Save");

    click(card.saveChip());
    EXPECT_EQ(store.saved.size(), 1u);
    EXPECT_EQ(card.saveChip().text(), "Saved") << "shortened once copied";
    // The second chip must launch the second connection, which shows that each chip keeps its own
    // agent.
    click(*card.agentChips()[1]);
    EXPECT_EQ(controller.launched, std::vector<Agent>{Agent::cursor});
    click(card.doneChip());
    EXPECT_EQ(model.handoff().phase(), Phase::off);
    EXPECT_TRUE(row.isVisible()) << "it fades out with the bar's content";
    EXPECT_TRUE(card.isVisible()) << "on its way out";
    settle();
    // The phase turns off at once, but the widgets hide only after their fade, and the wait lets
    // the event loop deliver that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.isVisible() && !row.isVisible(); }));
}

// The card drops in as the hand-off turns ready and rises away on close, on
// the clock; on its way out it keeps its last look and takes no clicks.
TEST_F(HandoffCardTest, TheCardComesInAndGoesOutOnTheClock) {
    // Done by hand instead of with readyWith(), which would settle the canvas past the entrance
    // measured here.
    Session c = chat(Agent::claude, S::finished, QStringLiteral("Retry uploads"));
    store.documents[c.id] = oneRow();
    open({c});
    model.startHandoff();
    runner.finishNext();
    scheduler.advance(HandoffModel::kReadyAfter - 0.01);
    EXPECT_FALSE(card.isVisible());
    scheduler.advance(0.01);
    ASSERT_TRUE(model.handoff().isReady());
    EXPECT_TRUE(card.isVisible());
    EXPECT_NEAR(card.presence(), 0, 1e-5);
    double elapsed = 0;
    // The times count from the ready moment. Only the difference to the last one is advanced:
    // 0.05, then 0.1, 0.15 and 0.7 s.
    for (double t : {0.05, 0.15, 0.3, 1.0}) {
        scheduler.advance(t - elapsed);
        elapsed = t;
        EXPECT_NEAR(card.presence(), HandoffMotion::cardIn.progress(t), 1e-5) << t;
    }
    EXPECT_FALSE(card.testAttribute(Qt::WA_TransparentForMouseEvents));

    // "Done" appears only after a copy, so one is made before the card can be closed with it.
    model.keyPressed(key(Qt::Key_Return));
    settle();
    click(card.doneChip());
    ASSERT_EQ(model.handoff().phase(), Phase::off);
    EXPECT_TRUE(card.onScreen());
    EXPECT_TRUE(card.testAttribute(Qt::WA_TransparentForMouseEvents)) << "no second close while it goes";
    scheduler.advance(0.1);
    // Leaving runs the other way: presence starts at 1 and loses the progress of the leaving
    // curve.
    EXPECT_NEAR(card.presence(), 1 - HandoffMotion::cardOut.progress(0.1), 1e-5);
    EXPECT_TRUE(card.quickButton().done()) << "the last look stays while it goes";
    EXPECT_EQ(card.saveChip().text(), "Save");
    EXPECT_TRUE(card.doneChip().isVisible());
    scheduler.advance(1);
    EXPECT_FALSE(card.onScreen());
    // onScreen() follows the clock and is already false, while hiding the widget waits for the
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.isVisible(); }));

    // With reduced motion it fades out in 0.15 s.
    reduceMotion = true;
    // The flag set above reaches the views through the scene. The model has a switch of its own,
    // setReduceMotion(), which the burst test uses.
    readyWith(oneRow());
    model.keyPressed(ctrl(Qt::Key_H));
    ASSERT_EQ(model.handoff().phase(), Phase::off);
    // Half of the 0.15 s fade; the second half below ends it exactly.
    scheduler.advance(0.075);
    EXPECT_NEAR(card.presence(), 1 - Animation::easeOut(0.15).progress(0.075), 1e-5);
    scheduler.advance(0.075);
    EXPECT_FALSE(card.onScreen());
}

// After a copy the save chip shortens and the row springs to its new layout;
// the agents' chips and "Done" come in where they end.
TEST_F(HandoffCardTest, TheSaveRowSpringsWhenCopied) {
    readyWith(oneRow());
    // Taken before the copy, as the width the spring starts from.
    const QRectF wide = card.chipRect(card.saveChip());
    EXPECT_NEAR(wide.width(), card.saveChip().naturalWidth(), 1e-3);
    model.keyPressed(key(Qt::Key_Return));
    // naturalWidth() follows the new text at once, while chipRect() travels towards it. That gives
    // the end of the move before the clock has moved.
    const double narrow = card.saveChip().naturalWidth();
    ASSERT_LT(narrow, wide.width());
    const QRectF firstAgent = card.chipRect(*card.agentChips()[0]);
    // The same spring as the card's, so each point on the way can be worked out: the old width
    // plus the spring's progress times the change. At 0 s that is still the old width, at 1 s
    // practically the new one.
    const Animation spring = Animation::spring(0.38, 0.8);
    double elapsed = 0;
    for (double t : {0.0, 0.05, 0.12, 0.25, 1.0}) {
        scheduler.advance(t - elapsed);
        elapsed = t;
        EXPECT_NEAR(card.chipRect(card.saveChip()).width(), wide.width() + (narrow - wide.width()) * spring.progress(t), 1e-3)
            << t;
        EXPECT_EQ(card.chipRect(*card.agentChips()[0]), firstAgent) << "comes in where it ends";
    }
    // The widget has whole-pixel sizes and moves on frames, so it is waited for and may differ by
    // less than a pixel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(card.saveChip().width() - narrow) < 1; })) << "the widget follows";
    // "Open" begins 9 to the right of the narrowed save chip, 5.4 and 3.6 together, and the first
    // agent's chip follows 5.4 after the word's end.
    EXPECT_NEAR(card.openLabelAt().x(), wide.left() + narrow + 5.4 + 3.6, 1e-3);
    EXPECT_NEAR(firstAgent.left(), card.openLabelAt().x() + QFontMetricsF(uiFont(9.45)).horizontalAdvance("Open") + 5.4,
                1e-9);
    EXPECT_NEAR(card.chipRect(card.doneChip()).right(), card.cardRect().right() - 12.6, 1e-3);

    // A save while copied ("Save" to "Saved") eases the row along in 0.2 s.
    click(card.saveChip());
    // "Saved" is measured right after the click, before the clock moves, so it is the end of the
    // ease and the narrow width its start.
    const double saved = card.saveChip().naturalWidth();
    scheduler.advance(0.1);
    const double k = Animation::easeOut(0.2).progress(0.1);
    EXPECT_NEAR(card.chipRect(card.saveChip()).width(), narrow + (saved - narrow) * k, 1e-3);
    // The agents' chips are already on screen this time, so they travel by the same amount as the
    // save chip grows, and the gap between them stays the same.
    EXPECT_NEAR(card.chipRect(*card.agentChips()[0]).left(), firstAgent.left() + (saved - narrow) * k, 1e-3);
}

// The reason for a failure shows in three places: on the card, as the chip's tooltip and as a
// popup notice. It stays until a save works or a new hand-off begins.
TEST_F(HandoffCardTest, AFailedSaveShowsWhyBesideCouldntSave) {
    // A save result holds either the saved file's name or the problem, with the other one empty.
    store.saveResult = {std::nullopt, QStringLiteral("That project folder isn't on this computer.")};
    readyWith(oneRow());
    click(card.saveChip());
    EXPECT_EQ(card.saveChip().text(), "Couldn't save");
    EXPECT_EQ(card.saveProblem(), "That project folder isn't on this computer.");
    EXPECT_EQ(card.saveChip().toolTip(), "That project folder isn't on this computer.");
    EXPECT_EQ(controller.notices.back(), "That project folder isn't on this computer.");
    // Lets the wider "Couldn't save" chip finish its move before the picture is taken.
    scheduler.advance(1);
    EXPECT_TRUE(matchesGoldens(card, kFolder, "handoff_card_save_failed_light"));
    // A later save that works clears it.
    store.saveResult = {QStringLiteral("HANDOFF.md"), std::nullopt};
    // Nothing has been copied in this hand-off, so the chip has room for the file's name; after a
    // copy it would say just "Saved".
    click(card.saveChip());
    EXPECT_EQ(card.saveChip().text(), "Saved HANDOFF.md");
    EXPECT_EQ(card.saveProblem(), QString());
    // So does a new hand-off.
    store.saveResult = {std::nullopt, QStringLiteral("Could not save /x/HANDOFF.md: Permission denied")};
    click(card.saveChip());
    EXPECT_EQ(card.saveProblem(), "Could not save /x/HANDOFF.md: Permission denied");
    // The store is still set to fail, so it is the new hand-off itself that clears the problem,
    // not a save that worked.
    readyWith(oneRow());
    EXPECT_EQ(card.saveChip().text(), "Save HANDOFF.md");
    EXPECT_EQ(card.saveProblem(), QString());
}

TEST_F(HandoffCardTest, Goldens) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString tone = scheme == ColorScheme::light ? "light" : "dark";
        // The canvas reads the scheme through the scene's function, so one canvas serves both
        // tones.
        shownScheme = scheme;
        readyWith(oneRow());
        EXPECT_TRUE(matchesGoldens(card, kFolder, "handoff_card_one_row_" + tone));
        readyWith(fiveRows());
        EXPECT_TRUE(matchesGoldens(card, kFolder, "handoff_card_five_rows_" + tone));
        EXPECT_TRUE(matchesOverBar(row, scheme, "handoff_status_ready_" + tone));
        // The copied picture builds on the five-row hand-off above, so it shows the tallest card
        // together with all of its chips.
        model.keyPressed(key(Qt::Key_Return));
        settle();
        // The chips' fill stands only a little apart from the card's: a
        // closer comparison sees a chip drawn where it was before it moved.
        EXPECT_TRUE(matchesGoldens(card, kFolder, "handoff_card_copied_" + tone, {.channel = 8}));
        EXPECT_TRUE(matchesOverBar(row, scheme, "handoff_status_copied_" + tone));
    }
}

TEST_F(HandoffCardTest, GatheringGoldenWithTheSpinnerAtAKnownAngle) {
    Session c = chat(Agent::claude, S::finished, QStringLiteral("Retry uploads"));
    store.documents[c.id] = oneRow();
    open({c});
    // The spinner's angle comes from the time of day on the clock, not from the start of the
    // hand-off. The clock is set before the start so that the picture is the same on every run.
    clock.set(978307200 + 1'000'000'000 * 0.9);  // the spinner at 0°
    model.startHandoff();
    // 1.625 s is still short of the ready moment, and no document is delivered here, so the row
    // stays in its last gathering step.
    scheduler.advance(1.0 + 0.625);  // stage 2 settled in, the spinner a quarter turn on
    EXPECT_TRUE(matchesOverBar(row, ColorScheme::light, "handoff_status_gathering_light"));
}

// The document is never delivered, which keeps the hand-off gathering past 1.75 s, long enough to
// follow the flight to its end at 1.8 s.
TEST_F(HandoffCardTest, TheBurstFiresAtTheStartAndAtHalfASecondAndTheLightsFly) {
    Session c = chat(Agent::claude, S::finished, QStringLiteral("Retry uploads"));
    store.documents[c.id] = oneRow();
    open({c});
    EXPECT_FALSE(effects.isVisible());
    // Before the first burst there is no time to give, so the value is empty and not zero.
    EXPECT_FALSE(effects.sinceBurst());

    model.startHandoff();
    EXPECT_TRUE(effects.isVisible());
    EXPECT_EQ(effects.sinceBurst(), 0.0);
    scheduler.advance(0.3);
    EXPECT_NEAR(*effects.sinceBurst(), 0.3, 1e-6);
    scheduler.advance(0.2);
    EXPECT_EQ(effects.sinceBurst(), 0.0) << "the second burst at 0.5 s starts the rings again";
    EXPECT_EQ(effects.flight(), 0);
    scheduler.advance(0.5);
    EXPECT_EQ(effects.flight(), 0) << "the flight starts at 1.0 s";
    // 1.4 s after the start is 0.4 s into the flight, and an ease-in-out is at exactly half of its
    // way at half of its time.
    scheduler.advance(0.4);
    EXPECT_NEAR(effects.flight(), 0.5, 1e-6) << "half way through the 0.8 s ease-in-out";
    EXPECT_TRUE(matchesGoldens(effects, kFolder, "handoff_effects_midflight"));
    scheduler.advance(0.4);
    EXPECT_NEAR(effects.flight(), 1, 1e-9);

    // With reduced motion: one burst, no flight.
    model.keyPressed(ctrl(Qt::Key_H));
    EXPECT_FALSE(effects.isVisible());
    model.setReduceMotion([] { return true; });
    model.startHandoff();
    // 1.2 s passes both marks, the second burst and the start of the flight. A second burst at 0.5
    // s would make the time since the burst read 0.7 instead of 1.2.
    scheduler.advance(1.2);
    EXPECT_NEAR(*effects.sinceBurst(), 1.2, 1e-6);
    EXPECT_EQ(effects.flight(), 0);
}

// The whole popup with its own layers and the hand-off's, as the shortcut shows it.
class HandoffOnCanvas : public PopupFixture, public ::testing::WithParamInterface<ColorScheme> {
protected:
    // The faces get the same manual clock as the scene; on a running clock they could look
    // different from one picture to the next.
    HandoffOnCanvas() {
        PopupScene scene(model);
        scene.clock = &clock;
        scene.faces.clock = &clock;
        scene.scheme = [scheme = GetParam()] { return scheme; };
        canvas = std::make_unique<PopupCanvas>(std::move(scene));
        addPopupLayers(*canvas);
        addHandoffLayers(*canvas);
        canvas->show();
    }
    // The shown canvas as its next frame paints it.
    ::testing::AssertionResult looksLike(const char* state) {
        // Brings the canvas up to the clock's present time first, since advancing the scheduler
        // alone does not paint a frame.
        canvas->refresh();
        return matchesGoldens(*canvas, kFolder, named(state));
    }
    // The state and scheme make up the picture's name, such as popup_handoff_gathering_dark.
    QString named(const char* state) const {
        return QStringLiteral("popup_handoff_%1_%2")
            .arg(QLatin1String(state), GetParam() == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
    std::unique_ptr<PopupCanvas> canvas;
};

TEST_P(HandoffOnCanvas, GatheringThenCopied) {
    store.connections = {{Agent::codex, ConnectionState::connected}};
    Session c = chat(Agent::claude, S::finished, QStringLiteral("Retry uploads"));
    store.documents[c.id] = fiveRows();
    // Pictured on the clock of the opening: the field's caret blinks with it.
    openNow({c, chat(Agent::cursor, S::idle, QStringLiteral("Api docs"))});
    model.startHandoff();
    // Two chats are open, so this makes sure the hand-off took the first one, whose document was
    // stored above.
    ASSERT_EQ(model.handoff().session()->id, c.id);
    // The document is there from the start, yet 1.4 s is before the ready moment, so the first
    // picture still shows gathering.
    runner.finishNext();
    scheduler.advance(1.4);  // the lights half way
    EXPECT_TRUE(looksLike("gathering"));
    scheduler.advance(2);
    model.keyPressed(key(Qt::Key_Return));
    scheduler.advance(1);
    EXPECT_TRUE(looksLike("copied"));
}

// Part way in, the card's buttons and chips shrink, drop and fade with it;
// part way through a copy the symbol swaps from the page to the check.
TEST_P(HandoffOnCanvas, CardComingInAndCopying) {
    store.connections = {{Agent::codex, ConnectionState::connected}};
    Session c = chat(Agent::claude, S::finished, QStringLiteral("Retry uploads"));
    store.documents[c.id] = oneRow();
    openNow({c});
    model.startHandoff();
    runner.finishNext();
    // Stops 0.08 s after the card begins to enter, while it is still moving.
    scheduler.advance(HandoffModel::kReadyAfter + 0.08);
    EXPECT_TRUE(looksLike("coming_in"));
    // Finishes the entrance, so that the next picture catches only the changes a copy makes, 0.06
    // s after the key.
    scheduler.advance(1);
    model.keyPressed(key(Qt::Key_Return));
    scheduler.advance(0.06);
    EXPECT_TRUE(looksLike("copying"));
}

// Each test above runs twice, with index 0 for light and 1 for dark in its name.
INSTANTIATE_TEST_SUITE_P(BothSchemes, HandoffOnCanvas, ::testing::Values(ColorScheme::light, ColorScheme::dark));

}  // namespace
}  // namespace quillaro::app::popup_test
