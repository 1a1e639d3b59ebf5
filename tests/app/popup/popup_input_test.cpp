#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "app_support/qt_printing.h"
#include "popup_fixture.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using S = SessionStatus;

using PopupInput = PopupFixture;

TEST_F(PopupInput, LongOrMultiLinePastesBecomeABlock) {
    open({chat(Agent::claude, S::working)});
    QSignalSpy typed(&model, &PopupModel::typePasted);
    clipboard.copiedText = QString(120, QLatin1Char('a'));
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_V))) << "the field never reads the clipboard itself";
    ASSERT_EQ(typed.size(), 1);
    EXPECT_EQ(typed[0][0].toString(), clipboard.copiedText) << "120 characters are typed into the field";
    EXPECT_FALSE(model.pasted());
    EXPECT_FALSE(model.expanded());

    clipboard.copiedText = QString(121, QLatin1Char('a'));
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_V)));
    EXPECT_EQ(model.pasted()->size(), 121);
    EXPECT_TRUE(model.expanded());
    EXPECT_EQ(model.pastedLines(), 1);

    clipboard.copiedText = "\n\r\n\u2029";
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_V)));
    EXPECT_EQ(model.pastedLines(), 1) << "only line breaks add no line";
    model.removePasted();
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_V)));
    EXPECT_EQ(model.pastedLines(), 0);
    EXPECT_EQ(drafts.draft(ChatChips::keyOf(store.chats[0]))->pasted, clipboard.copiedText);
}

TEST_F(PopupInput, PastedFilesAreAttachedOnce) {
    open({chat(Agent::claude, S::working)});
    clipboard.files = {QUrl::fromLocalFile(file("notes.txt"))};
    EXPECT_TRUE(model.pasteKey());
    ASSERT_EQ(model.attachments().size(), 1);
    EXPECT_TRUE(model.attachments()[0].endsWith("-notes.txt")) << "a kept copy";
    const int activations = controller.activations;
    model.attach(model.attachments());
    EXPECT_EQ(model.attachments().size(), 1);
    EXPECT_EQ(controller.activations, activations);

    // A folder too large to copy is not pasted as its name: the popup says why.
    const auto tree = home.path() / "tree";
    std::filesystem::create_directory(tree);
    for (int i = 0; i <= Attachments::folderEntryLimit; ++i) std::ofstream(tree / std::to_string(i));
    clipboard.files = {QUrl::fromLocalFile(QString::fromStdString(tree.string()))};
    clipboard.copiedText = QString::fromStdString(tree.string());
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_V)));
    EXPECT_EQ(model.attachments().size(), 1);
    EXPECT_EQ(model.query(), QString());
    EXPECT_TRUE(controller.notices.back().startsWith("Couldn't attach that folder · tree holds more than 1000 files"))
        << controller.notices.back().toStdString();
}

// Two chats wait for a reply. Whatever is pasted or dropped while the popup
// shows one stays with it: the other's reply never carries it, and it comes
// back, also after the popup closes, with the chat it was made on.
TEST_F(PopupInput, PastesAndDropsStayWithTheChatTheyWereMadeOn) {
    const Session a = replyChat(Agent::claude), b = replyChat(Agent::codex);
    open({a, b});
    ASSERT_EQ(model.targetEntry()->target.id, a.id);
    clipboard.files = {QUrl::fromLocalFile(file("notes.txt"))};
    ASSERT_TRUE(model.keyPressed(ctrl(Qt::Key_V)));
    clipboard.files.clear();
    clipboard.copiedText = "first line\nsecond line";
    ASSERT_TRUE(model.keyPressed(ctrl(Qt::Key_V)));
    // Dropped on A, read only once the popup has moved on to B.
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(file("shot.png"))});
    const int activations = controller.activations;
    model.dropped(drop);
    model.go(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.activations > activations; }, 5000)) << "the drop was read";

    EXPECT_TRUE(model.attachments().isEmpty());
    EXPECT_FALSE(model.pasted());
    model.setQuery("go on");
    model.submit();
    EXPECT_EQ(controller.replies.back(), (std::pair{b.id, QStringLiteral("go on")}));

    open({a, b});
    ASSERT_EQ(model.targetEntry()->target.id, a.id);
    ASSERT_EQ(model.attachments().size(), 2);
    EXPECT_TRUE(model.attachments()[0].endsWith("-notes.txt") && model.attachments()[1].endsWith("-shot.png"));
    EXPECT_EQ(model.pasted(), "first line\nsecond line");
    const QStringList files = model.attachments();
    model.setQuery("see these");
    model.submit();
    EXPECT_EQ(controller.replies.back(),
              (std::pair{a.id, Attachments::compose("first line\nsecond line\n\nsee these", files)}));
    EXPECT_TRUE(model.attachments().isEmpty());
    EXPECT_FALSE(drafts.draft(ChatChips::keyOf(a))) << "sent, so no longer kept";
}

// What the bar keeps beside its search (or kept before chips had a chat)
// stays the bar's: a chat that shows, or comes, never takes it.
TEST_F(PopupInput, TheBarsChipsStayWithTheBar) {
    const QString kept = file("kept.txt");
    drafts.save(DraftStore::barKey, Draft{"half a reply", QStringLiteral("block"), {kept}});
    const Session a = replyChat(Agent::claude), b = replyChat(Agent::codex);
    open({a, b});
    ASSERT_TRUE(model.expanded()) << "two chats need the user";
    EXPECT_TRUE(model.attachments().isEmpty());
    EXPECT_FALSE(model.pasted());
    model.setQuery("hello");
    model.submit();
    EXPECT_EQ(controller.replies.back(), (std::pair{a.id, QStringLiteral("hello")}));
    // The search that this opening did not show is over; what was pasted beside it stays the bar's.
    EXPECT_EQ(drafts.draft(DraftStore::barKey), (Draft{"", QStringLiteral("block"), {kept}}));
    model.handleMove(FieldMove::left);
    EXPECT_EQ(model.query(), "");
    EXPECT_EQ(model.pasted(), "block");

    drafts.save(DraftStore::barKey, Draft{});
    open({});
    clipboard.files = {QUrl::fromLocalFile(file("early.txt"))};
    ASSERT_TRUE(model.pasteKey());
    ASSERT_EQ(model.attachments().size(), 1);
    store.chats = {b};
    publish();
    EXPECT_FALSE(drafts.draft(ChatChips::keyOf(b)));
    EXPECT_EQ(drafts.draft(DraftStore::barKey)->files.size(), 1);
}

// A paste goes where the user sees it: a search keeps it, and Return there
// answers nothing. On the closed ring without a search it opens the ring
// onto the first chat; where that chat shows a request, the paste is the
// user's text over it, as a letter typed there is: the field shows it, the
// request shows under it, and Return sends nothing and answers nothing.
TEST_F(PopupInput, APasteStaysWhereTheUserSeesIt) {
    Session request = permissionChat(Agent::codex, "npm test");
    request.project = "api-server";
    const Session reply = replyChat(Agent::claude);
    const QString block = "line one\nline two\nline three";
    struct Case {
        const char* name;
        QString search;
        bool file;
    };
    for (const Case& c : {Case{"a search", "api", false}, Case{"a search, files", "api", true},
                          Case{"the closed ring on a request", "", false},
                          Case{"the closed ring on a request, files", "", true}}) {
        SCOPED_TRACE(c.name);
        drafts.save(DraftStore::barKey, Draft{});
        drafts.save(ChatChips::keyOf(request), Draft{});
        drafts.save(ChatChips::keyOf(reply), Draft{});
        open({request, reply});
        model.handleMove(FieldMove::left);
        model.setQuery(c.search);
        if (c.file) clipboard.files = {QUrl::fromLocalFile(file("notes.txt"))};
        else clipboard.copiedText = block;
        ASSERT_TRUE(model.keyPressed(ctrl(Qt::Key_V)));
        clipboard.files.clear();
        const bool search = !c.search.isEmpty();
        EXPECT_EQ(model.expanded(), !search);
        EXPECT_EQ(model.pasted().has_value(), !c.file);
        EXPECT_EQ(model.attachments().size(), c.file ? 1 : 0);
        EXPECT_EQ(drafts.draft(ChatChips::keyOf(request)).has_value(), !search);
        EXPECT_EQ(model.typingOverRequest(), !search);
        model.submit();
        EXPECT_TRUE(controller.decisions.empty());
        EXPECT_TRUE(controller.replies.empty());

        // The other chat never carries it.
        if (search) model.setQuery({});
        if (!model.expanded()) model.toggleDial();
        model.go(1);
        EXPECT_EQ(model.targetEntry()->target.id, reply.id);
        EXPECT_FALSE(model.pasted());
        EXPECT_TRUE(model.attachments().isEmpty());
        EXPECT_FALSE(drafts.draft(ChatChips::keyOf(reply)));
    }
}

// The clipboard's owner is slow: what it gives goes where the paste was
// made, out of sight if the popup moved on meanwhile; short text after that
// chat's own.
TEST_F(PopupInput, ASlowPasteGoesWhereItWasMade) {
    const Session a = replyChat(Agent::claude), b = replyChat(Agent::codex);
    open({a, b});
    model.setQuery("see");
    clipboard.holding = true;
    clipboard.copiedText = "line one\nline two";
    ASSERT_TRUE(model.pasteKey());
    model.go(1);
    clipboard.answer();
    EXPECT_FALSE(model.pasted());
    EXPECT_EQ(drafts.draft(ChatChips::keyOf(a))->pasted, "line one\nline two");

    QSignalSpy typed(&model, &PopupModel::typePasted);
    clipboard.copiedText = " this";
    ASSERT_TRUE(model.pasteKey());
    model.go(0);
    clipboard.answer();
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_EQ(drafts.draft(ChatChips::keyOf(b))->text, " this");
    EXPECT_EQ(model.query(), "see");
    EXPECT_EQ(clipboard.reads, 2) << "one read a paste";
}

TEST_F(PopupInput, ANewChatKeepsTheDraftSetAside) {
    Session a = chat(Agent::codex, S::working);
    a.projectPath = "/work/a";
    open({a});
    model.toggleDial();
    model.setQuery("reply in progress");
    model.toggleNewChat();
    EXPECT_TRUE(model.newChat());
    EXPECT_EQ(model.newAgent(), Agent::codex);
    EXPECT_EQ(model.query(), "");
    model.setQuery("-x hello");
    EXPECT_EQ(drafts.draft(ChatChips::keyOf(a))->text, "reply in progress") << "the card's text is not the draft";

    model.submit();
    EXPECT_EQ(controller.starts, (std::vector<FakeController::Start>{{Agent::codex, "/work/a", "-x hello"}}));
    EXPECT_EQ(controller.notices.back(), "Codex is starting…");
    EXPECT_FALSE(model.newChat());
    EXPECT_EQ(model.query(), "reply in progress") << "the chat's draft comes back";
    EXPECT_EQ(drafts.draft(ChatChips::keyOf(a))->text, "reply in progress");

    controller.failLater("Codex exited: not signed in.");
    EXPECT_EQ(controller.notices.back(), "Codex exited: not signed in.");

    // Closing the card with Ctrl+N restores the draft too, and a search as a search.
    model.toggleNewChat();
    model.setQuery("never sent");
    model.toggleNewChat();
    EXPECT_EQ(model.query(), "reply in progress");
    EXPECT_TRUE(model.expanded());
    model.toggleDial();
    model.setQuery("cod");
    model.toggleNewChat();
    model.toggleNewChat();
    EXPECT_EQ(model.query(), "cod");
    EXPECT_TRUE(model.searching());
    EXPECT_FALSE(model.expanded());
}

// Two chats wait for a reply. Text typed while the ring shows one is kept
// with it, as its chips are; text typed on the closed ring is a search, kept
// as one: a later opening never makes either a reply to another chat.
TEST_F(PopupInput, TypedTextStaysWithTheChatItWasTypedForAndASearchStaysASearch) {
    const Session a = replyChat(Agent::claude), b = replyChat(Agent::codex);
    open({a, b});
    ASSERT_EQ(model.targetEntry()->target.id, a.id);
    model.setQuery("for a");
    model.go(1);
    EXPECT_EQ(model.query(), "") << "b's field holds b's text";
    model.setQuery("for b");
    model.toggleDial();
    ASSERT_FALSE(model.expanded());
    EXPECT_EQ(model.query(), "");
    model.setQuery("codex");
    ASSERT_TRUE(model.searching());

    // Both still wait: the ring opens on the first, with its own text; the
    // search, which this opening does not show, is over.
    open({a, b});
    ASSERT_TRUE(model.expanded());
    EXPECT_EQ(model.query(), "for a");
    model.submit();
    EXPECT_EQ(controller.replies.back(), (std::pair{a.id, QStringLiteral("for a")}));
    model.go(1);
    EXPECT_EQ(model.query(), "for b");
    model.toggleDial();
    EXPECT_EQ(model.query(), "");
    model.setQuery("codex");
    ASSERT_EQ(model.entries().size(), 1u);
    EXPECT_EQ(model.entries()[0].target.id, b.id);

    // Nothing waits: the search comes back as a search, and Return only opens its match.
    open({chat(Agent::codex, S::working)});
    const size_t sent = controller.replies.size();
    EXPECT_FALSE(model.expanded());
    EXPECT_EQ(model.query(), "codex");
    EXPECT_TRUE(model.searching());
    model.submit();
    EXPECT_EQ(controller.replies.size(), sent);
}

TEST_F(PopupInput, TheFolderChoiceStaysInsideTheList) {
    std::vector<Session> chats;
    for (int i = 0; i < 6; ++i) {
        chats.push_back(chat(Agent::claude, S::working));
        chats.back().projectPath = QStringLiteral("/p/%1").arg(i);
    }
    chats.push_back(chats.front());
    chats.back().id = UUID::random();
    open(chats);
    model.toggleNewChat();
    EXPECT_EQ(model.folders().size(), 5u);
    for (int i = 0; i < 9; ++i) model.handleMove(FieldMove::down);
    EXPECT_EQ(model.folderIndex(), 4);

    store.chats.resize(2);
    publish();
    EXPECT_EQ(model.folderIndex(), 1) << "held inside the shorter list";
    EXPECT_EQ(model.chosenFolder(), QStringLiteral("/p/1"));

    controller.startOutcome.unavailable = "Type the first message.";
    model.setQuery("go");
    model.submit();
    EXPECT_EQ(controller.notices.back(), "Type the first message.");
    EXPECT_TRUE(model.newChat());
    EXPECT_EQ(model.query(), "go");
}

}  // namespace
}  // namespace quillaro::app
