// Quillaro's state folder deleted, or moved aside for a new empty one, while
// the app runs: the folder, its secret, the helper copy, the user's defaults
// the drafts and both sockets come back, the next held request through the helper Claude Code's settings run
// is alerted and answered, and a second launch still reaches the app.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/shell/single_instance.h"
#include "app/whole/x11/whole_app.h"
#include "app_support/quillaro_process.h"
#include "core/connections/connection_manager.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

namespace fs = std::filesystem;

// The command Claude Code's settings run for a permission request.
std::string permissionCommand(const fs::path& home) {
    JSONValue settings = *JSONValue::parseData(readTextFile(home / ".claude/settings.json"));
    return *settings.get("hooks")
                ->get("PermissionRequest")
                ->arrayValue()
                ->front()
                .get("hooks")
                ->arrayValue()
                ->front()
                .get("command")
                ->stringValue();
}

// Whether the user defaults in `file` say the onboarding was seen.
bool onboardingSeen(const fs::path& file) {
    auto defaults = JSONValue::parseData(readTextFile(file));
    const JSONValue* seen = defaults.ok() ? defaults->get("onboardingV1Seen") : nullptr;
    return seen && seen->boolValue() == true;
}

// What the popup's bar keeps pasted in `file`, if the file holds it.
std::optional<std::string> barPaste(const fs::path& file) {
    auto drafts = JSONValue::parseData(readTextFile(file));
    const JSONValue* bar = drafts.ok() ? drafts->get("bar") : nullptr;
    const JSONValue* text = bar ? bar->get("pasted") : nullptr;
    if (!text || !text->isString()) return std::nullopt;
    return *text->stringValue();
}

TEST(WholeAppStateFolder, ADeletedOrReplacedFolderIsMadeAgainAndServes) {
    WholeApp whole;
    const fs::path folder = whole.paths.appSupport();
    writeTextFile(whole.home / ".claude/settings.json", "{}");
    ASSERT_TRUE(ConnectionManager(whole.paths, std::nullopt, fs::path(kHookHelper)).connect(AgentKind::claude, true));
    const std::string command = permissionCommand(whole.home.path());
    // A paste the user left in the popup's bar, from an earlier run: it
    // stays the bar's whatever the popup opens on (a search beside it would
    // end with the first opening onto a request).
    writeTextFile(folder / "drafts.json", R"({"bar":{"text":"","pasted":"half a thought","files":[]}})");
    ASSERT_TRUE(whole.start());

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"deleted",
         [&] {
             // The app may make the folder again while it is being removed,
             // as it would under the user's own rm -r: removed again then.
             std::error_code error;
             for (int tries = 0; tries < 20; ++tries) {
                 fs::remove_all(folder, error);
                 if (!error) break;
             }
             ASSERT_FALSE(error) << error.message();
         }},
        {"replaced",
         [&] {
             fs::rename(folder, folder.string() + ".aside");
             fs::create_directory(folder);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        ASSERT_TRUE(waitForFile(whole.paths.socketPath()));
        ASSERT_TRUE(waitForFile(whole.paths.helperPath()));
        EXPECT_TRUE(waitForFile(SingleInstance::socketPath(whole.paths)));
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        // The user's defaults come back with the chats and settings: the
        // next start would otherwise open the onboarding again.
        EXPECT_TRUE(eventually([&] { return onboardingSeen(folder / "defaults.json"); }, 10))
            << "the user's defaults were not written back";
        EXPECT_TRUE(eventually([&] { return barPaste(folder / "drafts.json") == "half a thought"; }, 10))
            << "the drafts were not written back";

        HookCall call({"/bin/sh", "-c", command}, {{"HOME", whole.home.path().string()}},
                      WholeApp::samplePayload("claude", "PermissionRequest.json", std::string("f-") + name));
        EXPECT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20)) << "no alert";
        auto popup = WholeApp::openPopup();
        ASSERT_TRUE(popup);
        lookAtThePopup();
        pressKey("Return");
        EXPECT_EQ(call.answer(), kPermissionAllowed);
        ASSERT_TRUE(eventually([] { return !visibleWindow("Quillaro"); }, 10));
    }
    // A second launch reaches the running app through its socket made again.
    EXPECT_TRUE(whole.openPanel());
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
