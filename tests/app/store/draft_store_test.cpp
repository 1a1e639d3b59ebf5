/*
 * Checks how drafts are held in memory and reach their file. A save counts at once for the open
 * store, but its write waits for writeDelay on the manual scheduler and then runs on the io queue,
 * so the tests advance the time, settle the queue and only then read the file. Flushing or
 * destroying a store writes without the delay. Opening another store on the same file plays the
 * part of a restart.
 */
#include "app/store/draft_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <vector>

#include "core/json/json_value.h"
#include "support/temp_dir.h"

namespace quillaro::app {
namespace {

using quillaro::testing::TempDir;
using quillaro::testing::fileMode;
using quillaro::testing::readTextFile;
using quillaro::testing::writeTextFile;

// Text only: the pasted block is absent, which is not the same as empty, and there are no files.
Draft typed(const QString& text) { return Draft{text, std::nullopt, {}}; }

class DraftStoreTest : public ::testing::Test {
protected:
    // The store is given the fixture's scheduler and queue by reference and pointer; as a local of
    // the test it is gone before they are.
    std::unique_ptr<DraftStore> open() { return std::make_unique<DraftStore>(file, scheduler, &io); }
    // Lets every queued file task finish.
    void settle() { io.sync([] {}); }

    TempDir home;
    std::filesystem::path file = home / "state/drafts.json";
    ManualClock clock;
    ManualScheduler scheduler{clock};
    SerialQueue io{"test.drafts"};
};

TEST(Draft, Emptiness) {
    struct Case {
        Draft draft;
        bool empty;
    };
    // The text is trimmed before it is judged, the line separator U+2028 included, but the pasted
    // block is not: a single space there already makes a draft, while a null string does not.
    const Case cases[] = {
        {typed(""), true},
        {typed(" \n\t\u2028 "), true},
        {{"", QString(), {}}, true},
        {{"", QStringLiteral(" "), {}}, false},
        {{"", std::nullopt, {"/tmp/a.png"}}, false},
        {typed("ok"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.draft.isEmpty(), c.empty) << c.draft.text.toStdString();
    EXPECT_EQ(DraftStore::chatKey({AgentKind::codex, "s-1"}), "chat:codex:s-1");
}

TEST_F(DraftStoreTest, SurvivesARestartWithItsExactForm) {
    auto store = open();
    store->save("bar", {"half a reply", QStringLiteral(""), {"/tmp/a.png", "/tmp/b.pdf"}});
    store->save("chat:claude:1", typed("Later"));
    scheduler.advance(DraftStore::writeDelay);
    settle();
    // Only the file's owner may read or write it.
    EXPECT_EQ(fileMode(file), 0600);

    // An empty pasted block is written; an absent one is left out.
    auto json = JSONValue::parse(readTextFile(file));
    ASSERT_TRUE(json);
    EXPECT_NE(json->get("bar")->get("pasted"), nullptr);
    EXPECT_EQ(json->get("chat:claude:1")->get("pasted"), nullptr);

    store.reset();
    auto again = open();
    EXPECT_EQ(again->draft("bar"), (Draft{"half a reply", QStringLiteral(""), {"/tmp/a.png", "/tmp/b.pdf"}}));
    EXPECT_EQ(again->draft("chat:claude:1"), typed("Later"));
    EXPECT_EQ(again->draft("chat:claude:2"), std::nullopt);
}

// A demo chat's drafts, in its composer and in the popup, last as long as
// the program: the file keeps the user's own drafts only, and one an older
// build wrote there goes with the next write.
TEST_F(DraftStoreTest, ADemoChatsDraftsStayOutOfTheFile) {
    writeTextFile(file, R"({"chat:demo:D-0":{"text":"old demo","files":[]},"bar":{"text":"mine","files":[]}})");
    auto store = open();
    EXPECT_EQ(store->draft("chat:demo:D-0"), std::nullopt);
    const QString demo = DraftStore::demoChatKey("D-1");
    store->save(demo, typed("to the demo"));
    store->save("bar:D-1", {"", std::nullopt, {"/tmp/a.png"}});
    // Both keys belong to the demo chat, one by its "chat:demo:" start and one by the demo id
    // after "bar:", so neither save schedules a write.
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "nothing of the user's changed";
    EXPECT_EQ(store->draft(demo), typed("to the demo"));
    // Here "bar:" is followed by a real chat's key, so this draft is the user's. The write it
    // schedules is also the one that drops the old D-0 entry.
    store->save("bar:chat:codex:s-1", {"", std::nullopt, {"/tmp/b.png"}});
    scheduler.advance(DraftStore::writeDelay);
    settle();
    EXPECT_EQ(readTextFile(file),
              R"({"bar":{"text":"mine","files":[]},"bar:chat:codex:s-1":{"text":"","files":["/tmp/b.png"]}})");
    EXPECT_EQ(store->draft("bar:D-1"), (Draft{"", std::nullopt, {"/tmp/a.png"}}));
}

TEST_F(DraftStoreTest, ABurstOfSavesIsOneWriteAfterTheLast) {
    auto store = open();
    for (int i = 1; i <= 5; ++i) {
        if (i > 1) scheduler.advance(0.1);
        store->save("bar", typed(QString::number(i)));
    }
    // The saves came at 0, 0.1, 0.2, 0.3 and 0.4 s. At 0.79 s there is still no file, so the wait
    // runs from the last save and not the first; at 0.81 s the write has been made, with the last
    // text only.
    scheduler.advance(0.39);
    settle();
    EXPECT_FALSE(std::filesystem::exists(file));
    scheduler.advance(0.02);
    settle();
    EXPECT_EQ(readTextFile(file), R"({"bar":{"text":"5","files":[]}})");
}

TEST_F(DraftStoreTest, EmptyDraftsRemoveAndNeverSchedule) {
    auto store = open();
    store->save("bar", typed("  \n"));
    // There was no draft to remove, so nothing changed and no write is due.
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    store->save("bar", typed("x"));
    scheduler.advance(1);
    settle();
    // Blank text over a saved draft is a removal and does lead to a write: the file stays, holding
    // an empty object.
    store->save("bar", typed(" "));
    EXPECT_EQ(store->draft("bar"), std::nullopt);
    scheduler.advance(1);
    settle();
    EXPECT_EQ(readTextFile(file), "{}");
}

TEST_F(DraftStoreTest, AChangeJustBeforeQuitIsKept) {
    auto store = open();
    store->save("bar", typed("typed at the last moment"));
    scheduler.advance(0.1);
    store.reset();  // what quitting does: the pending write happens now
    EXPECT_EQ(open()->draft("bar"), typed("typed at the last moment"));

    auto flushed = open();
    flushed->save("bar", typed("flushed"));
    // Writes while the store lives on; the store opened on the next line reads the file with the
    // first one still open.
    flushed->flush();
    EXPECT_EQ(open()->draft("bar"), typed("flushed"));
}

// A damaged file gives every draft that is whole, stays as it is until the
// next write, and that write keeps it beside as "drafts.json.bad".
TEST_F(DraftStoreTest, ADamagedFileKeepsEveryWholeDraftAndABadCopy) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<QString> kept;
    };
    // In a file that parses, a bad entry costs only itself: a wrong type in text, files or pasted
    // drops that draft and spares its neighbours. When the text as a whole does not parse, as in
    // the cut-off case, nothing is kept, not even the "bar" entry that was complete.
    const Case cases[] = {
        {"one entry without files",
         R"({"bar":{"text":"a","files":[]},"chat:codex:1":{"text":"b"},"chat:codex:2":{"text":"c","files":["/x"]}})",
         {"bar", "chat:codex:2"}},
        {"entries of the wrong types",
         R"({"bar":{"text":1,"files":[]},"chat:codex:1":{"text":"b","files":[2]},"chat:codex:2":{"text":"c","files":[],"pasted":3},"chat:codex:3":{"text":"d","files":[]}})",
         {"chat:codex:3"}},
        {"cut off", R"({"bar":{"text":"a","files":[]},"chat:codex:1":{"te)", {}},
        {"not an object", R"([{"text":"a","files":[]}])", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copy left by the case before, so the one compared below is this case's own.
        std::filesystem::remove(file.string() + ".bad");
        writeTextFile(file, c.text);
        auto store = open();
        for (const char* key : {"bar", "chat:codex:1", "chat:codex:2", "chat:codex:3"}) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), QString(key)) != c.kept.end();
            EXPECT_EQ(store->draft(key).has_value(), kept) << key;
        }
        store.reset();
        EXPECT_EQ(readTextFile(file), c.text);  // nothing written yet

        store = open();
        store->save("chat:claude:9", typed("new"));
        store->flush();
        EXPECT_EQ(readTextFile(file.string() + ".bad"), c.text);
        EXPECT_EQ(fileMode(file.string() + ".bad"), 0600);
        EXPECT_EQ(open()->draft("chat:claude:9"), typed("new"));
        // A draft read from the damaged file must outlast the rewrite. Where none was kept, "bar"
        // is looked up instead and must be absent.
        EXPECT_EQ(open()->draft(c.kept.empty() ? QString("bar") : c.kept.front()).has_value(), !c.kept.empty());
    }

    // A sound file gives no copy.
    std::filesystem::remove(file.string() + ".bad");
    // The store is a temporary and is destroyed at the end of this statement, which writes the
    // draft at once.
    open()->save("bar", typed("x"));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
}

// Erase-all cancels the pending write; one already queued runs before the
// delete, never after it.
class CancelHook final : public Scheduler {
public:
    CancelHook(Scheduler& inner, std::function<void()> onCancel) : inner_(inner), onCancel_(std::move(onCancel)) {}
    Handle after(double seconds, Task task) override { return inner_.after(seconds, std::move(task)); }
    void cancel(Handle handle) override {
        // The hook runs before the real cancel, so the queued write is let go while the caller is
        // still in the middle of cancelling.
        onCancel_();
        inner_.cancel(handle);
    }

private:
    Scheduler& inner_;
    std::function<void()> onCancel_;
};

TEST_F(DraftStoreTest, EraseAllRacingAQueuedWriteLeavesNoFile) {
    std::promise<void> release;
    // Holds the serial queue until release is set, so each file task queued later has to wait.
    // share() makes the future copyable, and with it the task that holds it.
    io.async([gate = release.get_future().share()] { gate.wait(); });
    bool armed = false, released = false;
    CancelHook hooked(scheduler, [&] {
        // A promise can be set only once and throws the second time, so just the first cancel
        // after arming opens the gate; earlier cancels leave it shut.
        if (armed && !std::exchange(released, true)) release.set_value();
    });
    DraftStore store(file, hooked, &io);
    store.save("bar", typed("secret"));
    scheduler.advance(DraftStore::writeDelay);  // the write now waits behind the gate
    armed = true;
    // Nothing but a cancel opens the gate, so clearAll has to call one even though its write has
    // already been handed to the queue; otherwise settle() would never return.
    EXPECT_TRUE(store.clearAll());
    settle();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(store.draft("bar"), std::nullopt);
    // Nothing comes back later either.
    scheduler.advance(10);
    settle();
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace quillaro::app
