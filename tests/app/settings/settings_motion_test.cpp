// The pages' motion on a virtual clock: after each step of the clock the next
// frame shows the values of that moment, so the tests wait for that frame and
// check the numbers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHoverEvent>
#include <QGraphicsOpacityEffect>
#include <QTest>

#include "app/kit/animation.h"
#include "app/kit/qv_switch.h"
#include "app/settings/agent_row.h"
#include "app/settings/changing_text.h"
#include "app/settings/flow_chips.h"
#include "app/settings/removable_chip.h"
#include "app/settings/reveal.h"
#include "app_support/qt_printing.h"
#include "core/base/clock.h"

namespace quillaro::app {
namespace {

// Runs the event loop for up to five real seconds until the condition holds. The virtual clock
// does not move meanwhile, so a slow machine delays the frame but cannot change the numbers in it.
bool frameShows(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

// A block of a fixed height, as an open row's detail.
class Block : public QWidget {
public:
    explicit Block(int height) : height_(height) {}
    // The height is what the Reveal test relies on: block(100) has to unfold to exactly 100.
    QSize sizeHint() const override { return {200, height_}; }

private:
    int height_;
};
QWidget* block(int height) { return new Block(height); }

TEST(SettingsMotion, ARevealUnfoldsSlidingDownAndFoldsAwayThenHides) {
    ManualClock clock;
    QWidget column;
    column.resize(200, 300);
    // The 4 is how far the content slides, so it starts at y = -4. The Reveal is declared after
    // its parent and so destroyed first; the other way round, the column would delete an object on
    // the stack.
    Reveal reveal(4, &clock, &column);
    reveal.resize(200, 0);
    column.show();

    QWidget* detail = block(100);
    // The column is already on screen, so the content unfolds from nothing. The Reveal counts as
    // visible at once, though its height is still 0.
    reveal.setContent(detail, Motion::move);
    EXPECT_TRUE(reveal.isVisible());
    EXPECT_EQ(reveal.height(), 0);
    EXPECT_EQ(detail->y(), -4);

    clock.advance(0.1);
    const double shown = Motion::move.progress(0.1);
    // Height, offset and opacity follow one progress value. Were it 0.6, the height would be 60
    // and the offset -4 * 0.4 = -1.6, rounded to -2.
    ASSERT_TRUE(frameShows([&] { return reveal.height() == std::lround(100 * shown); }));
    EXPECT_EQ(detail->y(), std::lround(-4 * (1 - shown)));
    EXPECT_NEAR(static_cast<QGraphicsOpacityEffect*>(detail->graphicsEffect())->opacity(), shown, 1e-6);

    // Two seconds lie past the end of the motion, where the values must rest exactly at their
    // goals.
    clock.advance(2);
    ASSERT_TRUE(frameShows([&] { return reveal.height() == 100; }));
    EXPECT_EQ(detail->y(), 0);

    // Folding away keeps the content until it has gone.
    reveal.setContent(nullptr, Motion::move);
    // isOpen() tells where the Reveal is heading, not what is on screen: it turns false at once
    // while the content is still there.
    EXPECT_FALSE(reveal.isOpen());
    EXPECT_EQ(reveal.content(), detail);
    clock.advance(0.1);
    // The same 0.1 second step allows the same progress to be used backwards: at 0.6 the height
    // would be 40.
    ASSERT_TRUE(frameShows([&] { return reveal.height() == std::lround(100 * (1 - shown)); }));
    clock.advance(2);
    ASSERT_TRUE(frameShows([&] { return reveal.content() == nullptr; }));
    EXPECT_FALSE(reveal.isVisible());
    EXPECT_EQ(reveal.height(), 0);
}

// The switch stays one widget as the row opens its preview and closes; it
// slides on only when the agent is connected, never while the preview asks.
TEST(SettingsMotion, AnOpeningRowsSwitchStaysAndSlidesOnOnlyOnceConnected) {
    AgentRow row(Agent::claude, {.toggleExpanded = [] {}, .commit = {}, .recheck = [] {}});
    AgentRow::Inputs closed;
    closed.state = ConnectionState::disconnected;
    AgentRow::Inputs open = closed;
    open.expanded = true;
    // Copied from closed, so expanded is false: setting it turns the switch on and folds the
    // preview away in one step.
    AgentRow::Inputs connected = closed;
    connected.state = ConnectionState::connected;
    row.setInputs(closed, 0);
    QVSwitch* toggle = row.toggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    row.setInputs(open, 0);
    // The pointer itself is compared, since a switch built anew would appear in its new position
    // and have nothing to slide from.
    EXPECT_EQ(row.toggle(), toggle);
    EXPECT_FALSE(toggle->isChecked()) << "the preview is open: nothing is connected yet";
    EXPECT_TRUE(row.detailReveal()->isOpen());
    row.setInputs(connected, 0);
    EXPECT_EQ(row.toggle(), toggle);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(row.detailReveal()->isOpen());
}

TEST(SettingsMotion, TheSpinnerFadesInWhereTheSwitchWasAndAFailureUnfolds) {
    ManualClock clock;
    // Keeps the row's own callback, so the test decides when the commit ends and with what
    // outcome. Until it is called the row stays busy.
    std::function<void(AgentRow::Outcome)> finish;
    AgentRow row(Agent::claude,
                 {.toggleExpanded = [] {},
                  .commit = [&](ConnectionState, std::function<void(AgentRow::Outcome)> done) { finish = std::move(done); },
                  .recheck = [] {}},
                 &clock);
    AgentRow::Inputs inputs;
    inputs.state = ConnectionState::connected;
    row.setInputs(inputs, 0);
    row.resize(400, 60);
    row.show();

    row.runThen(ConnectionState::disconnected);
    // There is no switch to press while the change is under way.
    EXPECT_EQ(row.toggle(), nullptr);
    // Looked up anew on each call, because the effect is removed when its fade ends and a kept
    // pointer would then dangle.
    auto effects = [&] { return row.findChildren<QGraphicsOpacityEffect*>(); };
    ASSERT_EQ(effects().size(), 1);
    EXPECT_EQ(effects()[0]->opacity(), 0);
    clock.advance(0.1);
    ASSERT_TRUE(frameShows([&] { return std::abs(effects()[0]->opacity() - Motion::snappy.progress(0.1)) < 1e-6; }));
    clock.advance(1);
    // A finished fade leaves no effect behind on the row.
    ASSERT_TRUE(frameShows([&] { return effects().isEmpty(); }));

    // The failure brings a switch back and opens the explanation, which starts folded at 0 because
    // the clock has not moved yet.
    finish(AgentRow::Outcome::failed);
    EXPECT_NE(row.toggle(), nullptr);
    EXPECT_TRUE(row.failureReveal()->isOpen());
    EXPECT_EQ(row.failureReveal()->shown(), 0);
    clock.advance(1);
    // No wait for a frame is needed: shown() answers for the clock's present moment.
    EXPECT_EQ(row.failureReveal()->shown(), 1);
}

TEST(SettingsMotion, AChipWidensForItsRemoveButtonOver120Ms) {
    ManualClock clock;
    RemovableChip chip("Looks good", [] {}, &clock);
    chip.show();
    const int narrow = chip.sizeHint().width();
    // The event is sent straight to the chip, so the test needs no real pointer. The old position
    // (-1, -1) lies outside the chip, as on a true entry.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(&chip, &enter);
    EXPECT_TRUE(chip.hovering());
    // No time has passed since the event, so the chip has not grown yet.
    EXPECT_EQ(chip.sizeHint().width(), narrow);
    clock.advance(0.06);
    // 0.06 is half of the 0.12 seconds, but the expected value is the eased one at that time. The
    // width must then lie between narrow and narrow + 16, its full growth.
    const double hover = Animation::easeOut(0.12).progress(0.06);
    EXPECT_NEAR(chip.hover(), hover, 1e-6);
    EXPECT_GT(chip.sizeHint().width(), narrow);
    EXPECT_LT(chip.sizeHint().width(), narrow + 16);
    // Brings the total to 0.16 seconds, past the end at 0.12, when the button may show.
    clock.advance(0.1);
    ASSERT_TRUE(frameShows([&] { return chip.removeButton()->isVisible(); }));
    EXPECT_EQ(chip.sizeHint().width(), narrow + 16);
}

TEST(SettingsMotion, ChipsGrowInShrinkAwayAndTheOthersSlide) {
    ManualClock clock;
    auto* trailing = block(24);
    FlowChips chips([](const QString&) {}, trailing, &clock);
    chips.resize(400, 100);
    chips.setItems({"one", "two", "three"});
    chips.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chips));
    RemovableChip* two = chips.chips()[1];
    RemovableChip* three = chips.chips()[2];
    const QPoint threeWas = three->pos();

    // Chips are matched by their text: "one" and "three" keep their widgets, "two" moves to the
    // leaving chips and "four" is made new. chips() leaves out the leaving one, so "three" is now
    // at index 1.
    chips.setItems({"one", "three", "four"});
    ASSERT_EQ(chips.leavingChips(), QList<RemovableChip*>{two});
    EXPECT_EQ(chips.chips()[1], three);
    RemovableChip* four = chips.chips()[2];
    // Where it stood, sliding from there; the new one starts small and clear.
    EXPECT_EQ(three->pos(), threeWas);
    EXPECT_EQ(four->presence(), 0);
    EXPECT_EQ(two->presence(), 1);

    clock.advance(0.1);
    const double p = Motion::move.progress(0.1);
    ASSERT_TRUE(frameShows([&] { return three->pos() != threeWas; }));
    EXPECT_NEAR(four->presence(), p, 1e-6);
    // One curve drives both: as "four" grows to p, "two" shrinks to 1 - p.
    EXPECT_NEAR(two->presence(), 1 - p, 1e-6);
    // Partway there, "three" is still to the right of the place it slides into.
    EXPECT_GT(three->x(), two->x());

    clock.advance(2);
    ASSERT_TRUE(frameShows([&] { return chips.leavingChips().isEmpty(); }));
    EXPECT_EQ(three->pos(), two->pos());  // in the place the removed one left
}

TEST(SettingsMotion, ATextChangeRollsOnOnlyWhileShown) {
    ManualClock clock;
    ChangingText value(QFont(), 8, Qt::AlignHCenter, &clock);
    value.setText("2 min", Motion::snappy);
    EXPECT_EQ(value.progress(), 1);  // not shown yet: it just shows
    value.show();
    value.setText("3 min", Motion::snappy);
    EXPECT_EQ(value.text(), "3 min");
    // text() gives the new value at once, while progress() starts from 0 because the widget is now
    // shown.
    EXPECT_EQ(value.progress(), 0);
    clock.advance(0.1);
    EXPECT_NEAR(value.progress(), Motion::snappy.progress(0.1), 1e-6);
    clock.advance(1);
    EXPECT_EQ(value.progress(), 1);
}

}  // namespace
}  // namespace quillaro::app
