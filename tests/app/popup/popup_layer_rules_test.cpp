// When the popup canvas's layers show, and the bar's accent, over the popup
// model and fakes.
#include "app/popup/popup_layer_rules.h"

#include "app/look/palette.h"
#include "app/popup/intro_look.h"
#include "popup_fixture.h"

namespace quillaro::app {

using namespace quillaro::app::popup_test;
namespace Rules = PopupLayerRules;

namespace {

class LayerRulesTest : public PopupFixture {
protected:
    void twoAgents() {
        open({chat(Agent::claude, SessionStatus::working), chat(Agent::codex, SessionStatus::idle)});
    }
};

}  // namespace

TEST_F(LayerRulesTest, TheRailNeedsTheOpenRingAndMoreThanOneAgent) {
    twoAgents();
    EXPECT_FALSE(Rules::railVisible(model, IntroPhase::done));
    model.toggleDial();
    EXPECT_TRUE(Rules::railVisible(model, IntroPhase::done));
    EXPECT_FALSE(Rules::railVisible(model, IntroPhase::eyes));  // not yet revealed
    model.toggleNewChat();
    EXPECT_FALSE(Rules::railVisible(model, IntroPhase::done));
    // A search on the open ring keeps it; on the closed ring it does not.
    twoAgents();
    model.toggleDial();
    model.setQuery(QStringLiteral("chat"));
    EXPECT_TRUE(Rules::railVisible(model, IntroPhase::done));
    model.toggleDial();
    ASSERT_FALSE(model.expanded());
    model.setQuery(QStringLiteral("chat"));  // the reply stays with its chat: typed again, a search
    EXPECT_TRUE(Rules::ringShown(model));
    EXPECT_FALSE(Rules::railVisible(model, IntroPhase::done));
    EXPECT_EQ(Rules::ringReveal(model, IntroPhase::morph), 1);
    EXPECT_EQ(Rules::ringReveal(model, IntroPhase::face), 0);
}

TEST_F(LayerRulesTest, TheScopeChipShowsForOneAgentWhereTheRailDoesNot) {
    open({chat(Agent::claude, SessionStatus::working), chat(Agent::claude, SessionStatus::idle)});
    model.toggleDial();
    model.drill(Agent::claude);
    EXPECT_TRUE(Rules::scopeChipShown(model, IntroPhase::done));
    EXPECT_FALSE(Rules::scopeChipShown(model, IntroPhase::glow));
    EXPECT_TRUE(Rules::targetFaceShown(model, IntroPhase::done));
    EXPECT_FALSE(Rules::targetFaceShown(model, IntroPhase::morph));  // only once settled
}

TEST_F(LayerRulesTest, ARequestHidesTheFieldAndColoursTheBar) {
    const SpotTheme light{ColorScheme::light};
    open({permissionChat(Agent::claude, QStringLiteral("rm -rf build"), QStringLiteral("Run rm -rf build"))});
    ASSERT_TRUE(model.expanded());  // a chat that needs the user opens the ring
    ASSERT_TRUE(model.permission());
    EXPECT_FALSE(Rules::fieldShown(model));
    EXPECT_EQ(Rules::accentColor(model, light), Palette::red());
    open({permissionChat(Agent::claude, QStringLiteral("ls"))});
    EXPECT_EQ(Rules::accentColor(model, light), Palette::amber());
    open({replyChat(Agent::codex)});
    EXPECT_EQ(Rules::accentColor(model, light), Palette::blue());
    EXPECT_TRUE(Rules::fieldShown(model));
    open({chat(Agent::codex, SessionStatus::idle)});
    EXPECT_EQ(Rules::accentColor(model, light), light.cardBorder());
    EXPECT_EQ(Rules::accentColor(model, SpotTheme{ColorScheme::dark}), SpotTheme{ColorScheme::dark}.cardBorder());
}

// Allowed, the first chat works on; the second's request comes into the bar
// 0.3 s later. Meanwhile the bar shows no field: its placeholder would draw
// where the next request comes.
TEST_F(LayerRulesTest, NoFieldShowsWhileTheBarMovesOnFromAnAnswer) {
    std::vector<Session> chats{permissionChat(Agent::claude, QStringLiteral("touch a")),
                               permissionChat(Agent::codex, QStringLiteral("touch b"))};
    open(chats);
    ASSERT_EQ(model.permission()->id, chats[0].id);
    model.keyPressed(key(Qt::Key_Return));
    ASSERT_EQ(controller.decisions.size(), 1u);
    store.chats[0].status = SessionStatus::working;
    store.chats[0].command.reset();
    publish();
    EXPECT_FALSE(model.permission());
    EXPECT_FALSE(Rules::fieldShown(model));
    scheduler.advance(PopupModel::kFollowUpAfter);
    ASSERT_TRUE(model.permission());
    EXPECT_EQ(model.permission()->id, chats[1].id);
    EXPECT_FALSE(Rules::fieldShown(model));

    // With nothing more to answer, a pinned popup shows its field again.
    controller.isPinned = true;
    look();
    model.keyPressed(key(Qt::Key_Return));
    ASSERT_EQ(controller.decisions.size(), 2u);
    store.chats[1].status = SessionStatus::working;
    store.chats[1].command.reset();
    publish();
    EXPECT_FALSE(Rules::fieldShown(model));
    scheduler.advance(PopupModel::kFollowUpAfter);
    EXPECT_TRUE(Rules::fieldShown(model));
}

TEST(IntroLookMood, AsksThenWaitsThenWatches) {
    std::vector<Session> chats{chat(Agent::claude, SessionStatus::working)};
    EXPECT_EQ(IntroLook::mood(chats), MascotMood::watching);
    chats.push_back(replyChat(Agent::codex));
    EXPECT_EQ(IntroLook::mood(chats), MascotMood::reply);
    chats.push_back(permissionChat(Agent::cursor, QStringLiteral("ls")));
    EXPECT_EQ(IntroLook::mood(chats), MascotMood::permission);
}

}  // namespace quillaro::app
