// Ctrl+V in the popup from another program's clipboard, a real X clipboard
// owner (tests/tools/clipboard_owner.cpp), with a Codex request and a Claude
// Code chat held through the real helper: a paste stays where the user sees
// it, never behind the request, and whatever the clipboard does (nobody owns
// it, its owner quits in the middle, it holds megabytes or a picture) the
// program, which holds every request, stays and the request waits for the
// user's own answer.
#include <gtest/gtest.h>

#include <string>

#include "app/whole/x11/whole_app.h"
#include "app_support/clipboard_owner.h"

namespace quillaro::testing {
namespace {

const std::string kBlock = "line one\nline two\nline three\n";

struct HeldChats {
    HookCall reply;    // Claude Code's turn ended in a project "web"
    HookCall request;  // Codex asks to run a command in a project "api-server", the newer
};

HeldChats holdChats(WholeApp& whole) {
    JSONValue stop = WholeApp::sampleValue("claude", "Stop.json", "paste-web");
    stop.set("cwd", JSONValue::string("/work/web"));
    HookCall reply = whole.hook("claude", "Stop", stop.compact());
    EXPECT_TRUE(eventually([&] { return savedChats(whole.paths).find("paste-web") != std::string::npos; }, 20));
    JSONValue ask = WholeApp::sampleValue("codex", "PermissionRequest.json", "01a26b63-370a-7050-995a-b2e11de67811");
    ask.set("cwd", JSONValue::string("/work/api-server"));
    HookCall request = whole.hook("codex", "PermissionRequest", ask.compact());
    EXPECT_TRUE(eventually([&] { return savedChats(whole.paths).find("api-server") != std::string::npos; }, 20));
    return {std::move(reply), std::move(request)};
}

// What the popup keeps in the bar, the closed ring's own, once written.
std::optional<JSONValue> barDraft(const QuillaroPaths& paths) {
    auto drafts = JSONValue::parse(readTextFile(paths.draftsFile()));
    if (!drafts.ok() || !drafts->get("bar")) return std::nullopt;
    return *drafts->get("bar");
}

bool barHolds(const QuillaroPaths& paths, const std::function<bool(const JSONValue&)>& check) {
    return eventually(
        [&] {
            const auto bar = barDraft(paths);
            return bar && check(*bar);
        },
        10);
}

std::string pastedOf(const JSONValue& bar) {
    const JSONValue* pasted = bar.get("pasted");
    return pasted && pasted->stringValue() ? *pasted->stringValue() : "";
}

// The request is still held: its helper has printed nothing.
bool stillHeld(HookCall& request) { return !eventually([&] { return request.ended(); }, 1); }

// On the closed ring, the search "api" lists Codex's chat, which asks. Three
// lines pasted there stay with the search, shown beside it, and Return opens
// the match: nothing answers the request. Cleared, the search gives way to
// the ring: its first chat shows the request, whose row would hide the
// block, so the block joins the next one, the Claude Code chat, and goes
// with the reply sent there.
TEST(WholeAppPaste, APasteInASearchStaysWithItAndNeverGoesBehindARequest) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HeldChats chats = holdChats(whole);
    const auto block = whole.home / "block.txt";
    writeTextFile(block, kBlock);

    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("Left");
    typeText("api");
    ClipboardOwner owner(block, "text/plain");
    ASSERT_TRUE(owner.owning());
    pressKey("ctrl+v");
    ASSERT_TRUE(barHolds(whole.paths, [](const JSONValue& bar) { return pastedOf(bar) == kBlock; }));
    EXPECT_EQ(*barDraft(whole.paths)->get("text")->stringValue(), "api");
    pressKey("Return");
    EXPECT_TRUE(stillHeld(chats.request)) << chats.request.answer();

    pressKey("BackSpace");
    pressKey("BackSpace");
    pressKey("BackSpace");
    pressKey("Down");  // opens the ring on Codex's request
    pressKey("Down");
    pressKey("Return");
    EXPECT_EQ(chats.reply.answer(),
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: "
              "line one\\nline two\\nline three\"}\n");
    EXPECT_TRUE(stillHeld(chats.request)) << chats.request.answer();
    pressKey("Up");
    ASSERT_TRUE(returnAnswers(chats.request));
    EXPECT_EQ(chats.request.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

// The clipboard as the paste finds it, and what the bar keeps of it.
struct ClipboardCase {
    const char* name;
    std::string type;     // none: nobody owns the clipboard
    size_t size = 0;      // a text of this many bytes in place of the three lines
    ClipboardOwner::Leaves leaves = ClipboardOwner::Leaves::never;
    const char* kept;     // "pasted", "file" or "nothing"
};

void PrintTo(const ClipboardCase& clipboard, std::ostream* out) { *out << clipboard.name; }

class WholeAppPasteFrom : public ::testing::TestWithParam<ClipboardCase> {};

// The popup opened on Codex's request, Left closes the ring and two clicks
// on the hub open and close it again; then Ctrl+V. The block or picture
// waits in the bar, as the ring's first chat shows a request; nothing comes
// of a clipboard that has nothing to give. The request stays held, and
// Return on it, once the ring shows it, allows it.
TEST_P(WholeAppPasteFrom, TheProgramAndItsRequestStay) {
    const ClipboardCase& clipboard = GetParam();
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HeldChats chats = holdChats(whole);
    const auto content = whole.home / "clipboard";
    if (clipboard.type == "image/png") {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(QString::fromStdString(content.string()), "PNG"));
    } else {
        writeTextFile(content, clipboard.size ? std::string(clipboard.size, 'x') + "\nend\n" : kBlock);
    }

    auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    pressKey("Left");
    for (int click = 0; click < 2; ++click) {
        clickAt(popup->at(popupSpots::kHub));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    std::optional<ClipboardOwner> owner;
    if (!clipboard.type.empty()) {
        owner.emplace(content, clipboard.type, clipboard.leaves);
        ASSERT_TRUE(owner->owning());
    }
    pressKey("ctrl+v");

    const std::string kept = clipboard.kept;
    if (kept == "pasted") {
        const std::string text = readTextFile(content);
        EXPECT_TRUE(barHolds(whole.paths, [&](const JSONValue& bar) { return pastedOf(bar) == text; }));
    } else if (kept == "file") {
        EXPECT_TRUE(barHolds(whole.paths, [](const JSONValue& bar) {
            const auto* files = bar.get("files")->arrayValue();
            return files->size() == 1 && (*files)[0].stringValue()->ends_with(".png");
        }));
    }
    EXPECT_TRUE(stillHeld(chats.request)) << chats.request.answer();
    if (kept == "nothing") {
        const auto bar = barDraft(whole.paths);
        EXPECT_TRUE(!bar || (pastedOf(*bar).empty() && bar->get("files")->arrayValue()->empty()));
    }
    pressKey("Down");
    ASSERT_TRUE(returnAnswers(chats.request));
    EXPECT_EQ(chats.request.answer(), kPermissionAllowed);
    EXPECT_FALSE(chats.reply.ended());
    EXPECT_EQ(whole.stop(), 0);
}

using Leaves = ClipboardOwner::Leaves;
INSTANTIATE_TEST_SUITE_P(
    Clipboards, WholeAppPasteFrom,
    ::testing::Values(ClipboardCase{"NobodyOwnsIt", "", 0, Leaves::never, "nothing"},
                      ClipboardCase{"ItsOwnerQuitsAfterSayingWhatItHolds", "text/plain", 0, Leaves::afterTargets, "nothing"},
                      ClipboardCase{"ItsOwnerQuitsInTheMiddleOfAnIncrementalTransfer", "text/plain", 3'000'000,
                                Leaves::afterFirstPiece, "nothing"},
                      ClipboardCase{"ThreeLinesFromAnOwnerThatStays", "text/plain", 0, Leaves::never, "pasted"},
                      ClipboardCase{"SeveralMegabytesInPieces", "text/plain", 3'000'000, Leaves::never, "pasted"},
                      ClipboardCase{"APicture", "image/png", 0, Leaves::never, "file"}),
    [](const ::testing::TestParamInfo<ClipboardCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quillaro::testing
