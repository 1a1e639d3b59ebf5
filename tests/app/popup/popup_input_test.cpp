#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    clipboard.copiedText = QString(120, QLatin1Char('a'));
    EXPECT_FALSE(model.keyPressed(ctrl(Qt::Key_V))) << "the field pastes 120 characters itself";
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
    EXPECT_EQ(drafts.draft(DraftStore::barKey)->pasted, clipboard.copiedText);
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

TEST_F(PopupInput, ANewChatKeepsTheDraftSetAside) {
    Session a = chat(Agent::codex, S::working);
    a.projectPath = "/work/a";
    open({a});
    model.setQuery("reply in progress");
    model.toggleNewChat();
    EXPECT_TRUE(model.newChat());
    EXPECT_EQ(model.newAgent(), Agent::codex);
    EXPECT_EQ(model.query(), "");
    model.setQuery("-x hello");
    EXPECT_EQ(drafts.draft(DraftStore::barKey)->text, "reply in progress") << "the card's text is not the draft";

    model.submit();
    EXPECT_EQ(controller.starts, (std::vector<FakeController::Start>{{Agent::codex, "/work/a", "-x hello"}}));
    EXPECT_EQ(controller.notices.back(), "Codex is starting…");
    EXPECT_FALSE(model.newChat());
    EXPECT_EQ(model.query(), "reply in progress") << "the stashed draft comes back";
    EXPECT_EQ(drafts.draft(DraftStore::barKey)->text, "reply in progress");

    controller.failLater("Codex exited: not signed in.");
    EXPECT_EQ(controller.notices.back(), "Codex exited: not signed in.");

    // Closing the card with Ctrl+N restores the draft too.
    model.toggleNewChat();
    model.setQuery("never sent");
    model.toggleNewChat();
    EXPECT_EQ(model.query(), "reply in progress");
    EXPECT_TRUE(model.expanded());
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
