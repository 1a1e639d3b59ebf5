// The popup from the keyboard alone, on the app's own windows and views with
// the real service and real helpers holding real hooks, keys typed with
// xdotool: Ctrl+Tab takes the keyboard along every control that shows (a
// chat's Stop, End and Remove, "More ›", the open-full-chat button, an ended
// chat's Open and Sign in chips, the rail, the hub) and back to the field;
// Return presses the control reached, twice for a two-step one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTextEdit>

#include <set>
#include <string>

#include "app/popup/x11/popup_on_x11.h"
#include "app_support/hook_call.h"

namespace quillaro::testing {
namespace {

QString nameOf(const QWidget& widget) {
    auto* button = qobject_cast<const QAbstractButton*>(&widget);
    if (!widget.accessibleName().isEmpty()) return widget.accessibleName();
    return button ? button->text() : QString::fromLatin1(widget.metaObject()->className());
}

class PopupByKeyboard : public PopupOnX11 {
protected:
    PopupByKeyboard() { fakes.defaults->setBool("hint.bar", true); }

    // Opens the popup on its first chat, the ring turned to it; its view.
    app::PopupSpotlight* openOnFirstChat() {
        auto* spotlight = openSpotlight();
        if (!spotlight || !xdotool({"key", "Down"})) return nullptr;
        app::PopupModel& popup = spotlight->model();
        if (!eventually([&] { return popup.expanded() && popup.targetEntry(); })) return nullptr;
        if (popup.targetEntry()->isAgent && !xdotool({"key", "Right"})) return nullptr;
        if (!eventually([&] { return popup.targetEntry() && !popup.targetEntry()->isAgent; })) return nullptr;
        // The chat's actions come in once the ring has settled.
        if (!eventually([&] { return atRest(*spotlight); })) return nullptr;
        return spotlight;
    }

    // The controls a click could press now.
    static std::set<QString> shownControls(app::PopupSpotlight& spotlight) {
        std::set<QString> names;
        for (auto* button : spotlight.canvas().findChildren<QAbstractButton*>()) {
            bool shown = button->isVisible() && button->isEnabled();
            for (QWidget* w = button; shown && w != &spotlight.canvas(); w = w->parentWidget())
                shown = !w->testAttribute(Qt::WA_TransparentForMouseEvents);
            if (shown) names.insert(nameOf(*button));
        }
        return names;
    }

    // Presses Ctrl+Tab round the whole chain, until it comes back to where
    // it began; the controls it went through (the field among them).
    static std::set<QString> visitedByCtrlTab() {
        std::set<QString> visited;
        QWidget* start = QApplication::focusWidget();
        for (int i = 0; i < 40; ++i) {
            QWidget* before = QApplication::focusWidget();
            if (!xdotool({"key", "ctrl+Tab"}) || !eventually([&] { return QApplication::focusWidget() != before; }))
                break;
            QWidget* now = QApplication::focusWidget();
            if (now == start) break;
            visited.insert(qobject_cast<QTextEdit*>(now) ? QStringLiteral("the field") : nameOf(*now));
        }
        return visited;
    }

    // Presses Ctrl+Tab until the control named `name` has the keyboard.
    static bool ctrlTabTo(const QString& name) {
        for (int i = 0; i < 30; ++i) {
            QWidget* before = QApplication::focusWidget();
            if (!xdotool({"key", "ctrl+Tab"}) || !eventually([&] { return QApplication::focusWidget() != before; }))
                return false;
            if (nameOf(*QApplication::focusWidget()) == name) return true;
        }
        return false;
    }
};

TEST_F(PopupByKeyboard, CtrlTabReachesEveryControlOfAWaitingChatAndReturnTwiceEndsIt) {
    HookCall claude = HookCall::sample(home.path(), "claude", "Stop.json", "keys-claude");
    HookCall codex = HookCall::sample(home.path(), "codex", "Stop.json", "keys-codex");
    ASSERT_TRUE(eventually([&] { return model->store().sessions().size() == 2; }));
    auto* spotlight = openOnFirstChat();
    ASSERT_TRUE(spotlight);
    const std::set<QString> shown = shownControls(*spotlight);
    for (const char* expected : {"End", "Remove", "More ›", "Open the full chat", "Cx"})
        EXPECT_TRUE(shown.count(expected)) << expected << " does not show";
    const std::set<QString> visited = visitedByCtrlTab();
    for (const QString& control : shown)
        EXPECT_TRUE(visited.count(control)) << control.toStdString() << " was never reached, of "
                                            << QStringList(visited.begin(), visited.end()).join(", ").toStdString();
    ASSERT_TRUE(QApplication::focusWidget() && qobject_cast<QTextEdit*>(QApplication::focusWidget()))
        << "Ctrl+Tab did not come back round to the field";

    // End, reached by Ctrl+Tab: the first Return arms it, the second ends the chat.
    const auto chat = spotlight->model().targetEntry()->target.id;
    ASSERT_TRUE(ctrlTabTo("End"));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(eventually([] { return nameOf(*QApplication::focusWidget()) == "End it?"; }));
    EXPECT_NE(model->store().session(chat)->status, app::SessionStatus::ended);
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(eventually([&] {
        const auto ended = model->store().session(chat);
        return !ended || ended->status == app::SessionStatus::ended;
    })) << "the second Return did not end the chat";
}

TEST_F(PopupByKeyboard, CtrlTabReachesAnEndedChatsOpenAndSignInChips) {
    // Claude Code says it is signed out: the ended chat offers both chips.
    const auto claude = home.path() / ".local/bin/claude";
    writeTextFile(claude, "#!/bin/sh\necho '{\"loggedIn\": false}'\n");
    std::filesystem::permissions(claude, std::filesystem::perms::owner_all);
    HookCall::sample(home.path(), "claude", "UserPromptSubmit.json", "keys-ended").answer();
    ASSERT_TRUE(eventually([&] { return model->store().sessions().size() == 1; }));
    HookCall::sample(home.path(), "claude", "SessionEnd.json", "keys-ended").answer();
    ASSERT_TRUE(eventually([&] { return model->store().sessions().front().status == app::SessionStatus::ended; }));
    auto* spotlight = openOnFirstChat();
    ASSERT_TRUE(spotlight);
    ASSERT_TRUE(eventually([&] { return spotlight->model().continueCardChat().has_value(); }));
    const std::set<QString> shown = shownControls(*spotlight);
    const std::set<QString> visited = visitedByCtrlTab();
    int chips = 0;
    for (const QString& control : shown) {
        EXPECT_TRUE(visited.count(control)) << control.toStdString() << " was never reached";
        chips += control.startsWith("Sign in to ") || (control.startsWith("Open ") && control != "Open the full chat");
    }
    EXPECT_EQ(chips, 2) << "the ended chat does not show its Open and Sign in chips";
}

}  // namespace
}  // namespace quillaro::testing
