// The texts of the permission card, the receipt and the ended notice.
#include <gtest/gtest.h>

#include "app/chat/ended_notice_texts.h"
#include "app/chat/permission_texts.h"
#include "app/chat/receipt_tone.h"
#include "app/store/command_display.h"
#include "app_support/qt_printing.h"
#include "chat_fixture.h"

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;

TEST(PermissionTexts, TitleAndBadge) {
    struct Case {
        std::optional<QString> request;
        const char* title;
        const char* badge;
    };
    // A missing or empty request and one that starts with "Run" share the stock question. The
    // others become the title with exactly one question mark, so "Write to disk?" gains no second
    // one.
    const Case cases[] = {
        {std::nullopt, "Run this command?", "Shell"},
        {"", "Run this command?", "Shell"},
        {"Run make test", "Run this command?", "Shell"},
        {"Allow file edits", "Allow file edits?", "Shell"},
        {"Write to disk?", "Write to disk?", "Shell"},
        {"Use WebFetch", "Use WebFetch?", "Tool"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PermissionTexts::title(c.request), c.title);
        EXPECT_EQ(PermissionTexts::badge(c.request), c.badge);
    }
}

TEST(PermissionTexts, TheRealFolderWithHomeAsTilde) {
    const QString home = "/home/ann";
    EXPECT_EQ(PermissionTexts::location("/home/ann/work/app", home), QString("in ~/work/app"));
    EXPECT_EQ(PermissionTexts::location("/home/ann", home), QString("in ~"));
    // "/home/anna" begins with the text of the home folder but is another folder, so a match must
    // end at a path separator before it turns into a tilde.
    EXPECT_EQ(PermissionTexts::location("/home/anna/x", home), QString("in /home/anna/x"));
    EXPECT_EQ(PermissionTexts::location("/srv/app/", home), QString("in /srv/app"));
    // U+202E reverses the direction of the text after it, so a folder name holding one could read
    // as a different path. It is spelled out instead.
    EXPECT_EQ(PermissionTexts::location("/home/ann/a\u202Eb", home), QString("in ~/a<U+202E>b"));
    EXPECT_EQ(PermissionTexts::location(std::nullopt, home), std::nullopt);
}

TEST(CommandDisplay, ShowsHiddenCharactersAndKeepsTheRest) {
    // Newlines and tabs stay, since they shape the command. Other control characters become their
    // visible symbols, code points that are invisible or turn the text around are named by number,
    // and ordinary Unicode passes unchanged.
    const std::pair<QString, QString> cases[] = {
        {"ls -la\n\tgrep x", "ls -la\n\tgrep x"},
        {QString("echo \x1b[31mred"), QString::fromUtf8("echo ␛[31mred")},
        {QString("a\rb\x7f"), QString::fromUtf8("a␍b␡")},
        {QString::fromUtf8("rm -rf /\u202E/ssh.exe"), "rm -rf /<U+202E>/ssh.exe"},
        {QString::fromUtf8("x\u2066y\u200Bz\uFEFF"), "x<U+2066>y<U+200B>z<U+FEFF>"},
        {QString::fromUtf8("ls\u2028rm -rf ~"), "ls<U+2028>rm -rf ~"},
        {QString::fromUtf8("café 日本 🚀"), QString::fromUtf8("café 日本 🚀")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(visibleCommand(in), out);
    // Built from a QChar because a NUL inside a plain literal would end the string before it
    // reached the function.
    EXPECT_EQ(visibleCommand(QString(QChar(0))), QString::fromUtf8("␀"));
}

TEST(ReceiptTone, NegativeWords) {
    // Case makes no difference, and a negative inside a longer word does not count: "Nothing"
    // holds both "no" and "not" yet stays good. A "not" that ends the text stays good too, while
    // "NOT NOW" is bad.
    const std::pair<const char*, bool> cases[] = {
        {"Couldn't reach Codex", true}, {"COULDN'T reach Codex", true}, {"Sent to Codex", false},
        {"Nothing to do", false},       {"There is no reply", true},    {"NOT NOW", true},
        {"It is not", false},           {"Stop failed", true},
    };
    for (const auto& [text, bad] : cases) EXPECT_EQ(ReceiptTone::isBad(text), bad) << text;
}

TEST(EndedNoticeTexts, ByPlanAgentAndSaved) {
    // One Session is altered step by step, so each check inherits what earlier ones set: from the
    // Codex case on, the status stays finished.
    Session s = chat(SessionStatus::ended);
    auto t = EndedNoticeTexts::of(s, ContinuePlan::replyNow, false);
    EXPECT_EQ((QStringList{t.symbol, t.title, t.body}),
              (QStringList{"moon.zzz.fill", "This chat has ended", "Reply below to continue this chat."}));
    EXPECT_FALSE(t.openPill || t.connectPill);

    // Only the plan changed here: the title follows it while the symbol stays.
    t = EndedNoticeTexts::of(s, ContinuePlan::stillOpen, false);
    EXPECT_EQ(t.title, "This chat is open in Claude");
    EXPECT_EQ(t.symbol, "moon.zzz.fill");

    s.status = SessionStatus::finished;
    s.agent = Agent::codex;
    t = EndedNoticeTexts::of(s, ContinuePlan::needsSignIn, true);
    EXPECT_EQ(t.symbol, "pause.circle.fill");
    EXPECT_EQ(t.title, "This chat is paused");
    EXPECT_EQ(t.body, "Your message is saved. To send it, sign in to Codex once with Codex's own login on this computer: "
                      "it starts a new run, and a key set only in a terminal isn't one Quillaro can use. Or carry on in "
                      "your terminal.");
    EXPECT_EQ(t.footnote, "You sign in on OpenAI's own page. Quillaro never sees your login.");
    EXPECT_EQ((QStringList{t.openTitle, t.connectTitle}), (QStringList{"Open terminal", "Sign in to Codex"}));
    EXPECT_TRUE(t.openPill && t.connectPill);

    s.agent = Agent::claude;
    // Same plan as for Codex but with nothing saved, so the body opens with how to continue
    // instead of with the saved message.
    t = EndedNoticeTexts::of(s, ContinuePlan::needsSignIn, false);
    EXPECT_EQ(t.body, "To continue from Quillaro, sign in to Claude once with Claude Code's own login on this computer: "
                      "a reply starts a new run, and a key set only in a terminal isn't one Quillaro can use. Or carry "
                      "on in your terminal.");
    EXPECT_EQ(t.footnote, "You sign in on Claude's own page. Quillaro never sees your login.");

    s.agent = Agent::antigravity;
    // The saved flag is set, yet the body does not mention a message: this plan can only open the
    // agent, and so it has no pill to connect either.
    t = EndedNoticeTexts::of(s, ContinuePlan::openOnly, true);
    EXPECT_EQ(t.body, "Antigravity can't restart its chats from Quillaro yet. Open it to carry on where you stopped.");
    EXPECT_TRUE(t.openPill);
    EXPECT_EQ(t.openTitle, "Open Antigravity");
    EXPECT_FALSE(t.connectPill);
}

TEST(EndedNoticeTexts, AChatLetGoByAQuitSaysWhatHappenedAndWhatToDo) {
    Session s = chat(SessionStatus::finished);
    // The notice has no full stop of its own; the body adds one and goes on with its advice as a
    // new sentence.
    s.letGoNotice = QStringLiteral("Quillaro quit \u2014 Claude Code was let go");
    auto t = EndedNoticeTexts::of(s, ContinuePlan::needsSignIn, false);
    EXPECT_EQ(t.body, "Quillaro quit \u2014 Claude Code was let go. Carry on in your terminal, or sign in to Claude with "
                      "Claude Code's own login on this computer to continue from Quillaro in a new run (a key set only "
                      "in a terminal isn't one Quillaro can use).");
    EXPECT_TRUE(t.openPill && t.connectPill);
}

}  // namespace
}  // namespace quillaro::app
