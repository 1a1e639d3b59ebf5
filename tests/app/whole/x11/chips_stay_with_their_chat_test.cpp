// Files pasted into the popup stay with the chat it showed: Claude Code's own
// Stop payloads held through the real helper for two chats, a file copied
// here and pasted with Ctrl+V typed by xdotool, and what the helper prints
// for each agent.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <string>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

const std::string kReplied = "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: ";

// Closed, by itself after a reply or by Escape.
bool closePopup() {
    if (eventually(popupClosed, 3)) return true;
    pressKey("Escape");
    return eventually(popupClosed, 10);
}

// The newer chat shows first. A file pasted there is kept with it: the older
// chat, moved to with Down, gets only its own reply; the newer one's reply,
// in a later opening, carries the file.
TEST(WholeAppChips, AFilePastedOnOneChatGoesOnlyWithThatChatsReply) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall older = whole.sample("claude", "Stop.json", "chips-older");
    ASSERT_TRUE(eventually(chipShows, 20));
    HookCall newer = whole.sample("claude", "Stop.json", "chips-newer");
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("chips-newer") != std::string::npos; }, 20));

    const auto notes = whole.home.path() / "notes.txt";
    writeTextFile(notes, "the failing test's log\n");
    auto* copied = new QMimeData;
    copied->setUrls({QUrl::fromLocalFile(QString::fromStdString(notes.string()))});
    QGuiApplication::clipboard()->setMimeData(copied);

    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("ctrl+v");
    // This program answers the popup's request for the clipboard, until the chip is kept.
    ASSERT_TRUE(eventually(
        [&] {
            QCoreApplication::processEvents();
            return readTextFile(whole.paths.draftsFile()).find("-notes.txt") != std::string::npos;
        },
        20));
    pressKey("Down");
    typeText("go on");
    pressKey("Return");
    EXPECT_EQ(older.answer(), kReplied + "go on\"}\n");
    EXPECT_FALSE(newer.ended());
    ASSERT_TRUE(closePopup());

    ASSERT_TRUE(WholeApp::openPopup());
    typeText("see the log");
    pressKey("Return");
    const std::string answer = newer.answer();
    const std::string said = "see the log\\n\\nAttached files (open them with your tools):\\n- " +
                             (whole.paths.attachmentsDirectory() / "").string();
    EXPECT_TRUE(answer.starts_with(kReplied + said) && answer.ends_with("-notes.txt\"}\n"))
        << answer;
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
