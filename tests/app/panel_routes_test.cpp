// Every page of the panel after every other, both ways, with the real
// pages: the controller's routes (what every click and key ends in), the
// digits typed into the panel, clicks on the rows and cards that open a chat,
// and the expanded layout's list. A page that cannot follow another crashes
// the test; each step checks that the page of the route shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "app/chat/session_detail.h"
#include "app/look/motion_gate.h"
#include "app/panel/session_card.h"
#include "app/panel/session_row.h"
#include "app/panel/sessions_list.h"
#include "app/panel/sessions_page.h"
#include "app/store/listed_chats.h"
#include "app_views_fixture.h"

namespace quillaro::app {
namespace {

enum class Page { home, sessions, permission, reply, working, finished, history, agents, settings };
constexpr Page kPages[] = {Page::home,     Page::sessions, Page::permission, Page::reply,   Page::working,
                           Page::finished, Page::history,  Page::agents,     Page::settings};
// The chats the panel lists, each of a kind: their digits open them.
constexpr Page kListedChats[] = {Page::permission, Page::reply, Page::working, Page::finished};

const char* nameOf(Page page) {
    constexpr const char* names[] = {"home",     "sessions", "permission", "reply",   "working",
                                     "finished", "history",  "agents",     "settings"};
    return names[int(page)];
}

class PanelRoutesTest : public AppViewsTest {
protected:
    PanelRoutesTest() : AppViewsTest(true) {
        // A chat that ended an hour ago: the History tab's alone.
        const SessionKey past{AgentKind::claude, "past-1"};
        AgentEvent tool = serviceEvent(past, EventKind::toolFinished, clock.now() - 3601, "Read notes.md");
        tool.projectPath = "/home/u/notes";
        service->store().apply(tool);
        service->store().apply(serviceEvent(past, EventKind::sessionEnded, clock.now() - 3600));
        store->refresh();
        wireKeys();
        openSettled(CardKind::panel);
        card = panelCard();
    }

    std::optional<UUID> chatOf(Page page) const {
        if (page == Page::home || page == Page::sessions || page == Page::agents || page == Page::settings)
            return std::nullopt;
        if (page == Page::history) {
            for (const Session& chat : store->history())
                if (!store->session(chat.id)) return chat.id;
            return std::nullopt;
        }
        const SessionStatus status = page == Page::permission ? SessionStatus::needsPermission
                                     : page == Page::reply    ? SessionStatus::waitingReply
                                     : page == Page::working  ? SessionStatus::working
                                                              : SessionStatus::finished;
        for (const Session& chat : store->sessions())
            if (chat.status == status) return chat.id;
        return std::nullopt;
    }
    Route routeOf(Page page) const {
        switch (page) {
            case Page::home: return Route::home();
            case Page::sessions: return Route::sessions();
            case Page::agents: return Route::agents();
            case Page::settings: return Route::settings();
            default: return Route::session(*chatOf(page));
        }
    }
    // The digit the panel's list gives the chat.
    Qt::Key digitOf(Page page) const {
        const auto listed = listedChats(store->sessions());
        for (size_t i = 0; i < listed.size() && i < 9; ++i)
            if (listed[i]->id == chatOf(page)) return Qt::Key(Qt::Key_1 + int(i));
        ADD_FAILURE() << nameOf(page) << " has no digit";
        return Qt::Key_1;
    }

    // Lets the step's motion play out: the press, the slide, the reveal and
    // the page left behind.
    void settle() {
        for (int i = 0; i < 8; ++i) {
            clock.advance(0.25);
            scheduler.advance(0.25);
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Whether the card shows `page`'s own page (in the expanded layout, the
    // chat beside the list).
    bool shows(Page page) const {
        QWidget* shown = card->page();
        if (windows->expanded()) shown = below<SessionDetail>(card->expandedList()->parentWidget());
        if (page == Page::home) return !shown && card->dashboard()->isVisible();
        if (!shown || !shown->isVisible()) return false;
        if (page == Page::sessions) return dynamic_cast<SessionsPage*>(shown) != nullptr;
        auto* chat = dynamic_cast<SessionDetail*>(shown);
        if (page == Page::agents || page == Page::settings) return !chat && !dynamic_cast<SessionsPage*>(shown);
        if (windows->expanded()) return chat && windows->selectedSession() == chatOf(page);
        return chat && windows->route() == routeOf(page);
    }

    // The reveal's and the press's steps run on the GUI thread's own timers.
    bool showsSoon(Page page) {
        return eventually([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return shows(page);
        });
    }

    void go(Page page) {
        if (auto chat = chatOf(page); chat && page != Page::history) windows->openSession(*chat);
        else windows->navigate(routeOf(page), page != Page::home);
        settle();
    }
    // A key typed into the panel, where the keyboard is.
    void type(Qt::Key key) {
        QWidget* window = windows->popup();
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key);
        settle();
    }
    static void click(QWidget* control) {
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(20, control->height() / 2));
    }
    template <class Row>
    static Row* rowOf(QWidget* root, const UUID& chat) {
        if (!root) return nullptr;
        for (QWidget* widget : root->findChildren<QWidget*>())
            if (auto* row = dynamic_cast<Row*>(widget); row && row->isVisible() && idOf(*row) == chat) return row;
        return nullptr;
    }
    static UUID idOf(const SessionRow& row) { return row.chat(); }
    static UUID idOf(const SessionCard& card) { return card.session().id; }

    PanelCard* card = nullptr;
};

TEST_F(PanelRoutesTest, EveryPageFollowsEveryOtherBothWays) {
    ASSERT_NE(card, nullptr);
    for (Page chat : kListedChats) ASSERT_TRUE(chatOf(chat)) << nameOf(chat);
    ASSERT_TRUE(chatOf(Page::history));
    for (bool still : {false, true}) {
        MotionGate::shared().setReduceMotion(still);
        for (Page from : kPages)
            for (Page to : kPages) {
                if (from == to) continue;
                SCOPED_TRACE(std::string(nameOf(from)) + " then " + nameOf(to) + (still ? ", reduce motion" : ""));
                go(from);
                ASSERT_TRUE(showsSoon(from));
                go(to);
                ASSERT_TRUE(showsSoon(to));
            }
    }
    MotionGate::shared().setReduceMotion(false);
}

// Each listed chat's digit, typed on every page, opens it in place of that page.
TEST_F(PanelRoutesTest, ADigitOpensItsChatOverEveryPage) {
    for (Page from : kPages)
        for (Page to : kListedChats) {
            if (from == to) continue;
            SCOPED_TRACE(std::string(nameOf(from)) + " then the digit of " + nameOf(to));
            go(from);
            ASSERT_TRUE(showsSoon(from));
            // A chat's composer leaves the keyboard to the panel: the digit opens the next.
            type(digitOf(to));
            ASSERT_TRUE(showsSoon(to));
        }
}

// By the mouse: a chat's card on the dashboard (for those its Sessions card
// shows), its row on the sessions page, and the chat's Back to the sessions
// page it came from.
TEST_F(PanelRoutesTest, ClicksOpenEachChatAndGoBack) {
    for (Page chat : kListedChats) {
        SCOPED_TRACE(nameOf(chat));
        go(Page::home);
        if (SessionCard* shown = rowOf<SessionCard>(card->dashboard(), *chatOf(chat))) {
            click(shown);
            settle();
            ASSERT_TRUE(showsSoon(chat));
        }
        for (Page next : kListedChats) {
            SCOPED_TRACE(std::string("then ") + nameOf(next));
            go(Page::sessions);
            click(rowOf<SessionRow>(card->page(), *chatOf(next)));
            settle();
            ASSERT_TRUE(showsSoon(next));
            click(card->page()->findChild<QAbstractButton*>(QStringLiteral("back")));
            settle();
            ASSERT_TRUE(showsSoon(Page::sessions));
        }
    }
}

// A chat opened with the mouse takes Return as one opened by its digit, and
// the keyboard never stays on a control that a page covers: left on a
// dashboard card (as the window's activation or a Tab leaves it), it moves
// off when the click opens the chat.
TEST_F(PanelRoutesTest, ReturnAnswersAChatOpenedByAClick) {
    go(Page::home);
    const UUID asking = *chatOf(Page::permission);
    SessionCard* chat = rowOf<SessionCard>(card->dashboard(), asking);
    ASSERT_NE(chat, nullptr);
    chat->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(windows->popup()->focusWidget(), chat);
    click(chat);
    settle();
    ASSERT_TRUE(showsSoon(Page::permission));
    QWidget* focused = windows->popup()->focusWidget();
    EXPECT_FALSE(focused && card->dashboard()->isAncestorOf(focused));
    // A command that asks for a second press is confirmed by the next Return.
    for (int press = 0; press < 2 && store->session(asking)->status == SessionStatus::needsPermission; ++press)
        type(Qt::Key_Return);
    EXPECT_NE(store->session(asking)->status, SessionStatus::needsPermission);
}

// The expanded layout swaps the chat beside the list: by a row's click and by
// its digit, from every chat to every other.
TEST_F(PanelRoutesTest, TheExpandedLayoutSwapsEveryChatForEveryOther) {
    go(Page::sessions);
    windows->toggleExpanded();
    settle();
    ASSERT_TRUE(windows->expanded());
    for (bool byKey : {false, true})
        for (Page from : kListedChats)
            for (Page to : kListedChats) {
                if (from == to) continue;
                SCOPED_TRACE(std::string(nameOf(from)) + " then " + nameOf(to) + (byKey ? " by its digit" : " by a click"));
                for (Page page : {from, to}) {
                    if (byKey) type(digitOf(page));
                    else {
                        click(rowOf<SessionRow>(card->expandedList(), *chatOf(page)));
                        settle();
                    }
                    ASSERT_TRUE(showsSoon(page));
                }
            }
}

}  // namespace
}  // namespace quillaro::app
