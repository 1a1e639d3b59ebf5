/*
 * Checks which hint the composer shows, when it lets a reply go, and how unsent text and files
 * pass through the draft store. The fixture's send callback records each message and answers with
 * `accept`, so a test can play a chat that takes or refuses it. Composer and store share one chat
 * key, and the tests read the store directly to see what a send, a refusal or a returned reply
 * left there.
 */
#include "app/chat/composer_state.h"

#include <gtest/gtest.h>

#include "app/store/draft_store.h"
#include "app_support/qt_printing.h"
#include "chat_fixture.h"
#include "support/temp_dir.h"

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;
using S = SessionStatus;
using P = ContinuePlan;

TEST(ComposerPlaceholder, FirstRuleThatApplies) {
    struct Case {
        Agent agent;
        S status;
        P plan;
        bool drop;
        const char* text;
        bool chips;
    };
    // Where several rules could apply, the rows fix their order: in the first, a file drag wins
    // over a working agent. Chips need more than `replyNow`, since a working chat has that plan
    // too and shows none.
    const Case cases[] = {
        {Agent::claude, S::working, P::replyNow, true, "Drop files to attach", false},
        {Agent::codex, S::working, P::replyNow, false, "Codex is working…", false},
        {Agent::claude, S::ended, P::replyNow, false, "Reply to continue this chat…", true},
        {Agent::claude, S::waitingReply, P::replyNow, false, "Reply to Claude Code…", true},
        {Agent::codex, S::finished, P::needsSignIn, false, "Sign in to Codex to reply…", false},
        {Agent::claude, S::finished, P::needsSignIn, false, "Sign in to Claude to reply…", false},
        {Agent::cursor, S::idle, P::openOnly, false, "Open Cursor to continue", false},
        {Agent::codex, S::finished, P::stillOpen, false, "Can't reply here · open in Codex", false},
    };
    for (const Case& c : cases) {
        Session s = chat(c.status);
        s.agent = c.agent;
        EXPECT_EQ(ComposerState::placeholder(s, c.plan, c.drop), QString::fromUtf8(c.text));
        EXPECT_EQ(ComposerState::showsQuickReplies(s, c.plan), c.chips) << c.text;
    }
}

class ComposerStateTest : public ::testing::Test {
protected:
    // The callback reads `accept` when a message goes out, so a test can flip it after making the
    // composer. A refused message lands in `sent` as well. The lambda captures the fixture, which
    // must outlive the composer.
    std::unique_ptr<ComposerState> composer() {
        return std::make_unique<ComposerState>(drafts, key, [this](const QString& message) {
            sent << message;
            return accept;
        });
    }
    // Order matters: the clock first moves far enough for the delayed write to fall due, then the
    // empty job on the serial queue waits behind it.
    void settle() {
        scheduler.advance(DraftStore::writeDelay);
        io.sync([] {});
    }

    // Declaration order counts: the scheduler is built on the clock, and the store on the
    // directory, the scheduler and the queue. Destruction runs backwards, so the store goes before
    // them.
    quillaro::testing::TempDir home;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    SerialQueue io{"test.composer"};
    DraftStore drafts{home / "drafts.json", scheduler, &io};
    QString key = DraftStore::chatKey({AgentKind::claude, "s-1"});
    QStringList sent;
    bool accept = true;
};

TEST_F(ComposerStateTest, SendRulesUseTheTrimmingOfTheMessage) {
    auto c = composer();
    struct Case {
        QString text;
        QStringList files;
        bool canSend;
    };
    const Case cases[] = {
        {"", {}, false},
        {" \t", {}, false},
        {"\n\n", {}, false},  // an enabled button that would send nothing
        {" ok ", {}, true},
        {"", {"/tmp/a.png"}, true},
    };
    for (const Case& k : cases) {
        c->setText(k.text);
        // One composer serves every row and attaching adds to what is there, so the previous row's
        // files go first. The final row leaves `/tmp/a.png` for the sends below.
        for (const QString& f : c->files()) c->detach(f);
        c->attach(k.files);
        EXPECT_EQ(c->canSend(), k.canSend) << k.text.toStdString();
    }
    // Return with files alone does nothing; the button sends them.
    c->setText("\n");
    EXPECT_FALSE(c->submit());
    EXPECT_TRUE(c->send());
    // A single entry also shows that submit() sent nothing. Blank text gives way to a stock
    // sentence ahead of the file list.
    EXPECT_EQ(sent, QStringList{"Please look at these files.\n\nAttached files (open them with your tools):\n- /tmp/a.png"});
    EXPECT_EQ(c->text(), "");
    EXPECT_TRUE(c->files().isEmpty());
}

TEST_F(ComposerStateTest, DraftsAreSavedAfterTypingAndClearedOnlyByAnAcceptedSend) {
    const QString shot = QString::fromStdString((home / "shot.png").string());
    const QString notes = QString::fromStdString((home / "notes.pdf").string());
    const QString log = QString::fromStdString((home / "run.log").string());
    // The files must really exist, because a missing one is left out when a composer loads the
    // draft.
    for (const QString& file : {shot, notes, log}) quillaro::testing::writeTextFile(file.toStdString(), "x");
    {
        auto c = composer();
        c->setText("half a reply");
        c->attach({shot, shot, notes, log});
        EXPECT_EQ(c->files(), (QStringList{shot, notes, log}));
        settle();
    }
    EXPECT_TRUE(std::filesystem::exists(home / "drafts.json"));
    // A second store on the same file starts from the disk, so this checks the write and not just
    // the first store's memory.
    DraftStore reopened{home / "drafts.json", scheduler, &io};
    ASSERT_TRUE(reopened.draft(key));
    EXPECT_EQ(reopened.draft(key)->text, "half a reply");

    // A file deleted since stays out of the reply: the others keep their order.
    std::filesystem::remove(notes.toStdString());
    auto c = composer();
    EXPECT_EQ(c->text(), "half a reply");
    EXPECT_EQ(c->files(), (QStringList{shot, log}));
    accept = false;
    EXPECT_FALSE(c->send());
    EXPECT_EQ(c->text(), "half a reply");
    ASSERT_TRUE(drafts.draft(key));
    accept = true;
    EXPECT_TRUE(c->submit());
    EXPECT_FALSE(sent.last().contains(notes));
    EXPECT_FALSE(drafts.draft(key));
}

TEST_F(ComposerStateTest, AQuickReplyKeepsWhatWasTyped) {
    auto c = composer();
    c->setText("my own words");
    c->attach({"/tmp/b.pdf"});
    accept = false;
    EXPECT_FALSE(c->sendQuickReply("Yes"));
    EXPECT_EQ(c->files(), QStringList{"/tmp/b.pdf"});
    accept = true;
    EXPECT_TRUE(c->sendQuickReply("Yes"));
    EXPECT_EQ(sent.last(), "Yes\n\nAttached files (open them with your tools):\n- /tmp/b.pdf");
    EXPECT_EQ(c->text(), "my own words");
    EXPECT_TRUE(c->files().isEmpty());
    ASSERT_TRUE(drafts.draft(key));
    EXPECT_EQ(drafts.draft(key)->text, "my own words");
}

// A reply accepted and then refused (the agent's tool could not continue
// the chat) comes back through the draft store: text and files in front of
// what was typed since; a quick reply's own text stays out of the box.
TEST_F(ComposerStateTest, ARefusedReplyComesBackInFrontOfWhatWasTypedSince) {
    auto c = composer();
    c->setText("first words");
    c->attach({"/tmp/a.png"});
    ASSERT_TRUE(c->send());
    const QString message = sent.last();
    c->setText("typed since");
    c->attach({"/tmp/b.pdf"});
    // Both the chat key and the exact message must match, or nothing comes back.
    EXPECT_FALSE(c->takeBack(key, "another message"));
    EXPECT_FALSE(c->takeBack(DraftStore::chatKey({AgentKind::claude, "s-2"}), message));
    drafts.giveBack(key, message);
    EXPECT_TRUE(c->takeBack(key, message));
    // The text returns without the file list that `message` carried; the files come back as
    // attachments instead.
    EXPECT_EQ(c->text(), "first words\n\ntyped since");
    EXPECT_EQ(c->files(), (QStringList{"/tmp/a.png", "/tmp/b.pdf"}));
    ASSERT_TRUE(drafts.draft(key));
    EXPECT_EQ(drafts.draft(key)->text, c->text());
    EXPECT_EQ(drafts.draft(key)->files, c->files());
    EXPECT_FALSE(c->takeBack(key, message)) << "taken back twice";

    // The box is emptied so that a returned "Yes" would show. Both files leave with the quick
    // reply and come back alone.
    c->setText("");
    ASSERT_TRUE(c->sendQuickReply("Yes"));
    EXPECT_TRUE(c->takeBack(key, sent.last()));
    EXPECT_EQ(c->text(), "");
    EXPECT_EQ(c->files(), (QStringList{"/tmp/a.png", "/tmp/b.pdf"}));
}

// With no composer to take it, a refused reply waits in the chat's draft,
// never over what the user had begun.
TEST_F(ComposerStateTest, ARefusedReplyWithNoBoxOpenGoesInFrontOfTheDraft) {
    drafts.giveBack(key, "sent first");
    EXPECT_EQ(drafts.draft(key)->text, "sent first");
    // This replaces the draft, so "sent first" is gone before the next giveBack().
    drafts.save(key, Draft{"begun later", std::nullopt, {"/tmp/c.txt"}});
    drafts.giveBack(key, "sent again");
    EXPECT_EQ(drafts.draft(key)->text, "sent again\n\nbegun later");
    EXPECT_EQ(drafts.draft(key)->files, QStringList{"/tmp/c.txt"});
}

}  // namespace
}  // namespace quillaro::app
