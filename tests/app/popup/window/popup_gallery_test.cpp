// The popup's gallery: named states of the whole canvas rendered offscreen at
// ratios 1 and 2, light and dark, compared with the checked-in pictures
// (QV_UPDATE_GOLDENS=1 writes them).
#include <gtest/gtest.h>

#include "app/popup/popup_canvas.h"
#include "app/popup/popup_fixture.h"
#include "app/popup/popup_layers.h"
#include "app_support/golden.h"

using namespace quillaro::app;
using namespace quillaro::app::popup_test;

namespace {

const QString kFolder = QStringLiteral("popup/window");

struct GalleryState {
    const char* name;
    std::function<void(PopupFixture&, PopupModel&, std::vector<Session>&)> build;
    double settle = 2;  // seconds of animation before the picture
};

std::vector<Session> chats(int count, Agent agent, int firstNumber = 0) {
    std::vector<Session> out;
    for (int i = 0; i < count; ++i)
        out.push_back(chat(agent, i % 3 == 0 ? SessionStatus::working : SessionStatus::idle,
                           QStringLiteral("Chat %1").arg(firstNumber + i), QStringLiteral("project-%1").arg(i)));
    return out;
}

class GalleryTest : public PopupFixture, public ::testing::WithParamInterface<ColorScheme> {
protected:
    std::unique_ptr<PopupCanvas> canvasFor(ColorScheme scheme) {
        PopupScene scene{model};
        scene.clock = &clock;
        scene.faces.clock = &clock;
        scene.scheme = [scheme] { return scheme; };
        auto canvas = std::make_unique<PopupCanvas>(std::move(scene));
        addPopupLayers(*canvas);
        return canvas;
    }
    void check(const GalleryState& state) {
        std::vector<Session> list;
        auto canvas = canvasFor(GetParam());
        state.build(*this, model, list);
        clock.advance(state.settle);
        canvas->refresh();
        const QString name = QStringLiteral("popup_%1_%2")
                                 .arg(QLatin1String(state.name))
                                 .arg(GetParam() == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        EXPECT_TRUE(matchesGoldens(*canvas, kFolder, name)) << state.name;
    }
    void show(std::vector<Session> list) { open(std::move(list)); }
};

}  // namespace

TEST_P(GalleryTest, NamedStates) {
    const std::vector<GalleryState> states{
        {"collapsed_empty", [](PopupFixture&, PopupModel&, std::vector<Session>&) {}},
        {"search_matches",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             auto list = chats(2, Agent::claude);
             list.push_back(chat(Agent::codex, SessionStatus::working, QStringLiteral("Fix the api client")));
             list.push_back(chat(Agent::cursor, SessionStatus::idle, QStringLiteral("Api docs")));
             show(list);
             m.setQuery(QStringLiteral("api"));
         }},
        {"no_matches",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             show(chats(3, Agent::claude));
             m.setQuery(QStringLiteral("zebra"));
         }},
        {"all_level_four_agents",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             std::vector<Session> list;
             int n = 0;
             for (Agent agent : {Agent::claude, Agent::codex, Agent::cursor, Agent::antigravity})
                 for (const auto& c : chats(2, agent, n += 2)) list.push_back(c);
             list.push_back(permissionChat(Agent::codex, QStringLiteral("npm test")));
             show(list);
             if (!m.expanded()) m.toggleDial();
             m.go(1);
         }},
        {"agent_level_thirteen_chats",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             show(chats(13, Agent::claude));
             if (!m.expanded()) m.toggleDial();
             m.drill(Agent::claude);
         }},
        {"half_open_ring",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             show(chats(4, Agent::codex));
             clock.advance(2);
             m.toggleDial();
         },
         0.09},
        {"drop_target",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             show(chats(2, Agent::claude));
             m.setDropTargeted(true);
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        check(state);
        model.setDropTargeted(false);
        model.setQuery({});
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, GalleryTest, ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto& scheme) { return scheme.param == ColorScheme::dark ? "dark" : "light"; });
