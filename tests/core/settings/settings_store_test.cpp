/*
 * Checks how settings are loaded from, changed in and saved to a JSON file. A SettingsStore reads
 * the file when it is built and writes it on update(), so most tests change one store and open a
 * second on the same path to see what reached the disk. Loading is lenient: missing or unreadable
 * values fall back to defaults and timeouts are clamped. The first save after a bad load keeps the
 * old text in a .bad file. The remaining tests cover failed saves, snapshots and a settings file
 * behind a symbolic link.
 */
#include "core/settings/settings_store.h"

#include <gtest/gtest.h>

#include "core/model/quillaro_paths.h"
#include "support/caught_log_lines.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::readTextFile;
using testing::writeTextFile;

class SettingsStoreTest : public ::testing::Test {
protected:
    // Loads through a store of its own that is gone on return, so nothing is saved and the file
    // keeps the given text.
    QuillaroSettings load(const std::string& text) {
        writeTextFile(file, text);
        return SettingsStore(file).current();
    }

    TempDir home;
    std::filesystem::path folder = QuillaroPaths(home.path()).appSupport();
    std::filesystem::path file = folder / "settings.json";
};

TEST_F(SettingsStoreTest, DefaultsWithoutAFileAndNoWriteUntilTheFirstUpdate) {
    SettingsStore store(file);
    QuillaroSettings s = store.current();
    EXPECT_TRUE(s.glowEnabled);
    EXPECT_FALSE(s.soundEnabled);
    EXPECT_FALSE(s.systemNotificationsEnabled);
    EXPECT_FALSE(s.quietMode);
    EXPECT_TRUE(s.alertChip);
    EXPECT_EQ(s.allowKey, "return");
    EXPECT_EQ(s.denyKey, "d");
    EXPECT_EQ(s.permissionTimeoutSeconds, 300);
    EXPECT_EQ(s.replyTimeoutSeconds, 3600);
    EXPECT_EQ(s.gating, GatingPolicy::defaults());
    EXPECT_EQ(s.quickReplies, (std::vector<std::string>{"Continue working.", "Run the tests.",
                                                         "Fix the remaining errors.", "Explain what you changed."}));
    EXPECT_FALSE(s.launchAtLogin);
    EXPECT_TRUE(s.checkForUpdates);
    EXPECT_FALSE(std::filesystem::exists(folder));

    int calls = 0;
    // The callback reads the store it is called from, so the new value must already be in place
    // and current() must not block at that point.
    store.onChange = [&](const QuillaroSettings& now) {
        ++calls;
        EXPECT_EQ(now, store.current());
    };
    // An update that changes nothing is still saved and reported, once; the tests below use this
    // to force a save.
    store.update([](QuillaroSettings&) {});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(testing::fileMode(folder), 0700);
    EXPECT_EQ(testing::fileMode(file), 0600);
    // All thirteen keys, sorted, indented.
    std::string text = readTextFile(file);
    const char* keys[] = {"alertChip", "allowKey", "checkForUpdates", "denyKey", "gating", "glowEnabled",
                          "launchAtLogin", "permissionTimeoutSeconds", "quickReplies", "quietMode",
                          "replyTimeoutSeconds", "soundEnabled", "systemNotificationsEnabled"};
    size_t at = 0;
    for (const char* key : keys) {
        // A newline and exactly two spaces before the key match the top level alone, as nested
        // keys are indented further. Each position must lie beyond the one before, which proves
        // the order.
        size_t found = text.find("\n  \"" + std::string(key) + "\"");
        ASSERT_NE(found, std::string::npos) << key;
        EXPECT_GT(found, at) << key;
        at = found;
    }
    EXPECT_EQ(SettingsStore(file).current(), store.current());
}

// A change that cannot be saved stays in effect and the log says why it
// was not saved.
TEST_F(SettingsStoreTest, AChangeThatCannotBeSavedIsLogged) {
    SettingsStore store(file);
    // Puts a directory, itself not empty, where the settings file belongs. This happens after the
    // store has loaded, so it is the save that fails and not the load.
    std::filesystem::create_directories(file / "in-the-way");
    testing::CaughtLogLines log;
    store.update([](QuillaroSettings& s) { s.soundEnabled = true; });
    EXPECT_TRUE(store.current().soundEnabled);
    EXPECT_NE(log.lineWith({"Quillaro: could not save settings.json", "Is a directory"}), "")
        << ::testing::PrintToString(log.lines());
}

TEST_F(SettingsStoreTest, PresentKeysTakeTheirValuesAndTimeoutsAreClamped) {
    QuillaroSettings s = load(R"({"soundEnabled": true, "unknown": [1, 2]})");
    EXPECT_TRUE(s.soundEnabled);
    QuillaroSettings expected;
    expected.soundEnabled = true;
    EXPECT_EQ(s, expected);

    // Permission timeouts are kept within 10 to 600 seconds and reply timeouts within 10 to 86400,
    // both ends included. So 5 and -3 become 10, 1000 becomes 600, and 45.5 stays as it is,
    // fraction included.
    struct Case {
        const char* key;
        double stored, loaded;
    } cases[] = {
        {"permissionTimeoutSeconds", 5, 10},       {"permissionTimeoutSeconds", 10, 10},
        {"permissionTimeoutSeconds", 45.5, 45.5},  {"permissionTimeoutSeconds", 600, 600},
        {"permissionTimeoutSeconds", 1000, 600},   {"permissionTimeoutSeconds", -3, 10},
        {"replyTimeoutSeconds", 9.99, 10},         {"replyTimeoutSeconds", 86400, 86400},
        {"replyTimeoutSeconds", 100000, 86400},
    };
    for (const auto& c : cases) {
        QuillaroSettings loaded = load("{\"" + std::string(c.key) + "\": " + std::to_string(c.stored) + "}");
        double value = std::string(c.key) == "replyTimeoutSeconds" ? loaded.replyTimeoutSeconds : loaded.permissionTimeoutSeconds;
        EXPECT_EQ(value, c.loaded) << c.key << " " << c.stored;
    }

    // An empty list is a choice and is kept, while null counts as no value and brings the default
    // replies back.
    EXPECT_TRUE(load(R"({"quickReplies": []})").quickReplies.empty());
    EXPECT_EQ(load(R"({"quickReplies": null})").quickReplies, QuillaroSettings::defaultQuickReplies());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
}

TEST_F(SettingsStoreTest, AnUnreadableKeyTakesItsDefaultAloneAndTheFileIsKeptAside) {
    // Two keys are bad in different ways: soundEnabled is text instead of a boolean, and gating is
    // an object that has paused but none of its other parts.
    const std::string original =
        R"({"soundEnabled": "yes", "glowEnabled": false, "gating": {"paused": true}, "denyKey": "n"})";
    writeTextFile(file, original);
    SettingsStore store(file);
    QuillaroSettings s = store.current();
    EXPECT_FALSE(s.soundEnabled);  // default
    EXPECT_FALSE(s.glowEnabled);   // kept
    EXPECT_EQ(s.denyKey, "n");
    EXPECT_EQ(s.gating, GatingPolicy::defaults());  // rejected as a whole
    EXPECT_EQ(readTextFile(file), original);        // loading never writes

    // The save would overwrite the text that could not be fully read, so the original is first
    // copied to the .bad file, byte for byte and readable by the owner alone.
    store.update([](QuillaroSettings& v) { v.quietMode = true; });
    EXPECT_EQ(readTextFile(file.string() + ".bad"), original);
    EXPECT_EQ(testing::fileMode(file.string() + ".bad"), 0600);
    // Reads what the update wrote, a file in which every key is valid, so its own save has no
    // reason to keep a copy.
    SettingsStore reloaded(file);
    EXPECT_TRUE(reloaded.current().quietMode);
    EXPECT_FALSE(reloaded.current().glowEnabled);

    // A later save of a sound file leaves the kept copy alone.
    reloaded.update([](QuillaroSettings& v) { v.quietMode = false; });
    EXPECT_EQ(readTextFile(file.string() + ".bad"), original);
}

TEST_F(SettingsStoreTest, ANewerVersionsAgentLosesOnlyTheGatingSetting) {
    // The gateCommands list alternates agent names and flags. One name that is not known rejects
    // the whole gating value, paused included, but leaves the other two keys alone.
    const std::string original = R"({"gating": {"gateCommands": ["claude", false, "gemini", true], "safePrefixes": ["ls"],
        "paused": true}, "soundEnabled": true, "replyTimeoutSeconds": 60})";
    writeTextFile(file, original);
    SettingsStore store(file);
    EXPECT_EQ(store.current().gating, GatingPolicy::defaults());
    EXPECT_TRUE(store.current().soundEnabled);
    EXPECT_EQ(store.current().replyTimeoutSeconds, 60);
    store.update([](QuillaroSettings&) {});
    EXPECT_EQ(readTextFile(file.string() + ".bad"), original);
}

TEST_F(SettingsStoreTest, AFileThatIsNotASettingsObjectGivesDefaults) {
    for (const char* text : {"not json", "[1, 2]", "", "\xff\xfe"}) {
        std::filesystem::remove(file.string() + ".bad");  // each file kept aside takes the first free name
        EXPECT_EQ(load(text), QuillaroSettings()) << text;
        // The store inside load() never saved, so no copy exists yet. This one loads the same bad
        // text, and its update makes the copy.
        SettingsStore store(file);
        store.update([](QuillaroSettings&) {});
        EXPECT_EQ(readTextFile(file.string() + ".bad"), text);
    }
}

TEST_F(SettingsStoreTest, UpdatesSaveUnclampedValuesThatReadBack) {
    // Clamping happens on loading and not on updating: 2 stays 2 in this store and is written as
    // 2, and the next store to read the file turns it into 10.
    SettingsStore store(file);
    store.update([](QuillaroSettings& v) {
        v.permissionTimeoutSeconds = 2;
        v.quickReplies = {"Open src/main.cpp"};
        v.gating.gateCommands[AgentKind::cursor] = false;
        v.gating.paused = true;
    });
    EXPECT_EQ(store.current().permissionTimeoutSeconds, 2);
    // The slash is written escaped, which JSON allows, and reads back as a plain slash below.
    EXPECT_NE(readTextFile(file).find(R"("Open src\/main.cpp")"), std::string::npos);
    QuillaroSettings back = SettingsStore(file).current();
    EXPECT_EQ(back.permissionTimeoutSeconds, 10);
    EXPECT_EQ(back.quickReplies, std::vector<std::string>{"Open src/main.cpp"});
    // Both gating values were moved off what the update found or set explicitly, so equality here
    // shows that the agent map and the paused flag survive the trip through the file.
    EXPECT_EQ(back.gating, store.current().gating);
}

// A hook call reads one snapshot from its start to its end, a hold included.
TEST_F(SettingsStoreTest, ASnapshotStaysAsTakenThroughLaterUpdates) {
    SettingsStore store(file);
    // The snapshot must not share state with later values: an update has to put a new object in
    // place instead of changing the one handed out.
    const auto taken = store.snapshot();
    store.update([](QuillaroSettings& v) {
        v.gating.paused = true;
        v.quickReplies = {"Go on"};
    });
    EXPECT_FALSE(taken->gating.paused);
    EXPECT_EQ(taken->quickReplies, QuillaroSettings::defaultQuickReplies());
    EXPECT_TRUE(store.snapshot()->gating.paused);
    EXPECT_EQ(store.current().quickReplies, std::vector<std::string>{"Go on"});
}

// A settings file kept with the user's dotfiles, linked in by a relative
// link as stow makes it: read through the link, written at its target, and
// the link stays, so the dotfiles hold the change.
TEST_F(SettingsStoreTest, AFileReachedThroughALinkIsWrittenAtItsTargetAndTheLinkStays) {
    const auto dotfiles = home.path() / "dotfiles" / "quillaro";
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(folder);
    writeTextFile(dotfiles / "settings.json", R"({"soundEnabled": true})");
    // A relative link is resolved from the folder it lies in, not from the working directory, so
    // the path is worked out from there.
    const auto link = std::filesystem::relative(dotfiles / "settings.json", folder);
    std::filesystem::create_symlink(link, file);

    SettingsStore store(file);
    EXPECT_TRUE(store.current().soundEnabled);
    store.update([](QuillaroSettings& v) { v.glowEnabled = false; });

    // Renaming a new file over the link would leave a plain file here and the dotfiles unchanged,
    // so the store has to follow the link before it writes.
    ASSERT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(std::filesystem::read_symlink(file), link);
    // Opens the target directly, without the link. The changed key and the untouched one must both
    // be there.
    EXPECT_FALSE(SettingsStore(dotfiles / "settings.json").current().glowEnabled);
    EXPECT_TRUE(SettingsStore(dotfiles / "settings.json").current().soundEnabled);
    EXPECT_EQ(testing::fileMode(dotfiles / "settings.json"), 0600);
    // The link is the one entry expected in the settings folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a temporary file was left";
}

}  // namespace
}  // namespace quillaro
