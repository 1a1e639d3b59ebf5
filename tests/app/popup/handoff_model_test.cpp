/*
 * Checks the hand-off model without any widgets: when it turns ready, what it copies, which
 * results it drops and how it sums up a document in rows. The manual scheduler moves time and the
 * manual runner delivers the document, so a test can decide which of the two comes first. Ready
 * needs both, the end of the timeline and the document.
 */
#include "app/popup/handoff_model.h"

#include <gtest/gtest.h>

#include "app/platform/fake/fake_clipboard.h"
#include "app_support/qt_printing.h"
#include "manual_runner.h"
#include "popup_chats.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using Phase = HandoffModel::Phase;

// Fills two rows, the request and the completed work, which is enough to watch rows appear one at
// a time.
ContextDocument documentWithGoal() {
    ContextDocument d;
    d.originalRequest = "Fix the login page";
    d.completed = {"Found the bug"};
    return d;
}

// The model is declared after the scheduler, runner, clipboard and clock it is built on, so they
// exist before it and are destroyed after it.
class HandoffModelTest : public ::testing::Test {
protected:
    HandoffModelTest() { model.stageChanged = [this](int stage) { stages.push_back(stage); }; }

    // The returned function holds its own copy of the document, as it runs later, when the runner
    // gets to it. An empty optional stands for a chat without a document.
    HandoffModel::Gather gathers(std::optional<ContextDocument> document) {
        return [document] { return document; };
    }

    ManualClock clock;
    ManualScheduler scheduler{clock};
    ManualRunner runner;
    FakeClipboard clipboard;
    HandoffModel model{scheduler, runner, clipboard, clock};
    // The member has the same name as the helper, so the helper needs its namespace spelled out
    // here.
    Session chat = popup_test::chat(Agent::claude, SessionStatus::finished);
    std::vector<int> stages;
    int fails = 0;
};

TEST_F(HandoffModelTest, IsNeverReadyBeforeItsTimelineEnds) {
    model.start(chat, gathers(documentWithGoal()), false, [this] { ++fails; });
    EXPECT_EQ(model.phase(), Phase::gathering);
    EXPECT_EQ(model.burst(), 1);
    runner.finishNext();  // the document is there at once
    scheduler.advance(1.749);
    EXPECT_EQ(model.phase(), Phase::gathering);
    // Only changes are reported: stage 1 at 0.5 s and stage 2 at 1.0 s, but not the first stage at
    // the start.
    EXPECT_EQ(stages, (std::vector<int>{1, 2}));
    EXPECT_EQ(model.burst(), 2);
    // The model jumps straight to 1, although the flight on screen ends only at 1.8 s; the effects
    // view does the easing.
    EXPECT_EQ(model.fly(), 1.0);
    scheduler.advance(0.001);
    EXPECT_EQ(model.phase(), Phase::ready);
    EXPECT_EQ(model.rowsShown(), 0);
    // Slightly more than one 0.07 s step, so rounding cannot leave the row just short of its time.
    scheduler.advance(0.075);
    EXPECT_EQ(model.rowsShown(), 1);
    scheduler.advance(0.07);
    EXPECT_EQ(model.rowsShown(), 2);
    EXPECT_EQ(fails, 0);

    model.copy(false);
    EXPECT_EQ(model.phase(), Phase::copied);
    EXPECT_EQ(model.copiedText(), "Quick");
    EXPECT_TRUE(clipboard.copiedText.contains("Fix the login page"));
    model.copy(true);
    EXPECT_EQ(model.copiedText(), "Full");
    EXPECT_EQ(clipboard.copiedText, model.fullText());
}

TEST_F(HandoffModelTest, ASlowDocumentOrReducedMotionDecideTheMoment) {
    model.start(chat, gathers(documentWithGoal()), false, {});
    scheduler.advance(3);
    EXPECT_EQ(model.phase(), Phase::gathering);
    // The timeline ended long before, so the late document turns the model ready at once, with no
    // further wait.
    runner.finishNext();
    EXPECT_EQ(model.phase(), Phase::ready);

    // The burst count runs on from one hand-off to the next, so it is compared with its value
    // before the start.
    const int bursts = model.burst();
    model.start(chat, gathers(documentWithGoal()), true, {});
    runner.finishNext();
    // With reduced motion the timeline is about 0.15 s: still gathering at 0.145 s, ready at 0.155
    // s, with no stages in between.
    scheduler.advance(0.145);
    EXPECT_EQ(model.phase(), Phase::gathering);
    scheduler.advance(0.01);
    EXPECT_EQ(model.phase(), Phase::ready);
    EXPECT_EQ(model.stage(), 0);
    EXPECT_EQ(model.fly(), 0);
    EXPECT_EQ(model.burst(), bursts + 1) << "one burst per start";
}

TEST_F(HandoffModelTest, AStaleResultIsDroppedAndNoDocumentFailsOnce) {
    model.start(chat, gathers(documentWithGoal()), false, [this] { ++fails; });
    model.cancel();  // Ctrl+H again
    EXPECT_EQ(model.phase(), Phase::off);
    // Cancelling leaves the gathering job with the runner, so its result still arrives and has to
    // be recognised as belonging to an ended hand-off.
    runner.finishNext();
    scheduler.advance(5);
    EXPECT_EQ(model.phase(), Phase::off);
    EXPECT_TRUE(model.rows().empty());
    model.copy(false);
    EXPECT_TRUE(clipboard.copiedText.isEmpty()) << "copy while not ready does nothing";

    model.start(chat, gathers(std::nullopt), false, [this] { ++fails; });
    runner.finishNext();
    EXPECT_EQ(model.phase(), Phase::off);
    scheduler.advance(5);
    // One failure in all: the cancelled start reported none, and the rest of the timeline does not
    // report the missing document again.
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(model.phase(), Phase::off);
}

TEST_F(HandoffModelTest, AResultForAModelThatIsGoneIsIgnored) {
    auto owned = std::make_unique<HandoffModel>(scheduler, runner, clipboard, clock);
    owned->start(chat, gathers(documentWithGoal()), false, [this] { ++fails; });
    // The job and the timers outlive the model here, so neither may reach back into it when they
    // run.
    owned.reset();
    runner.finishNext();
    scheduler.advance(5);
    EXPECT_EQ(fails, 0);
}

TEST(HandoffRows, SummariseTheDocumentInAtMostFiveCleanRows) {
    using Row = HandoffModel::Row;
    // An empty document still gives one row, a placeholder, so a ready card has something to show.
    ContextDocument empty;
    EXPECT_EQ(HandoffModel::rows(empty),
              (std::vector<Row>{{0, "tray", "Not much recorded yet", "This chat has little to hand over so far.", false}}));

    ContextDocument d;
    d.originalRequest = "Make the\nlogin   \nwork  \t";
    d.completed = {"a", "b", "c"};
    d.files = {{.path = "/a/notes.txt"}, {.path = "/b/plan.md"}, {.path = "/c/data.json"}};
    d.commands = {{.command = "make"}, {.command = "make test", .failed = true}, {.command = "ls"}, {.command = "pwd"}};
    auto rows = HandoffModel::rows(d);
    ASSERT_EQ(rows.size(), 4u);
    // Each line break becomes one space and the end is trimmed. Three spaces and a break after
    // "login" make the four seen here.
    EXPECT_EQ(rows[0].text, "Make the login    work");
    // Lists are shortened: the first completed item and a count of the rest, or two file names
    // without their folders after the total.
    EXPECT_EQ(rows[1].text, "a · +2 more");
    EXPECT_EQ(rows[2].text, "3 changed · notes.txt, plan.md");
    EXPECT_EQ(rows[3], (Row{3, "terminal", "Commands", "4 run · 1 failed", true}));

    d.commands.at(1).failed = false;
    d.pending = {"ship"};
    d.lastTestResult = "ok";
    d.errors = {"boom"};
    d.lastAssistantMessage = "bye";
    rows = HandoffModel::rows(d);
    // Request, completed, pending, files and commands take the five places. Pending goes in before
    // the files, which moves Commands from row 3 to row 4.
    ASSERT_EQ(rows.size(), 5u) << "the sixth row, Last test, is dropped";
    EXPECT_EQ(rows[4], (Row{4, "terminal", "Commands", "4 run", false}));

    ContextDocument errors;
    // There is no request here, so the title counts for a row of its own, along with the error and
    // the last message.
    errors.title = "Title only";
    errors.errors = {"first\nerror"};
    errors.lastAssistantMessage = std::string(100, 'x') + "\n";
    rows = HandoffModel::rows(errors);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (Row{1, "exclamationmark.triangle", "Errors", "first error", true}));
    // Long text is cut to 90 characters, with no mark where it was cut.
    EXPECT_EQ(rows[2].text, QString(90, QLatin1Char('x')));
}

}  // namespace
}  // namespace quillaro::app
