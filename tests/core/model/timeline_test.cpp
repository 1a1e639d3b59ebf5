/*
 * Checks that a timeline item gives back its text and detail exactly, whatever happens to the item
 * or its copies. A shared table of awkward texts drives the copy, move and JSON test and the test
 * that changes a detail; another test holds the written JSON to exact bytes. The last test works
 * through SessionStore, keeping records taken at three moments and checking that later changes
 * don't reach the earlier ones. Throughout, an absent detail and an empty one count as different.
 */
#include "core/model/timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/json_coding.h"
#include "core/model/session_store.h"
#include "core/service/service_event.h"

namespace quillaro {
namespace {

using namespace std::string_literals;

struct TextsCase {
    // Names the case in failure messages, since the texts themselves may be empty or hold NUL
    // bytes.
    const char* what;
    std::string text;
    std::optional<std::string> detail;
};

// The shapes the saved chats hold: titles alone, commands, long agent
// messages that are not ASCII, and texts empty or holding NUL bytes.
const std::vector<TextsCase>& textsCases() {
    // Static, so the returned reference stays valid. The s suffix gives the NUL strings their full
    // length: "a\0b"s has 3 characters, while a plain literal would stop at the first NUL. The
    // long message puts multi-byte characters after 1990 single-byte ones, so a cut or a
    // miscounted length would show.
    static const std::vector<TextsCase> cases = {
        {"nothing", "", std::nullopt},
        {"an empty title with an empty detail", "", ""},
        {"an empty title with a detail", "", "ls -la"},
        {"a title alone", "Session started", std::nullopt},
        {"a command", "Ran npm test", "npm test -- --watch=false && git diff --stat | head -40\n"},
        {"a long message", "Claude", std::string(1990, 'x') + "déjà — 250 ms → 1 s 🙂"},
        {"NUL bytes", "a\0b"s, "\0\0x\0"s},
    };
    return cases;
}

TEST(TimelineItemTest, TextsReadBackWholeFromTheItemItsCopiesAndTheSavedForm) {
    for (const auto& c : textsCases()) {
        const TimelineItem item(UUID::random(), 1'700'000'000.25, TimelineKind::message, c.text, c.detail);
        EXPECT_EQ(item.text(), c.text) << c.what;
        EXPECT_EQ(item.detail(), c.detail) << c.what;

        std::vector<TimelineItem> copies{item, item};
        TimelineItem moved = std::move(copies[0]);
        copies.push_back(moved);  // the vector grows: its items move
        // copies[0] was moved from and is left out; the three looked at are the move's target, an
        // untouched copy, and a copy made from the moved item.
        for (const TimelineItem& copy : {moved, copies[1], copies.back()}) {
            EXPECT_EQ(copy, item) << c.what;
            EXPECT_EQ(copy.text(), c.text) << c.what;
        }

        TimelineItem read;
        ASSERT_TRUE(fromJSON(*JSONValue::parse(toJSON(item).written()), read)) << c.what;
        EXPECT_EQ(read, item) << c.what;
    }
}

// The stored form is the one earlier versions wrote and read, to the byte.
TEST(TimelineItemTest, TheStoredFormIsUnchanged) {
    // Between them these fix the key order, upper-case ids, \/ for slashes, and whole times
    // written as 3 without a decimal point. The second leaves the detail key out while the third
    // writes it as an empty string, and the two must not be merged.
    const std::string stored[] = {
        R"({"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","time":1700000010.5,"kind":"shell","text":"Ran ls","detail":"ls -la \/tmp\n"})",
        R"({"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","time":3,"kind":"session","text":"Session started"})",
        R"({"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","time":3,"kind":"notice","text":"","detail":""})",
    };
    for (const auto& text : stored) {
        TimelineItem item;
        ASSERT_TRUE(fromJSON(*JSONValue::parse(text), item)) << text;
        EXPECT_EQ(toJSON(item).written(), text);
    }
    TimelineItem item;
    ASSERT_TRUE(fromJSON(*JSONValue::parse(stored[0]), item));
    EXPECT_EQ(item.text(), "Ran ls");
    EXPECT_EQ(item.detail(), "ls -la /tmp\n");
}

TEST(TimelineItemTest, AChangedDetailLeavesTheOtherCopiesAsTheyWere) {
    for (const auto& c : textsCases()) {
        TimelineItem item(UUID::random(), 3, TimelineKind::message, c.text, c.detail);
        // Copied before the change, so if the copies share storage, setDetail must not write into
        // it.
        const TimelineItem kept = item;
        item.setDetail("Fixed it.");
        EXPECT_EQ(item.text(), c.text) << c.what;
        EXPECT_EQ(item.detail(), "Fixed it.") << c.what;
        EXPECT_EQ(kept.detail(), c.detail) << c.what;
        // Passing nullopt removes the detail instead of emptying it, and the text must survive
        // that too.
        item.setDetail(std::nullopt);
        EXPECT_EQ(item.text(), c.text) << c.what;
        EXPECT_FALSE(item.detail()) << c.what;
    }
}

// The store's records share their entries' texts: a record held by a reader
// keeps what it showed while the chat's entries are changed, added and cut.
TEST(TimelineItemTest, ARecordHeldByAReaderKeepsItsTextsThroughChanges) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    const SessionKey key{AgentKind::claude, "c1"};
    store.apply(serviceEvent(key, EventKind::sessionStarted, clock.now()));
    store.apply(serviceEvent(key, EventKind::turnFinished, clock.now() + 1, std::nullopt, "All done."));
    const SharedSession before = store.chat(key);
    // A separate list of the items as they stood, for comparing with the held record after the
    // store has changed.
    const std::vector<TimelineItem> shown = before->timeline.items();

    // Replaces the detail of the finished turn's entry; no entry is added, as the size of 2
    // checked below shows.
    store.setTurnAnswer(key, clock.now(), "All done.", "All done: 312 tests pass.");
    const SharedSession answered = store.chat(key);
    // Adds as many entries as the limit allows on top of the 2 already there, so exactly those two
    // oldest are cut and "Ran make 0" becomes the first. Each detail is one x longer than the one
    // before.
    for (int i = 0; i < int(SessionStore::timelineLimit); ++i)
        store.apply(serviceEvent(key, EventKind::toolFinished, clock.now() + 2 + i, "Ran make " + std::to_string(i),
                                 "make -j8 check " + std::string(size_t(i), 'x')));
    const SharedSession after = store.chat(key);

    EXPECT_EQ(before->timeline, shown);
    ASSERT_EQ(shown.size(), 2u);
    // Checked against a literal because shown could share its texts with the held record; if both
    // had changed together, the comparison above would still pass.
    EXPECT_EQ(shown[1].detail(), "All done.");
    ASSERT_EQ(answered->timeline.size(), 2u);
    EXPECT_EQ(answered->timeline[0], shown[0]);
    EXPECT_EQ(answered->timeline[1].text(), "Finished the turn");
    EXPECT_EQ(answered->timeline[1].detail(), "All done: 312 tests pass.");
    ASSERT_EQ(after->timeline.size(), SessionStore::timelineLimit);
    EXPECT_EQ(after->timeline.front().text(), "Ran make 0");
    // The last i is 199, which also ties this check to a limit of 200 entries.
    EXPECT_EQ(after->timeline.back().detail(), "make -j8 check " + std::string(199, 'x'));
}

}  // namespace
}  // namespace quillaro
