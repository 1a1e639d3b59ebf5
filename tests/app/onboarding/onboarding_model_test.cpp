/*
 * Drives the onboarding model through its steps on a hand-moved clock and checks what it wrote,
 * when it wrote it and which sounds went with it. A test typically builds an OnboardingFixture,
 * sets up the agents, calls the model and moves time with at(). It then reads the recorded changes
 * through writesOf and timesOf, and the sounds through takeSounds, which empties its list. Times
 * are seconds from the fixture's start, compared as text with two decimals. scanned() puts a
 * fixture behind the agent scan and starts its time at zero again. One test replaces the fixture
 * with a real SoundEngine over a counting queue.
 */
#include "app/onboarding/onboarding_model.h"
#include "app/onboarding/onboarding_rules.h"

#include <gtest/gtest.h>

#include "app/delivery/sound_engine.h"
#include "app/platform/fake/fake_sound_output.h"
#include "tests/app/onboarding/onboarding_fixture.h"

namespace quillaro::app {
namespace {

using Field = OnboardingChange::Field;
using Lines = std::vector<std::string>;

// When each write of `field` happened, and how long its animation runs (0: none).
std::vector<std::pair<std::string, std::string>> writesOf(const OnboardingFixture& f, Field field) {
    // Keeps the order of f.changes, so front() is the field's first write and back() its latest.
    // The tests rely on that for fields written more than once, such as bots.
    std::vector<std::pair<std::string, std::string>> writes;
    for (const auto& [time, change] : f.changes)
        if (change.field == field)
            writes.push_back({fixed(time), change.animation ? fixed(change.animation->duration()) : "none"});
    return writes;
}

// Drops the durations from writesOf. Comparing the whole list also catches an unwanted second
// write, which a look at the model's final value would miss.
std::vector<std::string> timesOf(const OnboardingFixture& f, Field field) {
    std::vector<std::string> times;
    for (const auto& [time, animation] : writesOf(f, field)) times.push_back(time);
    return times;
}

TEST(OnboardingModel, FirstCardRevealsItsPartsWithTheirSounds) {
    OnboardingFixture f;
    f.model->begin();
    f.at(3);
    // A line gives the time, the sound and its level, then a pan or a delay if it has one. The
    // first two sounds come at 0.00, just before the card's own write at 0.02. The eyes, title and
    // primary button share their times with a sound; the subtitle at 1.75 is silent.
    EXPECT_EQ(f.takeSounds(), (Lines{"0.00 wake 1.00", "0.00 whoosh 0.45", "0.62 eyesOpen 1.00", "1.20 note(3) 0.50",
                                     "2.15 pop 0.50"}));
    const std::pair<Field, const char*> reveals[] = {{Field::cardShown, "0.02"},   {Field::eyesOpen, "0.62"},
                                                     {Field::titleShown, "1.20"},  {Field::subtitleShown, "1.75"},
                                                     {Field::primaryShown, "2.15"}};
    for (auto [field, time] : reveals) EXPECT_EQ(timesOf(f, field), Lines{time});
    EXPECT_TRUE(f.model->cardShown() && f.model->eyesOpen() && f.model->titleShown() && f.model->subtitleShown() &&
                f.model->primaryShown());
    // The title eases out over half a second.
    EXPECT_EQ(writesOf(f, Field::titleShown).front().second, "0.50");
}

TEST(OnboardingModel, ReducedMotionKeepsTheTimesAndShortensEveryAnimation) {
    OnboardingFixture full;
    OnboardingFixture reduced(true);
    full.model->startIntro(false);
    // This call starts the card's reveals by itself, so `reduced` needs no begin(). `full` is
    // still in its intro until begin() below, and as its clock has not moved by then, both
    // sequences count from 0.
    reduced.model->startIntro(true);
    EXPECT_TRUE(full.model->introPlaying());
    EXPECT_FALSE(reduced.model->introPlaying());  // no intro: the card at once
    full.model->begin();
    full.at(3);
    reduced.at(3);
    EXPECT_EQ(full.takeSounds(), reduced.takeSounds());
    for (auto field : {Field::cardShown, Field::eyesOpen, Field::titleShown, Field::subtitleShown, Field::primaryShown}) {
        EXPECT_EQ(timesOf(full, field), timesOf(reduced, field));
        // Shows that 0.15 is the shortened duration and not one the full animation has anyway.
        EXPECT_NE(writesOf(full, field).front().second, "0.15");
        EXPECT_EQ(writesOf(reduced, field).front().second, "0.15");
    }
}

TEST(OnboardingModel, LeavingEarlyOrBeginningAgainDropsThePendingReveals) {
    OnboardingFixture left;
    // No agents are installed, so the scan that follows has nothing found to report.
    left.install({});
    left.model->begin();
    left.at(1.0);
    left.model->go(OnboardingStep::agents);
    // 1.3 lies between the title's reveal at 1.20, which must have been dropped, and the scan's
    // first note at 1.35, which would add a sound to the list below.
    left.at(1.3);  // the scan's first reveal is at 0.35 s after going
    EXPECT_FALSE(left.model->titleShown());
    EXPECT_TRUE(timesOf(left, Field::titleShown).empty());
    EXPECT_EQ(left.takeSounds(), (Lines{"0.00 wake 1.00", "0.00 whoosh 0.45", "0.62 eyesOpen 1.00",
                                        "1.00 whoosh 0.40"}));

    OnboardingFixture twice;
    twice.model->begin();
    twice.at(0.5);
    twice.model->begin();
    twice.at(5);
    // The first card write at 0.02 had already happened when begin() ran again at 0.5, so it stays
    // in the record and the second follows at 0.52. The first run's button, due at 2.15, was still
    // pending and is dropped: only 0.5 + 2.15 = 2.65 remains.
    EXPECT_EQ(timesOf(twice, Field::cardShown), (Lines{"0.02", "0.52"}));
    EXPECT_EQ(timesOf(twice, Field::primaryShown), Lines{"2.65"});
}

TEST(OnboardingModel, ScanRevealsFourInstalledAgentsLeftToRight) {
    OnboardingFixture f;
    f.install({AgentKind::claude, AgentKind::codex, AgentKind::cursor, AgentKind::antigravity});
    // Its hooks are in place before the scan, so its tile goes straight to connected. It still
    // gets its pop, but is left out of foundAgents(), which lists what can yet be connected.
    f.hooked[AgentKind::cursor] = true;
    f.model->go(OnboardingStep::agents);
    f.at(3);
    // There are two passes over the tiles. Notes start at 0.35 and follow 0.13 s apart; results
    // start at 1.55 and follow 0.16 s apart. The pan moves by 0.35 per tile in both, from -0.50 to
    // 0.55, so a tile's note and its pop come from the same place.
    EXPECT_EQ(f.takeSounds(),
              (Lines{"0.00 whoosh 0.40", "0.35 note(0) 0.70 pan -0.50", "0.48 note(1) 0.70 pan -0.15",
                     "0.61 note(2) 0.70 pan 0.20", "0.74 note(3) 0.70 pan 0.55", "1.55 pop 0.60 pan -0.50",
                     "1.71 pop 0.60 pan -0.15", "1.87 pop 0.60 pan 0.20", "2.03 pop 0.60 pan 0.55"}));
    EXPECT_EQ(timesOf(f, Field::bots),
              (Lines{"0.35", "0.48", "0.61", "0.74", "1.55", "1.71", "1.87", "2.03"}));
    // The last result is at 2.03 and the reveal ends 0.26 s later. back() is used so that an
    // earlier write of the field does not matter.
    EXPECT_EQ(writesOf(f, Field::revealDone).back(), std::make_pair(std::string("2.29"), fixed(Motion::land.duration())));
    EXPECT_EQ(f.model->bot(AgentKind::cursor), BotState::connected);
    EXPECT_EQ(f.model->foundAgents(), (std::vector{AgentKind::claude, AgentKind::codex, AgentKind::antigravity}));
}

TEST(OnboardingModel, ScanShowsMissingAgentsSilentlyAndStopsWhenTheStepIsLeft) {
    OnboardingFixture f;
    f.install({AgentKind::codex});
    f.model->go(OnboardingStep::agents);
    // At 1.0 the four notes have played, the last at 0.74, and the first result at 1.55 is still
    // to come. Leaving here must keep the tiles as they are, even the installed Codex.
    f.at(1.0);
    f.model->go(OnboardingStep::shortcut);
    f.at(4);
    for (auto agent : kAllAgents) EXPECT_EQ(f.model->bot(agent), BotState::scanning);
    EXPECT_FALSE(f.model->revealDone());
    EXPECT_EQ(f.takeSounds().size(), 6u);  // two whooshes and four notes: no result sound

    OnboardingFixture whole;
    whole.install({AgentKind::codex});
    whole.model->go(OnboardingStep::agents);
    whole.at(3);
    EXPECT_EQ(whole.model->bot(AgentKind::claude), BotState::missing);
    EXPECT_EQ(whole.model->bot(AgentKind::codex), BotState::found);
    auto sounds = whole.takeSounds();
    // Codex's result is the one pop; the three missing agents change their tiles without a sound.
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](auto& s) { return s.find("pop") != s.npos; }), 1);
}

// A fixture past the scan with the given agents found.
void scanned(OnboardingFixture& f, std::initializer_list<AgentKind> kinds) {
    f.install(kinds);
    f.model->go(OnboardingStep::agents);
    f.at(3);
    // Makes this moment the new 0.00 for both changes and sounds, then clears what the scan
    // recorded. The reveal ended at 2.29 and the clock stands at 3, so the new zero is 0.71 s
    // after that end. Tests that wait for the next look at the agents depend on this.
    f.start = f.clock.now();
    f.sounds.start = f.start;
    f.takeSounds();
    f.changes.clear();
}

TEST(OnboardingModel, ConnectionShowsNoSoonerThanTheProgressBarHasFilled) {
    struct Case {
        double completesAt;
        const char* shownAt;
    };
    // The bar takes 0.95 s. A result at 0.1 is held back until 0.98, just after the bar is full,
    // while one at 3.0 finds it full already and shows at once.
    for (auto [completesAt, shownAt] : {Case{0.1, "0.98"}, Case{3.0, "3.00"}}) {
        OnboardingFixture f;
        scanned(f, {AgentKind::claude});
        f.model->connect(AgentKind::claude);
        f.model->connect(AgentKind::claude);  // a second tap while connecting does nothing
        EXPECT_EQ(f.model->bot(AgentKind::claude), BotState::connecting);
        // The value is at its target from the start; the filling is left to the 0.95 s animation
        // checked next. Progress read from the model therefore does not tell how far the bar has
        // visibly come.
        EXPECT_EQ(f.model->progress(AgentKind::claude), 1.0);
        EXPECT_EQ(writesOf(f, Field::progress).back().second, "0.95");
        f.at(completesAt);
        f.complete(AgentKind::claude, true);
        f.at(completesAt + 2);
        EXPECT_EQ(f.model->bot(AgentKind::claude), BotState::connected);
        EXPECT_EQ(timesOf(f, Field::bots).back(), shownAt);
        // One tick and one pair of notes for two taps: the second was silent too. The snap and the
        // success sound wait for the tile's change, not for the result's arrival.
        EXPECT_EQ(f.takeSounds(), (Lines{"0.00 tick 0.80", "0.00 note(0) 0.50 after 0.25", "0.00 note(2) 0.55 after 0.55",
                                         std::string(shownAt) + " snap 1.00",
                                         std::string(shownAt) + " success 0.80 after 0.05"}));
        EXPECT_EQ(f.connectCalls.size(), 1u);
    }
}

// Codex asks for the user's trust before it runs a hook: the note says so
// once it is connected here, and no longer once Codex has been heard from.
TEST(OnboardingModel, TheCodexTrustNoteWaitsForTheConnectionAndEndsWhenCodexIsHeard) {
    OnboardingFixture f;
    scanned(f, {AgentKind::codex});
    EXPECT_FALSE(f.model->codexAwaitsTrust()) << "found, not connected";
    f.model->connect(AgentKind::codex);
    EXPECT_FALSE(f.model->codexAwaitsTrust()) << "connecting";
    f.complete(AgentKind::codex, true);
    // The result is in, but the tile keeps connecting until the bar has filled, so time has to
    // pass before the note can be due.
    f.at(3);
    ASSERT_EQ(f.model->bot(AgentKind::codex), BotState::connected);
    EXPECT_TRUE(f.model->codexAwaitsTrust());
    // The clock stands still between this and the next check, so the answer must come from asking
    // again at the call, not from a value stored when the tile connected.
    f.heard.insert(AgentKind::codex);
    EXPECT_FALSE(f.model->codexAwaitsTrust()) << "trusted: a replay says nothing";
}

TEST(OnboardingModel, FailedConnectionShakesAndCanBeRetried) {
    OnboardingFixture f;
    scanned(f, {AgentKind::codex});
    f.model->connect(AgentKind::codex);
    f.complete(AgentKind::codex, false);
    // The failure is in at 0 but held until 0.98, like a success. The tile then goes back to found
    // with its failed flag set, which is what allows another connect().
    f.at(1);
    EXPECT_EQ(f.model->bot(AgentKind::codex), BotState::found);
    EXPECT_TRUE(f.model->failed(AgentKind::codex));
    EXPECT_EQ(f.model->shakes(), 1);
    EXPECT_EQ(f.takeSounds().back(), "0.98 error 1.00");
    // A result that arrives after the step was left still shows.
    f.model->connect(AgentKind::codex);
    // Starting the retry clears the flag at once, before its result is known.
    EXPECT_FALSE(f.model->failed(AgentKind::codex));
    f.model->go(OnboardingStep::shortcut);
    f.complete(AgentKind::codex, true);
    f.at(3);
    EXPECT_EQ(f.model->bot(AgentKind::codex), BotState::connected);
    // Missing and connected tiles ignore taps.
    f.model->connect(AgentKind::claude);
    f.model->connect(AgentKind::codex);
    // The first attempt and the retry; the two taps just above added none.
    EXPECT_EQ(f.connectCalls.size(), 2u);
}

// Hooks in place that the agent's own settings turn off, or whose running
// can't be told, never read "Connected": neither at the scan nor after a connect.
TEST(OnboardingModel, HooksThatMayNotRunNeverShowAsConnected) {
    using Doubt = OnboardingActions::Doubt;
    OnboardingFixture f;
    // Set before the scan, so the scan itself has to ask about doubts. The tile is then not among
    // the found agents, and a tap on it starts no connection.
    f.doubts[AgentKind::codex] = Doubt::cannotTell;
    scanned(f, {AgentKind::claude, AgentKind::codex});
    EXPECT_EQ(f.model->bot(AgentKind::codex), BotState::cannotTell);
    EXPECT_EQ(f.model->foundAgents(), (std::vector{AgentKind::claude}));
    f.model->connect(AgentKind::codex);
    EXPECT_TRUE(f.connectCalls.empty());

    f.model->connect(AgentKind::claude);
    // The doubt turns up after the connection began, and the result below is a success. The model
    // must therefore ask again when the result comes, or the tile would read connected.
    f.doubts[AgentKind::claude] = Doubt::turnedOff;
    f.complete(AgentKind::claude, true);
    f.at(2);
    EXPECT_EQ(f.model->bot(AgentKind::claude), BotState::hooksOff);
    EXPECT_EQ(onboarding::tileLook(BotState::hooksOff, false, {}).caption, "Hooks off · see Agents");
    EXPECT_EQ(onboarding::tileLook(BotState::cannotTell, false, {}).caption, "Can't tell · see Agents");
}

// Once the scan has shown the agents, the step looks for them again every
// two seconds, after the store has read the hooks again: an agent installed,
// removed or connected elsewhere meanwhile shows as it is now (one that turns
// up pops as at the scan); a tile being connected or that failed to stays the
// user's; a reading that comes after the step was left changes nothing.
TEST(OnboardingModel, TheAgentsStepLooksAgainWhileItShows) {
    OnboardingFixture f;
    std::vector<std::function<void()>> readings;
    // Holds each reading's callback, so the test decides when a reading ends, even after the step
    // was left. The model is built again below to work with these actions.
    f.actions.readConnections = [&](std::function<void()> done) { readings.push_back(std::move(done)); };
    f.model = std::make_unique<OnboardingModel>(
        f.actions, OnboardingModel::Environment{f.sounds, f.scheduler, f.clock, f.defaults, false});
    scanned(f, {AgentKind::codex, AgentKind::cursor, AgentKind::antigravity});
    f.model->connect(AgentKind::cursor);
    f.model->connect(AgentKind::antigravity);
    f.complete(AgentKind::antigravity, false);
    // The reveal ended 0.71 s before this fixture's zero, so the look is due at 2 - 0.71 = 1.29.
    f.at(1.3);  // past the first look again, 2 s after the reveal ended
    ASSERT_EQ(readings.size(), 1u);
    f.install({AgentKind::claude, AgentKind::cursor, AgentKind::antigravity});  // Claude Code in, Codex out
    f.hooked[AgentKind::cursor] = true;  // being connected here
    f.takeSounds();
    // Empties the list before the callback runs, so a reading asked for during the call would be
    // kept, and the next size check counts new ones alone. The exchanged vector lives until the
    // statement ends, long enough for the call.
    std::exchange(readings, {}).front()();
    EXPECT_EQ(f.model->bot(AgentKind::claude), BotState::found);
    EXPECT_EQ(f.model->bot(AgentKind::codex), BotState::missing);
    EXPECT_EQ(f.model->bot(AgentKind::cursor), BotState::connecting);
    EXPECT_EQ(f.model->bot(AgentKind::antigravity), BotState::found);
    EXPECT_TRUE(f.model->failed(AgentKind::antigravity));
    // Claude turned up, so it alone pops, from its own place on the left. Codex going missing
    // makes no sound.
    EXPECT_EQ(f.takeSounds(), Lines{"1.30 pop 0.60 pan -0.50"});

    f.hooked[AgentKind::claude] = true;  // connected from the Agents page meanwhile
    f.at(3.3);
    ASSERT_EQ(readings.size(), 1u);
    std::exchange(readings, {}).front()();
    EXPECT_EQ(f.model->bot(AgentKind::claude), BotState::connected);
    // A tile going from found to connected by a reading is silent, unlike one connected here.
    EXPECT_TRUE(f.takeSounds().empty());

    f.at(5.3);
    ASSERT_EQ(readings.size(), 1u);
    // The reading is already under way and ends after the step is left. Codex is installed again
    // by then, but its tile must stay missing.
    f.model->go(OnboardingStep::shortcut);
    f.install({AgentKind::codex});
    std::exchange(readings, {}).front()();
    EXPECT_EQ(f.model->bot(AgentKind::codex), BotState::missing);
    f.at(20);
    EXPECT_TRUE(readings.empty());
    // The last step names the agent that turned up and was connected meanwhile.
    f.model->go(OnboardingStep::ready);
    // Cursor is named although its connection here never completed: the last step goes by the
    // hooks in place, not by the tiles.
    EXPECT_EQ(f.model->readyAgents(), (std::vector{AgentKind::claude, AgentKind::cursor}));
}

TEST(OnboardingModel, ConnectAllFoundStaggersTheConnections) {
    OnboardingFixture f;
    scanned(f, {AgentKind::codex, AgentKind::cursor});
    f.model->connectAllFound();
    f.at(1);
    // The calls start 0.30 s apart, in tile order.
    EXPECT_EQ(f.connectCalls, (Lines{"0.00 codex", "0.30 cursor"}));

    OnboardingFixture none;
    scanned(none, {});
    none.model->connectAllFound();
    none.at(1);
    EXPECT_TRUE(none.connectCalls.empty());
    // With nothing found the button still ticks, but no connection follows.
    EXPECT_EQ(none.takeSounds(), Lines{"0.00 tick 0.90"});
}

TEST(OnboardingModel, RecorderEventsSoundAndShake) {
    struct Case {
        ShortcutEvent event;
        const char* sound;
        int shakes;
    };
    // The events act at once, without the clock moving. Of the three, only a rejected shortcut
    // shakes the card.
    for (auto [event, sound, shakes] : {Case{ShortcutEvent::keyPressed, "0.00 key 0.80", 0},
                                        Case{ShortcutEvent::accepted, "0.00 success 0.80", 0},
                                        Case{ShortcutEvent::rejected, "0.00 error 1.00", 1}}) {
        OnboardingFixture f;
        f.model->handleShortcut(event);
        EXPECT_EQ(f.takeSounds(), Lines{sound});
        EXPECT_EQ(f.model->shakes(), shakes);
    }
}

TEST(OnboardingModel, TheGlobalShortcutIsConfirmedOnlyOnTheShortcutStep) {
    OnboardingFixture f;
    // A use confirms after 1.1 s. Were this one counted, it would confirm at 1.10 and the check at
    // 1.5 would fail; the use at 0.5 confirms at 1.60.
    f.model->hotkeyUsed();  // hello step
    f.model->go(OnboardingStep::shortcut);
    f.takeSounds();
    f.at(0.5);
    f.model->hotkeyUsed();
    f.at(1.5);
    EXPECT_FALSE(f.model->shortcutTried());
    f.at(1.6);
    EXPECT_TRUE(f.model->shortcutTried());
    EXPECT_EQ(f.takeSounds(), Lines{"1.60 success 1.00"});
    // A new shortcut recorded is untried again, until it is used.
    f.model->handleShortcut(ShortcutEvent::accepted);
    EXPECT_FALSE(f.model->shortcutTried());
    f.model->hotkeyUsed();
    // Used again at 1.6, so confirmed at 2.7.
    f.at(2.8);
    EXPECT_TRUE(f.model->shortcutTried());

    OnboardingFixture moved;
    moved.model->go(OnboardingStep::shortcut);
    moved.model->hotkeyUsed();
    moved.at(0.5);
    // The confirmation was due at 1.10 and is dropped with the step.
    moved.model->go(OnboardingStep::ready);
    moved.at(3);
    EXPECT_FALSE(moved.model->shortcutTried());
}

TEST(OnboardingModel, ReadyRowsAppearOneByOneAndNameTheStoresAgents) {
    OnboardingFixture f;
    f.hooked[AgentKind::claude] = true;  // connected before this showing: no tile says so
    f.model->go(OnboardingStep::ready);
    f.at(2);
    // The write at 0.00 sets the count back on entering the step. The four rows follow from 0.70,
    // 0.28 s apart, each with a note one higher than the last.
    EXPECT_EQ(timesOf(f, Field::readyRows), (Lines{"0.00", "0.70", "0.98", "1.26", "1.54"}));
    EXPECT_EQ(f.takeSounds(), (Lines{"0.00 whoosh 0.40", "0.45 swell 1.00", "0.70 note(2) 0.55", "0.98 note(3) 0.55",
                                     "1.26 note(4) 0.55", "1.54 note(5) 0.55"}));
    EXPECT_EQ(f.model->readyAgents(), std::vector{AgentKind::claude});

    OnboardingFixture finished;
    finished.model->go(OnboardingStep::ready);
    finished.at(1.0);
    finished.model->finish();
    finished.at(3);
    // Rows came at 0.70 and 0.98. finish() at 1.0 holds back the other two and closes 0.60 s
    // later.
    EXPECT_EQ(finished.model->readyRows(), 2);
    EXPECT_EQ(finished.finished, Lines{"1.60"});
}

TEST(OnboardingModel, FinishClosesAfterItsAnimationWhateverHappensMeanwhile) {
    // The close comes 0.05 s after the closing animation ends: 0.55 and 0.60, or 0.20 and 0.25
    // with reduced motion.
    for (auto [reduced, closesAt] : {std::pair{false, "0.60"}, std::pair{true, "0.25"}}) {
        OnboardingFixture f(reduced);
        f.model->begin();
        f.takeSounds();
        f.model->finish();
        f.model->begin();  // raises the generation: the close still comes
        f.at(1);
        EXPECT_EQ(f.finished.front(), closesAt);
        EXPECT_EQ(writesOf(f, Field::closing).front().second, reduced ? "0.20" : "0.55");
    }
    OnboardingFixture gone;
    gone.model->finish();
    // The model goes while its close is pending. Moving the clock on must neither reach the
    // destroyed model nor report a finish.
    gone.model.reset();
    gone.at(1);
    EXPECT_TRUE(gone.finished.empty());
}

TEST(OnboardingModel, SoundToggleWritesTheDefaultAndPopsWhenTurnedOn) {
    OnboardingFixture f;
    EXPECT_TRUE(f.model->soundOn());
    EXPECT_TRUE(f.defaults.values.empty());  // absent means on; nothing written at creation
    f.model->toggleSound();
    // The fallback is the opposite of the expected value, here and below, so the check passes only
    // if a value was really written.
    EXPECT_FALSE(f.defaults.boolValue("interfaceSounds", true));
    EXPECT_TRUE(f.takeSounds().empty());
    f.model->toggleSound();
    EXPECT_TRUE(f.defaults.boolValue("interfaceSounds", false));
    EXPECT_EQ(f.takeSounds(), Lines{"0.00 pop 0.70"});
}

// The engine's queue: what reaches it would play.
struct CountingQueue : SoundQueue {
    // Counts the task and drops it without running it.
    void after(double, Task) override { ++queued; }
    int queued = 0;
};

TEST(OnboardingModel, NoSoundReachesTheEngineWhenInterfaceSoundsAreOff) {
    FakeUserDefaults engineDefaults;
    auto queue = std::make_unique<CountingQueue>();
    // Taken before the queue is moved into the engine, which owns it from then on. The pointer is
    // good as long as `engine` lives.
    auto* counting = queue.get();
    SoundEngine engine(std::make_unique<FakeSoundOutput>(), engineDefaults, std::move(queue));
    EngineInterfaceSounds sounds(engine);
    ManualClock clock;
    ManualScheduler scheduler(clock);
    OnboardingActions actions;
    actions.detect = [] { return std::vector<DetectedAgent>{{AgentKind::claude, true, {"x"}}}; };
    actions.isConnected = [](AgentKind) { return false; };
    // Set before the model is made, in the one store that engine and model share.
    engineDefaults.setBool("interfaceSounds", false);
    OnboardingModel model(actions, {sounds, scheduler, clock, engineDefaults, false});
    EXPECT_FALSE(model.soundOn());
    model.begin();
    model.go(OnboardingStep::agents);
    scheduler.advance(3);
    model.go(OnboardingStep::ready);
    scheduler.advance(3);
    EXPECT_EQ(counting->queued, 0);
    EXPECT_EQ(model.readyRows(), 4);  // every change still happens
    model.toggleSound();
    // Also proves that the counter works, so the 0 above means silence and not a queue that was
    // bypassed.
    EXPECT_EQ(counting->queued, 1);  // the pop
}

TEST(OnboardingModel, GazeFollowsThePointerUnlessMotionIsReduced) {
    OnboardingFixture f;
    f.model->lookToward(QPointF(540, 10), QPointF(100, 100));
    // The pointer is 440 to the right and 90 above, giving 1 across and a negative value for up.
    // Without a pointer the gaze goes back to the middle.
    EXPECT_EQ(f.model->gaze(), QSizeF(1, -0.5));
    f.model->lookToward(std::nullopt, QPointF(100, 100));
    EXPECT_EQ(f.model->gaze(), QSizeF(0, 0));
    OnboardingFixture reduced(true);
    reduced.model->lookToward(QPointF(540, 10), QPointF(100, 100));
    EXPECT_EQ(reduced.model->gaze(), QSizeF(0, 0));
}

}  // namespace
}  // namespace quillaro::app
