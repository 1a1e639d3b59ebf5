/*
 * Checks the agent pills of the rail, the card for continuing a stopped chat, and the notice after
 * a failed hand-off save. The tests set connections, usage, the continue plan or the save result
 * on the fixture, then read what the model derives from them.
 */
#include <gtest/gtest.h>

#include "app_support/qt_printing.h"
#include "popup_fixture.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using S = SessionStatus;

using RailAndCards = PopupFixture;

TEST_F(RailAndCards, RailPillsForAgentsWithChatsOrInstalled) {
    // Claude has no connection listed but has chats, so it gets a pill; Codex counts as installed
    // even with its hooks disabled. Cursor has neither and is left out.
    store.connections = {{Agent::codex, ConnectionState::hooksDisabled}, {Agent::cursor, ConnectionState::notInstalled},
                         {Agent::antigravity, ConnectionState::connected}};
    open({chat(Agent::claude, S::working), chat(Agent::claude, S::finished)});
    EXPECT_EQ(model.railAgents(), (std::vector<Agent>{Agent::claude, Agent::codex, Agent::antigravity}));

    const RailPill all = model.railPill(std::nullopt);
    EXPECT_EQ(all.label, "All");
    EXPECT_EQ(all.count, 2);
    EXPECT_TRUE(all.selected && all.live);
    EXPECT_EQ(all.detail, "All platforms");

    RailPill claude = model.railPill(Agent::claude);
    EXPECT_EQ(claude.label, "CC");
    EXPECT_EQ(claude.detail, "Claude Code · 2 chats");
    const RailPill idle = model.railPill(Agent::antigravity);
    EXPECT_FALSE(idle.live);
    EXPECT_EQ(idle.detail, "Antigravity · no chats yet");

    PlatformUsage usage;
    // The usage text replaces the chat count. A figure above 100 is not clamped, and without a
    // window length the limit is just "current".
    usage.limitPercent = 104;
    store.usages[Agent::claude] = usage;
    claude = model.railPill(Agent::claude);
    EXPECT_EQ(claude.detail, "Claude Code · 104% of the current limit used");
}

TEST_F(RailAndCards, TheContinueCardShowsForAStoppedChatThatCannotTakeAReply) {
    Session finished = chat(Agent::cursor, S::finished), ended = chat(Agent::claude, S::ended);
    open({finished, ended});
    model.toggleDial();
    EXPECT_FALSE(model.continueCardChat()) << "replyNow: the field takes the reply";
    controller.plan = ContinuePlan::openOnly;
    EXPECT_FALSE(model.continueCardChat()) << "a finished chat waits until the user writes";
    model.setQuery("carry on");
    EXPECT_EQ(model.continueCardChat()->id, finished.id);
    model.setQuery("");
    // A send under way for this chat brings the card up even with the field empty.
    controller.pendingSend = finished.id;
    EXPECT_TRUE(model.continueCardChat());
    controller.pendingSend.reset();
    model.go(1);
    EXPECT_EQ(model.continueCardChat()->id, ended.id) << "an ended chat shows it at once";
}

TEST_F(RailAndCards, AFailedHandOffSaveSaysWhy) {
    Session done = chat(Agent::claude, S::finished);
    store.documents[done.id] = ContextDocument{};
    // No saved name, only the reason, which must reach the user word for word.
    store.saveResult = {std::nullopt, QStringLiteral("That project folder isn't on this computer.")};
    open({done});
    model.startHandoff();
    runner.finishNext();
    // Ready takes both steps in this order: the queued work finishes, then the time passes
    // kReadyAfter. Saving is tried only after that.
    scheduler.advance(HandoffModel::kReadyAfter + 0.01);
    ASSERT_TRUE(model.handoff().isReady());
    model.handoffSave();
    EXPECT_EQ(model.handoff().savedName(), QString());
    EXPECT_EQ(controller.notices.back(), "That project folder isn't on this computer.");
    EXPECT_EQ(sounds.played.back(), named(SoundSynth::Name::Kind::error));
}

}  // namespace
}  // namespace quillaro::app
