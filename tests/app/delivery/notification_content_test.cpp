/*
 * Builds notification messages from an alert and an optional session, then checks the summary,
 * body, action buttons and whether the message stays until closed. HeldCommand ties the two inputs
 * together through one shared request id, and tests may alter either before asking for the
 * message. The answers offered depend on the pending request and on how much of its command the
 * body can show.
 */
#include "app/delivery/notification_content.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

// Claude Code's chat in "shop", holding one request to run `command`.
struct HeldCommand {
    // The request in the session and the alert carry the same id, title and detail, so the alert
    // points at a request that is still held.
    explicit HeldCommand(const std::string& command, std::optional<std::string> title = std::nullopt) {
        session.key = {AgentKind::claude, "c-1"};
        session.projectPath = "/home/u/shop";
        session.title = std::move(title);
        PendingRequest request{.id = UUID::random(), .title = "Run " + command, .detail = command};
        request.holdsShellCommand = true;
        session.pending.push_back(request);
        alert = Alert{.kind = Alert::Kind::needsPermission, .key = session.key, .title = request.title,
                      .detail = command, .requestId = request.id};
    }
    // Computed afresh on each call, so changes to session or alert made beforehand show in the
    // result.
    Notifications::Message message() const { return NotificationContent::of(alert, session); }

    Session session;
    Alert alert;
};

// A flat list of pairs, key then label; "default" has an empty label.
const QStringList kAllowOrDeny{"default", "", "allow", "Allow", "deny", "Deny"};
const QStringList kDenyOrReview{"default", "", "deny", "Deny", "review", "Review"};

TEST(NotificationContent, ACommandKeepsItsLinesAndWhatTheBodyCannotShowWholeIsReviewed) {
    struct Case {
        std::string command;
        QString body;
        QStringList actions;
    };
    // A Windows line ending becomes a plain newline while the tab stays. The command part is
    // limited to 160 characters with the ellipsis: 200 letters become 159 plus "…", and "Run " is
    // not counted.
    const Case cases[] = {
        {"npm test", "Run npm test", kAllowOrDeny},
        {"cd app\nnpm test", "Run cd app\nnpm test", kAllowOrDeny},
        {"cd app\r\n\tnpm test", "Run cd app\n\tnpm test", kAllowOrDeny},
        // Seven lines: the body shows six.
        {"echo 1\necho 2\necho 3\necho 4\necho 5\necho 6\necho 7",
         "Run echo 1\necho 2\necho 3\necho 4\necho 5\necho 6…", kDenyOrReview},
        // A second paragraph, which the popup's one line leaves out as well.
        {"npm test\n\nnpm run lint", "Run npm test (+1 more)", kDenyOrReview},
        {std::string(200, 'a'), "Run " + QString(159, u'a') + "…", kDenyOrReview},
    };
    for (const Case& c : cases) {
        const auto message = HeldCommand(c.command).message();
        EXPECT_EQ(message.body, c.body) << c.command;
        EXPECT_EQ(message.actions, c.actions) << c.command;
        EXPECT_TRUE(message.untilClosed);
    }
    // This command fits whole, yet its warning line alone is enough to replace Allow with Review.
    const auto risky = HeldCommand("rm -rf build").message();
    EXPECT_TRUE(risky.body.startsWith("Run rm -rf build\n⚠ ")) << risky.body.toStdString();
    EXPECT_EQ(risky.actions, kDenyOrReview);
}

TEST(NotificationContent, TheSummarySaysWhatIsAskedWithTheProjectAndTheChatsTitle) {
    // The project is the last part of the path, "shop" from /home/u/shop; without a chat title the
    // summary ends there, with no trailing separator.
    EXPECT_EQ(HeldCommand("npm test", "Fix the login").message().summary,
              "Claude Code wants to run a command · shop · Fix the login");
    EXPECT_EQ(HeldCommand("npm test").message().summary, "Claude Code wants to run a command · shop");

    HeldCommand edit("src/app.ts");
    // Clearing the flag switches both the summary wording and the body, which becomes the title, a
    // colon and the detail.
    edit.session.pending[0].holdsShellCommand = false;
    edit.session.pending[0].title = edit.alert.title = "Use Edit";
    EXPECT_EQ(edit.message().summary, "Claude Code needs permission · shop");
    EXPECT_EQ(edit.message().body, "Use Edit: src/app.ts");

    // A chat gone from the store: no project; nothing held, nothing to answer.
    const Alert finished{.kind = Alert::Kind::finished, .key = {AgentKind::codex, "x"}, .title = "Done"};
    const auto message = NotificationContent::of(finished, std::nullopt);
    EXPECT_EQ(message.summary, "Codex finished");
    EXPECT_TRUE(message.actions.isEmpty());
    EXPECT_FALSE(message.untilClosed);
}

}  // namespace
}  // namespace quillaro::testing
