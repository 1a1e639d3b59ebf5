// A click in the popup never takes the keyboard from its field, on the app's
// own windows and views with the real service, real helpers holding real
// hooks and xdotool's clicks and keys: after a click on a chat's End, the hub
// or a rail pill, the words typed next go into the field (a Space presses
// nothing), and the click did what one click does.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <functional>
#include <string>

#include "app/kit/confirm_pill.h"
#include "app/popup/hub_button.h"
#include "app/popup/platform_rail.h"
#include "app/popup/x11/popup_on_x11.h"
#include "app_support/hook_call.h"

namespace quillaro::testing {
namespace {

class ClickKeepsKeyboard : public PopupOnX11 {
protected:
    ClickKeepsKeyboard() { fakes.defaults->setBool("hint.bar", true); }

    // The shown button of the popup that `is` picks.
    QAbstractButton* button(app::PopupSpotlight& spotlight, const std::function<bool(QAbstractButton&)>& is) {
        for (auto* b : spotlight.canvas().findChildren<QAbstractButton*>())
            if (b->isVisible() && is(*b)) return b;
        return nullptr;
    }

    static bool click(QAbstractButton& button) {
        const QPoint at = button.mapToGlobal(button.rect().center());
        return xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    }
};

TEST_F(ClickKeepsKeyboard, TextTypedAfterAClickOnAnyControlGoesIntoTheField) {
    // A Claude Code chat and a Codex chat wait for a reply: the rail shows both.
    HookCall claude = HookCall::sample(home.path(), "claude", "Stop.json", "click-claude");
    HookCall codex = HookCall::sample(home.path(), "codex", "Stop.json", "click-codex");
    ASSERT_TRUE(eventually([&] { return model->store().sessions().size() == 2; }));
    auto anEnded = [&] {
        for (const auto& chat : model->store().sessions())
            if (chat.status == app::SessionStatus::ended) return true;
        return claude.ended() || codex.ended();
    };

    struct Case {
        const char* name;
        std::function<bool(QAbstractButton&)> control;
        // What one click on it did.
        std::function<bool(app::PopupModel&, QAbstractButton&)> clicked;
    } cases[] = {
        {"a chat's End",
         [](QAbstractButton& b) { return dynamic_cast<app::ConfirmPill*>(&b) && b.accessibleName() == "End"; },
         [](app::PopupModel&, QAbstractButton& b) { return static_cast<app::ConfirmPill&>(b).armed(); }},
        {"the hub", [](QAbstractButton& b) { return qobject_cast<app::HubButton*>(&b) != nullptr; },
         [](app::PopupModel& popup, QAbstractButton&) { return !popup.expanded(); }},
        {"the rail's Codex pill",
         [](QAbstractButton& b) { return qobject_cast<app::PlatformPill*>(&b) && b.accessibleName() == "Cx"; },
         [](app::PopupModel& popup, QAbstractButton&) { return popup.scopedAgent() == app::Agent::codex; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* spotlight = openSpotlight();
        ASSERT_TRUE(spotlight);
        app::PopupModel& popup = spotlight->model();
        // Down opens the ring, Right goes into the first agent's chats: its
        // chat at the front shows its actions, the rail the agents.
        ASSERT_TRUE(xdotool({"key", "Down"}));
        ASSERT_TRUE(eventually([&] { return popup.expanded(); }));
        ASSERT_TRUE(xdotool({"key", "Right"}));
        QAbstractButton* control = nullptr;
        ASSERT_TRUE(eventually([&] { return (control = button(*spotlight, c.control)) != nullptr; }));
        ASSERT_TRUE(click(*control));
        ASSERT_TRUE(eventually([&] { return c.clicked(popup, *control); }));
        ASSERT_TRUE(xdotool({"mousemove", "20", "20"}));
        ASSERT_TRUE(xdotool({"type", "--delay", "30", "a b"}));
        EXPECT_TRUE(eventually([&] { return popup.query() == "a b"; }))
            << "the field has \"" << popup.query().toStdString() << "\"";
        EXPECT_FALSE(anEnded()) << "a chat was ended";
        // The next opening starts from an empty bar.
        popup.setQuery(QString());
        windows->dismissPopup(false);
        ASSERT_TRUE(eventually([&] { return !windows->popupVisible(); }));
    }
}

}  // namespace
}  // namespace quillaro::testing
