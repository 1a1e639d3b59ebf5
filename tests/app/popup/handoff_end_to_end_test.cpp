// A hand-off from Ctrl+H to the saved file, through the real app store over a
// real session service in a temporary home, a Claude Code transcript on
// disk, the desktop clipboard, and the card and status row on the popup canvas.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <filesystem>

#include "app/attachments/attachments.h"
#include "app/platform/linux/x11_clipboard.h"
#include "app/popup/app_store_ports.h"
#include "app/popup/handoff_card.h"
#include "app/popup/handoff_layers.h"
#include "app/popup/handoff_status_row.h"
#include "app/popup/popup_canvas.h"
#include "app/popup/small_chip.h"
#include "app/store/store_fixture.h"
#include "popup_fixture.h"
#include "support/temp_dir.h"

namespace quillaro::app {
namespace {

using Phase = HandoffModel::Phase;
namespace fs = std::filesystem;

std::string line(const std::string& json) { return json + "\n"; }

// A short Claude Code chat: a request, two edits, a failing test run, a task list.
std::string transcript() {
    return line(R"({"type":"user","cwd":"/home/me/app","message":{"content":"Add retries to the uploader"}})") +
           line(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"w1","name":"Write","input":{"file_path":"src/retry.ts"}}]}})") +
           line(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"e1","name":"Edit","input":{"file_path":"src/upload.ts"}}]}})") +
           line(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"b1","name":"Bash","input":{"command":"npm test"}}]}})") +
           line(R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"b1","is_error":true,"content":"2 failing"}]}})") +
           line(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"TodoWrite","input":{"todos":[{"content":"Add retry","status":"completed"},{"content":"Docs","status":"pending"}]}}]}})") +
           line(R"({"type":"assistant","message":{"content":[{"type":"text","text":"Retries are in; two tests still fail."}]}})");
}

std::string readAll(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

class HandoffEndToEnd : public StoreTest {
protected:
    // A chat of Claude Code with its transcript on disk, working in `folder`.
    SessionKey chatIn(const std::string& id, const std::string& folder) {
        const fs::path file = root.path() / (id + ".jsonl");
        quillaro::testing::writeTextFile(file, transcript());
        AgentEvent event = serviceEvent({AgentKind::claude, id}, EventKind::toolFinished, clock.now(), "Read retry.ts");
        event.projectPath = folder;
        event.transcriptPath = file.string();
        event.toolName = "Read";
        service->store().apply(event);
        return {AgentKind::claude, id};
    }

    // The popup over the store, opened, with its hand-off views bound.
    void openPopup() {
        ports = std::make_unique<AppStorePorts>(*store);
        model = std::make_unique<PopupModel>(PopupModel::Ports{*ports, controller, sounds, drafts, clipboard,
                                                                attachments, scheduler, runner, clock});
        PopupScene scene(*model);
        scene.clock = &clock;
        canvas = std::make_unique<PopupCanvas>(std::move(scene));
        canvas->setAttribute(Qt::WA_DontShowOnScreen);
        const HandoffLayers layers = addHandoffLayers(*canvas);
        row = layers.statusRow;
        card = layers.card;
        canvas->show();
        model->resetForOpen();
    }
    bool key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { return model->keyPressed({k, mods, false, {}, {}}); }
    // The document is gathered on a real pool thread; its result comes back through the event loop.
    bool documentArrived() {
        return eventually([&] { return !model->handoff().rows().empty(); });
    }
    void readyUp() {
        ASSERT_TRUE(key(Qt::Key_H, Qt::ControlModifier));
        ASSERT_TRUE(documentArrived());
        scheduler.advance(HandoffModel::kReadyAfter);
        scheduler.advance(1);  // rows in
        ASSERT_EQ(model->handoff().phase(), Phase::ready);
    }

    popup_test::FakeStore unusedStore;
    popup_test::FakeController controller{unusedStore};
    popup_test::FakeSounds sounds;
    X11Clipboard clipboard;
    PoolRunner runner;
    Attachments attachments{paths, clock};
    std::unique_ptr<AppStorePorts> ports;
    std::unique_ptr<PopupModel> model;
    std::unique_ptr<PopupCanvas> canvas;  // goes before the model it reads
    HandoffStatusRow* row = nullptr;
    HandoffCard* card = nullptr;
};

TEST_F(HandoffEndToEnd, FromCtrlHToTheClipboardAndTheSavedFiles) {
    const fs::path project = root.path() / "project";
    fs::create_directory(project);
    const SessionKey key1 = chatIn("c1", project.string());
    open();
    openPopup();

    const Date started = clock.now();
    ASSERT_TRUE(key(Qt::Key_H, Qt::ControlModifier));
    EXPECT_EQ(row->title(), "Reading the conversation…");
    ASSERT_TRUE(documentArrived());
    EXPECT_EQ(row->title(), "Reading the conversation…") << "the document alone does not make it ready";
    scheduler.advance(0.5);
    EXPECT_EQ(row->title(), "Finding files and commands…");
    scheduler.advance(0.5);
    EXPECT_EQ(row->title(), "Putting it together…");
    scheduler.advance(0.74);
    EXPECT_EQ(model->handoff().phase(), Phase::gathering) << "never ready before 1.75 s";
    EXPECT_FALSE(card->isVisible());
    scheduler.advance(0.01);
    EXPECT_EQ(row->title(), "Handoff ready");
    EXPECT_TRUE(card->isVisible());
    scheduler.advance(1);

    // Return: the quick text of the chat's own document.
    const auto document = service->contextDocument(key1);
    ASSERT_TRUE(document);
    const QString quick = QString::fromStdString(document->render(ContextDetail::quick, started));
    const QString full = QString::fromStdString(document->render(ContextDetail::full, started));
    ASSERT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), quick);
    EXPECT_EQ(row->title(), "Copied · Quick handoff");
    EXPECT_TRUE(quick.contains("Add retries to the uploader"));

    // "s" saves the full text, whatever was copied; a second save takes the next name.
    ASSERT_TRUE(key(Qt::Key_S));
    EXPECT_EQ(readAll(project / "HANDOFF.md"), full.toStdString());
    EXPECT_EQ(model->handoff().savedName(), QStringLiteral("HANDOFF.md"));
    EXPECT_EQ(card->saveChip().text(), "Saved");
    ASSERT_TRUE(key(Qt::Key_S));
    EXPECT_EQ(readAll(project / "HANDOFF-2.md"), full.toStdString());
    EXPECT_EQ(model->handoff().savedName(), QStringLiteral("HANDOFF-2.md"));
    EXPECT_EQ(readAll(project / "HANDOFF.md"), full.toStdString()) << "the first file is left as it was";

    // The folder goes away: the card says why as well as that nothing was saved.
    fs::remove_all(project);
    ASSERT_TRUE(key(Qt::Key_S));
    EXPECT_EQ(card->saveChip().text(), "Couldn't save");
    EXPECT_EQ(card->saveProblem(), "That project folder isn't on this computer.");
    EXPECT_EQ(controller.notices.back(), "That project folder isn't on this computer.");
    EXPECT_FALSE(fs::exists(project));
}

TEST_F(HandoffEndToEnd, ARelativeProjectFolderIsNeverWrittenTo) {
    // A hook that reports a relative folder: it would name a folder wherever the app runs.
    const fs::path here = root.path() / "work";
    fs::create_directories(here / "project");
    chatIn("c2", "project");
    open();
    openPopup();
    readyUp();
    const fs::path before = fs::current_path();
    fs::current_path(here);
    ASSERT_TRUE(key(Qt::Key_S));
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(here / "project" / "HANDOFF.md"));
    EXPECT_EQ(card->saveChip().text(), "Couldn't save");
    EXPECT_EQ(card->saveProblem(), "That project folder isn't on this computer.");
}

}  // namespace
}  // namespace quillaro::app
