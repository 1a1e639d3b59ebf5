// The real payloads of Claude Code and Codex (tests/fixtures/agents) on the
// main road: through the real helper into the session service, the app
// store, the popup's permission row, the chat's permission card and the
// desktop notification. A table of the texts the user sees, and of how many
// presses of Return allow each request. Cursor's command requests, which the
// gating judges, as its hooks send them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <mutex>

#include "app/chat/chat_backdrop.h"
#include "app/chat/chat_thread.h"
#include "app/chat/permission_card.h"
#include "app/delivery/notification_content.h"
#include "app/popup/app_store_ports.h"
#include "app/popup/permission_row.h"
#include "app/popup/popup_fixture.h"
#include "app/store/store_fixture.h"
#include "app_support/drawn_texts.h"
#include "core/model/session_store.h"

namespace quillaro::app {
namespace {

namespace fs = std::filesystem;

// A real payload as chat `id`'s, its command replaced when one is given.
std::string sample(const std::string& agent, const std::string& file, const std::string& id,
                   const std::optional<std::string>& command = std::nullopt) {
    auto payload = JSONValue::parseData(quillaro::testing::readTextFile(fs::path(QV_FIXTURES_DIR) / "agents" / agent / file));
    EXPECT_TRUE(payload.ok()) << file;
    payload->set("session_id", JSONValue::string(id));
    if (command) payload->get("tool_input")->set("command", JSONValue::string(*command));
    return payload->compact();
}

QString labelText(const QWidget& card, const char* name) {
    auto* label = card.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(none)");
}

class RealPayloads : public StoreTest {
protected:
    RealPayloads() {
        service->setOnAlert([this](const Alert& alert) {
            std::lock_guard lock(mutex);
            alerts.push_back(alert);
        });
        EXPECT_TRUE(service->start().ok());
        open();
        ports = std::make_unique<AppStorePorts>(*store);
        model = std::make_unique<PopupModel>(
            PopupModel::Ports{*ports, controller, sounds, drafts, clipboard, attachments, scheduler, runner, clock});
    }
    ~RealPayloads() override { service->stop(); }

    // The chat as the window thread's store lists it once it asks for permission; none if it never does.
    std::optional<Session> heldForPermission(const SessionKey& key) {
        const bool held = eventually([&] {
            store->refresh();
            return listed(key) && listed(key)->status == SessionStatus::needsPermission;
        });
        return held ? std::optional(*listed(key)) : std::nullopt;
    }

    // The chat's latest alert that holds a request.
    std::optional<Alert> alertOf(const SessionKey& key) {
        std::lock_guard lock(mutex);
        for (auto alert = alerts.rbegin(); alert != alerts.rend(); ++alert)
            if (alert->key == key && alert->requestId) return *alert;
        return std::nullopt;
    }

    std::mutex mutex;
    std::vector<Alert> alerts;
    popup_test::FakeStore unused;
    popup_test::FakeController controller{unused};
    popup_test::FakeSounds sounds;
    popup_test::ManualRunner runner;
    FakeClipboard clipboard;
    Attachments attachments{paths, clock};
    std::unique_ptr<AppStorePorts> ports;
    std::unique_ptr<PopupModel> model;
};

TEST_F(RealPayloads, EachPermissionRequestReadsTheSameEverywhereTheUserSeesIt) {
    const std::string cut = "printf '%s' " + std::string(60'000, 'a');  // the helper cuts it at 50,000
    struct Row {
        const char* agent;
        std::optional<std::string> command;  // none: the sample's own
        QString rowTitle, rowDetail;
        int presses;  // of Return, to allow it in the popup
        QString cardDescription, cardWarning;
        QString notificationBody;
        QStringList notificationActions;
    } rows[] = {
        {"claude", "echo hello > out.txt", "Run echo hello > out.txt?", "Claude Code · proj · “Write hello to a file”", 1,
         "Write hello to a file", "(none)", "Run echo hello > out.txt\nWrite hello to a file",
         {"default", "", "allow", "Allow", "deny", "Deny"}},
        {"codex", "echo hello > out.txt", "Run echo hello > out.txt?",
         "Codex · proj · “Write hello to a file outside the sandbox?”", 1,
         "Write hello to a file outside the sandbox?", "(none)",
         "Run echo hello > out.txt\nWrite hello to a file outside the sandbox?", {"default", "", "allow", "Allow", "deny", "Deny"}},
        // The sample's own command is longer than the line beside the buttons: on two lines, whole, one press.
        {"claude", std::nullopt, "Run echo hello > /home/user/code/runs/case-claude-baseline-default/out.txt?",
         "Claude Code · proj · “Write hello to a file”", 1, "Write hello to a file",
         "(none)", "Run echo hello > /home/user/code/runs/case-claude-baseline-default/out.txt\nWrite hello to a file",
         {"default", "", "allow", "Allow", "deny", "Deny"}},
        {"claude", cut, "", "⚠ cut short before it reached Quillaro", 2, "Write hello to a file",
         "⚠ cut short before it reached Quillaro", "", {"default", "", "deny", "Deny", "review", "Review"}},
        // Risks of classes the check reads, as a real request carries them: an SQL
        // client's option value as the next word, a backup tool's verb.
        {"claude", R"(psql --command "DROP TABLE users")", "", "⚠ deletes database data", 2, "Write hello to a file",
         "⚠ deletes database data", "Run psql --command \"DROP TABLE users\"\nWrite hello to a file\n⚠ deletes database data",
         {"default", "", "deny", "Deny", "review", "Review"}},
        {"codex", "restic forget --prune --keep-last 1", "", "⚠ deletes backups", 2,
         "Write hello to a file outside the sandbox?", "⚠ deletes backups",
         "Run restic forget --prune --keep-last 1\nWrite hello to a file outside the sandbox?\n⚠ deletes backups",
         {"default", "", "deny", "Deny", "review", "Review"}},
    };
    int n = 0;
    for (const Row& row : rows) {
        const std::string id = "real-" + std::to_string(++n);
        SCOPED_TRACE(id + " " + row.agent);
        const SessionKey key{*fromRaw<AgentKind>(row.agent), id};
        auto run = hook("PermissionRequest", sample(row.agent, "PermissionRequest.json", id, row.command), row.agent);
        const std::optional<Session> held = heldForPermission(key);
        ASSERT_TRUE(held);
        const Session chat = *held;

        // The popup's row, at the size it shows.
        model->resetForOpen();
        ASSERT_TRUE(model->permission());
        ASSERT_EQ(model->permission()->id, chat.id);
        PermissionRow permissionRow(*model, nullptr, &clock);
        if (!row.rowTitle.isEmpty()) {
            if (row.presses == 1) EXPECT_EQ(permissionRow.shownTitle(), row.rowTitle);
            else EXPECT_EQ(permissionRow.toolTip(), row.rowTitle) << "shortened: the whole line is its tooltip";
        }
        EXPECT_EQ(permissionRow.detail(), row.rowDetail);

        // The chat's card.
        PermissionCard card(chat, *chat.command, QStringLiteral("/home/user"), false, true, [](bool) {});
        EXPECT_EQ(labelText(card, "permissionDescription"), row.cardDescription);
        EXPECT_EQ(labelText(card, "permissionWarning"), row.cardWarning);
        auto* shown = card.findChild<QWidget*>(QStringLiteral("permissionCommand"));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->property("plainText").toString(), *chat.command) << "the command alone, whole";

        // The notification.
        ASSERT_TRUE(eventually([&] { return alertOf(key).has_value(); }));
        const auto message = NotificationContent::of(*alertOf(key), service->store().session(key));
        if (!row.notificationBody.isEmpty()) {
            EXPECT_EQ(message.body, row.notificationBody);
        }
        EXPECT_EQ(message.actions, row.notificationActions);

        // Return in the popup, as many times as it takes.
        const size_t before = controller.decisions.size();
        for (int press = 1; press <= row.presses; ++press) {
            EXPECT_EQ(controller.decisions.size(), before) << "allowed before press " << press;
            model->keyPressed({Qt::Key_Return, Qt::NoModifier, false, {}, {}});
        }
        ASSERT_EQ(controller.decisions.size(), before + 1);
        EXPECT_EQ(controller.decisions.back(), (std::pair<UUID, bool>{chat.id, true}));
        ASSERT_TRUE(store->decide(chat.id, true));
        EXPECT_NE(run.get().out.find(R"("behavior":"allow")"), std::string::npos);
        scheduler.advance(1);
    }
}

// A command of one letter with 300,000 accents is one character, too large
// for any bound in characters: it reaches the window thread's store, the
// popup's row and the chat's card cut in bytes, marked as cut, and takes the
// second press that a command cut on its way takes.
TEST_F(RealPayloads, AHugeCommandReachesTheWindowThreadBoundedInBytes) {
    std::string command = "a";
    for (int i = 0; i < 300'000; ++i) command += "\u0301";
    const SessionKey key{AgentKind::claude, "huge"};
    auto run = hook("PermissionRequest", sample("claude", "PermissionRequest.json", "huge", command));
    const std::optional<Session> held = heldForPermission(key);
    ASSERT_TRUE(held);
    const Session chat = *held;
    for (const auto& text : {chat.command, chat.requestTitle, chat.commandDescription}) {
        ASSERT_TRUE(text);
        EXPECT_LE(size_t(text->toUtf8().size()), SessionStore::textByteLimit);
    }
    EXPECT_TRUE(chat.command->startsWith(QStringLiteral("a\u0301")));
    EXPECT_TRUE(chat.command->endsWith(QStringLiteral("\u2026")));
    PermissionCard card(chat, *chat.command, QStringLiteral("/home/user"), false, true, [](bool) {});
    EXPECT_EQ(labelText(card, "permissionWarning"), "⚠ cut short before it reached Quillaro");

    model->resetForOpen();
    ASSERT_TRUE(model->permission());
    model->keyPressed({Qt::Key_Return, Qt::NoModifier, false, {}, {}});
    EXPECT_TRUE(controller.decisions.empty()) << "allowed at the first press";
    ASSERT_TRUE(store->decide(chat.id, false));
    EXPECT_NE(run.get().out.find(R"("behavior":"deny")"), std::string::npos);
}

// A read that asks only because the project's .venv/bin is on Cursor's PATH
// says so on the popup's row and the chat's card, as they are painted; one
// that runs the project's own program, a dependency's "ls", says that; a
// command that is no read asks without a line.
TEST_F(RealPayloads, AReadAskingForTheProjectsEnvironmentSaysWhy) {
    const fs::path project = root.path() / "app";
    fs::create_directories(project / ".venv/bin");
    fs::create_directories(root.path() / "home");
    quillaro::testing::writeTextFile(project / "node_modules/lister/cli.js", "#!/bin/sh\n");
    fs::permissions(project / "node_modules/lister/cli.js", fs::perms::owner_exec, fs::perm_options::add);
    fs::create_directories(project / "node_modules/.bin");
    fs::create_symlink("../lister/cli.js", project / "node_modules/.bin/ls");
    const std::map<std::string, std::string> venv{
        {"PATH", (project / ".venv/bin").string() + ":/usr/bin:/bin"},
        {"VIRTUAL_ENV", (project / ".venv").string()},
        {"HOME", (root.path() / "home").string()},
        {"GIT_CONFIG_NOSYSTEM", "1"}};
    std::map<std::string, std::string> dependency = venv;
    dependency["PATH"] = (project / "node_modules/.bin").string() + ":/usr/bin:/bin";
    struct Case {
        const char* command;
        const std::map<std::string, std::string>& environment;
        QString why;  // empty: no line
    };
    const Case cases[] = {
        {"ls -la", venv, QStringLiteral("Asks because this project's .venv/bin is on PATH.")},
        {"touch notes.txt", venv, {}},
        {"ls", dependency, QStringLiteral("Asks because this project's own node_modules/.bin/ls runs.")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.command);
        const bool said = !row.why.isEmpty();
        // Without a line, the one a read would give is looked for all the same.
        const QString why = said ? row.why : cases[0].why;
        const std::string id = std::string("venv-") + row.command;
        JSONValue payload = JSONValue::object();
        payload.set("conversation_id", JSONValue::string(id));
        payload.set("hook_event_name", JSONValue::string("beforeShellExecution"));
        payload.set("command", JSONValue::string(row.command));
        payload.set("cwd", JSONValue::string(project.string()));
        payload.set("workspace_roots", JSONValue::array({JSONValue::string(project.string())}));
        auto run = hook("beforeShellExecution", payload.compact(), "cursor", row.environment);
        const SessionKey key{AgentKind::cursor, id};
        const std::optional<Session> held = heldForPermission(key);
        ASSERT_TRUE(held);
        const Session chat = *held;

        model->resetForOpen();
        ASSERT_TRUE(model->permission());
        PermissionRow permissionRow(*model, nullptr, &clock);
        auto* card = new PermissionCard(chat, *chat.command, QStringLiteral("/home/user"), false, true, [](bool) {});
        ChatBackdrop panel(card);
        for (const qreal ratio : {1.0, 2.0}) {
            EXPECT_EQ(bool(showsWhole(permissionRow, ratio, why)), said) << "the popup's row at " << ratio;
            EXPECT_EQ(bool(showsWhole(panel, ratio, why)), said) << "the chat's card at " << ratio;
        }
        // The bar grows to hold the line: it is drawn inside, below the rest.
        EXPECT_EQ(model->barGrowth() > 0, said);
        const auto runs = drawnTexts(permissionRow, 1.0);
        const auto line = std::find_if(runs.begin(), runs.end(), [&](const DrawnText& drawn) { return drawn.text == why; });
        for (const DrawnText& drawn : runs) {
            EXPECT_TRUE(QRectF(permissionRow.rect()).contains(drawn.box)) << drawn.text.toStdString();
            if (line != runs.end() && &drawn != &*line) {
                EXPECT_LE(drawn.box.bottom(), line->box.top()) << drawn.text.toStdString();
            }
        }

        ASSERT_TRUE(store->decide(chat.id, false));
        EXPECT_NE(run.get().out.find("deny"), std::string::npos);
        scheduler.advance(1);
    }
}

// The rest of a real Claude Code turn after a request that the user answered
// in Claude Code itself: the PostToolUse of the same call releases the helper still held, the
// chat says where it was answered, and the turn's Stop then waits for a reply.
TEST_F(RealPayloads, ATurnAnsweredInTheAgentMovesOnInTheStore) {
    const SessionKey key{AgentKind::claude, "turn"};
    // The samples come from two runs: the call announced and run is the one the request asks about.
    const std::string requested = "echo hello > /home/user/code/runs/case-claude-baseline-default/out.txt";
    for (const char* event : {"SessionStart", "UserPromptSubmit"})
        EXPECT_EQ(hook(event, sample("claude", std::string(event) + ".json", "turn")).get().exitCode, 0) << event;
    EXPECT_EQ(hook("PreToolUse", sample("claude", "PreToolUse.json", "turn", requested)).get().exitCode, 0);
    auto permission = hook("PermissionRequest", sample("claude", "PermissionRequest.json", "turn"));
    ASSERT_TRUE(heldForPermission(key));
    EXPECT_EQ(hook("PostToolUse", sample("claude", "PostToolUse.json", "turn", requested)).get().exitCode, 0);
    const HookRun released = permission.get();
    EXPECT_EQ(released.out, "") << "the agent's neutral answer";
    EXPECT_EQ(released.exitCode, 0);
    auto stop = hook("Stop", sample("claude", "Stop.json", "turn"));
    ASSERT_TRUE(eventually([&] {
        store->refresh();
        return listed(key) && listed(key)->status == SessionStatus::waitingReply;
    }));
    QStringList texts;
    const auto chat = store->session(listed(key)->id);
    for (const TimelineEvent& event : chat->timeline) texts.prepend(event.title);
    EXPECT_TRUE(texts.contains(QStringLiteral("Answered in Claude Code"))) << texts.join(" | ").toStdString();
    EXPECT_LT(texts.indexOf(QStringLiteral("Answered in Claude Code")), texts.indexOf(QStringLiteral("Finished the turn")));
    EXPECT_EQ(listed(key)->lastMessage, "Done: the command ran.");
    // The notice of the held Stop says the turn finished, as its body does.
    ASSERT_TRUE(eventually([&] { return alertOf(key) && alertOf(key)->turnEnded; }));
    const auto message = NotificationContent::of(*alertOf(key), service->store().session(key));
    EXPECT_TRUE(message.summary.startsWith("Claude Code finished · ")) << message.summary.toStdString();
    EXPECT_TRUE(message.body.startsWith("Finished the turn")) << message.body.toStdString();
    ASSERT_TRUE(service->letStop(key));
    EXPECT_EQ(stop.get().exitCode, 0);
}

// A chat's end says what ended it in words, and nothing for the catch-all reason.
TEST_F(RealPayloads, ASessionsEndReadsAsWhatEndedIt) {
    const std::pair<const char*, QString> ends[] = {
        {"SessionEnd.json", "Session ended"},  // reason "other"
        {"SessionEnd-prompt_input_exit.json", "Session ended — exited at the prompt"},
    };
    for (const auto& [file, shown] : ends) {
        const SessionKey key{AgentKind::claude, file};
        // A chat that only started and ended is not listed: a prompt comes between.
        for (const char* event : {"SessionStart", "UserPromptSubmit"})
            EXPECT_EQ(hook(event, sample("claude", std::string(event) + ".json", file)).get().exitCode, 0);
        EXPECT_EQ(hook("SessionEnd", sample("claude", file, file)).get().exitCode, 0);
        ASSERT_TRUE(eventually([&] {
            store->refresh();
            return listed(key) && listed(key)->status == SessionStatus::ended;
        })) << file;
        const auto chat = store->session(listed(key)->id);
        EXPECT_EQ(chat->timeline.front().text, shown) << file;
    }
}

// A command in Hebrew or Arabic and the words that tell its shell words apart,
// in the order they run.
struct ScriptCommand {
    std::string command;
    QStringList words;
};

// The issue's command, and commands of 20 to 150 characters whose arguments
// are quoted phrases or bare words of either script.
std::vector<ScriptCommand> scriptCommands() {
    std::vector<ScriptCommand> commands = {
        {R"(printf "%s\n" "שורה ראשונה 1" "שורה שנייה 2")", {"ראשונה", "שנייה"}},
        {R"(printf "%s\n" "السطر الأول 1" "السطر الثاني 2")", {"الأول", "الثاني"}},
    };
    const QStringList hebrew = QString("אלף בית גימל דלת הא וו זין חית טית יוד כף למד מם נון סמך עין").split(' ');
    const QStringList arabic = QString("واحد اثنان ثلاثة أربعة خمسة ستة سبعة ثمانية تسعة عشرة").split(' ');
    for (const auto& [letters, quoted] : {std::pair{hebrew, true}, {arabic, false}, {hebrew, false}, {arabic, true}})
        for (const int length : {20, 60, 100, 150}) {
            ScriptCommand next{"echo", {}};
            for (int i = 0; i < letters.size(); ++i) {
                const QString number = letters == hebrew ? QStringLiteral("מספר") : QStringLiteral("رقم");
                const QString word = quoted ? QStringLiteral(R"( "%1 %2 %3")").arg(letters[i], number).arg(i)
                                            : QStringLiteral(" %1").arg(letters[i]);
                if (QString::fromStdString(next.command).size() + word.size() > length) break;
                next.command += word.toStdString();
                next.words << letters[i];
            }
            if (next.words.size() >= 2) commands.push_back(next);
        }
    return commands;
}

QString withoutIsolates(QString text) {
    text.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
    return text;
}

// A real Bash request holding Hebrew or Arabic, through the helper: the
// popup's row, the chat's card, the notification and the chat's timeline
// ("Asked:", "You allowed:", "Answered in Claude Code") all show its words in
// the order they run, on one line or wrapped; the card copies it as it runs.
TEST_F(RealPayloads, ACommandInHebrewOrArabicShowsItsWordsInTheOrderTheyRun) {
    int n = 0;
    for (const ScriptCommand& script : scriptCommands()) {
        const std::string id = "script-" + std::to_string(++n);
        SCOPED_TRACE(id + " " + script.command);
        const QString command = QString::fromStdString(script.command);
        const SessionKey key{AgentKind::claude, id};
        auto run = hook("PermissionRequest", sample("claude", "PermissionRequest.json", id, script.command));
        const std::optional<Session> held = heldForPermission(key);
        ASSERT_TRUE(held);
        const Session chat = *held;

        model->resetForOpen();
        ASSERT_TRUE(model->permission());
        PermissionRow permissionRow(*model, nullptr, &clock);
        PermissionCard card(chat, *chat.command, QStringLiteral("/home/user"), false, true, [](bool) {});
        card.resize(440, card.heightForWidth(440));
        card.show();
        QCoreApplication::processEvents();
        auto* shown = card.findChild<QWidget*>(QStringLiteral("permissionCommand"));
        ASSERT_TRUE(shown);
        ASSERT_TRUE(eventually([&] { return alertOf(key).has_value(); }));
        const auto message = NotificationContent::of(*alertOf(key), service->store().session(key));
        EXPECT_TRUE(withoutIsolates(message.body).startsWith("Run " + command + "\n")) << message.body.toStdString();
        QLabel body(message.body);  // as a notification server lays it out
        body.setTextFormat(Qt::PlainText);
        body.adjustSize();
        for (const qreal ratio : {1.0, 2.0}) {
            EXPECT_TRUE(showsInOrder(drawnTexts(permissionRow, ratio), script.words)) << "the popup's row";
            EXPECT_TRUE(showsInOrder(drawnTexts(*shown, ratio), script.words)) << "the chat's card";
            EXPECT_TRUE(showsInOrder(drawnTexts(body, ratio), script.words)) << "the notification";
        }

        // The copy button copies the command itself.
        auto* copy = card.findChild<QAbstractButton*>(QStringLiteral("copyCommand"));
        ASSERT_TRUE(copy);
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(copy, Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), command);

        // Allowed; then asked again and answered in Claude Code, whose
        // PostToolUse releases the helper.
        model->keyPressed({Qt::Key_Return, Qt::NoModifier, false, {}, {}});
        ASSERT_TRUE(store->decide(chat.id, true));
        EXPECT_NE(run.get().out.find(R"("behavior":"allow")"), std::string::npos);
        scheduler.advance(1);
        EXPECT_EQ(hook("PreToolUse", sample("claude", "PreToolUse.json", id, script.command)).get().exitCode, 0);
        auto again = hook("PermissionRequest", sample("claude", "PermissionRequest.json", id, script.command));
        ASSERT_TRUE(heldForPermission(key));
        EXPECT_EQ(hook("PostToolUse", sample("claude", "PostToolUse.json", id, script.command)).get().exitCode, 0);
        EXPECT_EQ(again.get().out, "");

        // The chat's timeline, at the width of the chat's window.
        ASSERT_TRUE(eventually([&] {
            store->refresh();
            return listed(key) && listed(key)->status != SessionStatus::needsPermission;
        }));
        ManualScheduler threadScheduler{clock};
        ChatThread thread({[] {}, [] {}, [] {}, [](bool) {}, [](const QString&) { return true; }, {}, {}},
                          {nullptr, &threadScheduler, QStringLiteral("/home/user"), nullptr, &clock});
        thread.resize(420, 900);
        thread.setChat(*store->session(listed(key)->id), std::nullopt, ContinuePlan::replyNow, false);
        thread.show();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            threadScheduler.advance(0);
        }
        QStringList rows;
        for (QWidget* capsule : thread.findChildren<QWidget*>(QStringLiteral("noteCapsule"))) {
            const QString said = capsule->parentWidget()->accessibleName();
            if (!said.contains("Run ")) continue;
            for (const char* kind : {"Asked: ", "You allowed: ", "Answered in Claude Code \u2014 "})
                if (said.startsWith(kind)) rows << kind;
            for (const qreal ratio : {1.0, 2.0})
                EXPECT_TRUE(showsInOrder(drawnTexts(*capsule, ratio), script.words)) << said.toStdString();
        }
        rows.removeDuplicates();
        EXPECT_EQ(rows.size(), 3) << rows.join(" | ").toStdString();
    }
}

}  // namespace
}  // namespace quillaro::app
