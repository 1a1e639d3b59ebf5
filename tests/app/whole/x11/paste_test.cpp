// Ctrl+V in the popup from another program's clipboard, a real X clipboard
// owner (tests/tools/clipboard_owner.cpp), with a Codex request and a Claude
// Code chat held through the real helper: a paste stays where the user sees
// it, never behind the request, and whatever the clipboard does (nobody owns
// it, its owner quits or hangs in the middle, it holds megabytes or a
// picture) the program, which holds every request, stays and goes on
// answering, and the request waits for the user's own answer.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstring>
#include <string>

#include "app/whole/x11/whole_app.h"
#include "app_support/clipboard_owner.h"

namespace quillaro::testing {
namespace {

const std::string kBlock = "line one\nline two\nline three\n";
const std::string kCodexChat = "01a26b63-370a-7050-995a-b2e11de67811";

struct HeldChats {
    HookCall reply;    // Claude Code's turn ended in a project "web"
    HookCall request;  // Codex asks to run a command in a project "api-server", the newer
};

HeldChats holdChats(WholeApp& whole) {
    JSONValue stop = WholeApp::sampleValue("claude", "Stop.json", "paste-web");
    stop.set("cwd", JSONValue::string("/work/web"));
    HookCall reply = whole.hook("claude", "Stop", stop.compact());
    EXPECT_TRUE(eventually([&] { return savedChats(whole.paths).find("paste-web") != std::string::npos; }, 20));
    JSONValue ask = WholeApp::sampleValue("codex", "PermissionRequest.json", kCodexChat);
    ask.set("cwd", JSONValue::string("/work/api-server"));
    HookCall request = whole.hook("codex", "PermissionRequest", ask.compact());
    EXPECT_TRUE(eventually([&] { return savedChats(whole.paths).find("api-server") != std::string::npos; }, 20));
    return {std::move(reply), std::move(request)};
}

// A draft the popup keeps, once written: the bar's (the closed ring's own)
// for "bar", else the one of the chat whose key holds `chat`.
std::optional<JSONValue> draftOf(const QuillaroPaths& paths, const std::string& chat = "bar") {
    auto drafts = JSONValue::parse(readTextFile(paths.draftsFile()));
    if (!drafts.ok() || !drafts->objectPairs()) return std::nullopt;
    for (const auto& [key, draft] : *drafts->objectPairs())
        if (chat == "bar" ? key == "bar" : key.find(chat) != std::string::npos) return draft;
    return std::nullopt;
}

bool draftHolds(const QuillaroPaths& paths, const std::string& chat, const std::function<bool(const JSONValue&)>& check) {
    return eventually(
        [&] {
            const auto draft = draftOf(paths, chat);
            return draft && check(*draft);
        },
        10);
}

bool barHolds(const QuillaroPaths& paths, const std::function<bool(const JSONValue&)>& check) {
    return draftHolds(paths, "bar", check);
}

std::string textOf(const JSONValue& draft) {
    const JSONValue* text = draft.get("text");
    return text && text->stringValue() ? *text->stringValue() : "";
}

std::string pastedOf(const JSONValue& bar) {
    const JSONValue* pasted = bar.get("pasted");
    return pasted && pasted->stringValue() ? *pasted->stringValue() : "";
}

// The request is still held: its helper has printed nothing.
bool stillHeld(HookCall& request) { return !eventually([&] { return request.ended(); }, 1); }

// On the closed ring, the search "api" lists Codex's chat, which asks. Three
// lines pasted there stay with the search, shown beside it, and Return opens
// the match: nothing answers the request. The block stays with the search:
// at the next opening, a reply typed for the Claude Code chat goes without
// it, and it still waits beside the search.
TEST(WholeAppPaste, APasteInASearchStaysWithIt) {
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
    EXPECT_EQ(textOf(*draftOf(whole.paths)), "api");
    pressKey("Return");
    EXPECT_TRUE(stillHeld(chats.request)) << chats.request.answer();

    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));
    ASSERT_TRUE(WholeApp::openPopup());  // on Codex's request, which needs the user
    pressKey("Down");
    typeText("hello2");
    pressKey("Return");
    EXPECT_EQ(chats.reply.answer(),
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: hello2\"}\n");
    EXPECT_TRUE(barHolds(whole.paths, [](const JSONValue& bar) { return pastedOf(bar) == kBlock; }));
    EXPECT_TRUE(stillHeld(chats.request)) << chats.request.answer();
    pressKey("Up");
    ASSERT_TRUE(returnAnswers(chats.request));
    EXPECT_EQ(chats.request.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

// Presses `key` until the held request is answered (a request that just
// moved into the bar takes no key until it has shown a moment).
bool keyAnswers(HookCall& request, const std::string& key) {
    return eventually(
        [&] {
            pressKey(key);
            return eventually([&] { return request.ended(); }, 1);
        },
        20);
}

// The popup opens on Codex's request and the user has seen it. Ctrl+V of a
// few words is their text, over the request: the field shows it, the
// request waits, and Ctrl+D denies it. The words stay with the chat they
// were pasted on, as typed text does.
TEST(WholeAppPaste, APasteOverARequestIsTheUsersTextAndStays) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HeldChats chats = holdChats(whole);
    const auto words = whole.home / "words.txt";
    writeTextFile(words, "hello there");

    ASSERT_TRUE(WholeApp::openPopup());
    lookAtThePopup();
    ClipboardOwner owner(words, "text/plain");
    ASSERT_TRUE(owner.owning());
    pressKey("ctrl+v");
    EXPECT_TRUE(draftHolds(whole.paths, kCodexChat, [](const JSONValue& draft) { return textOf(draft) == "hello there"; }));
    pressKey("Return");
    EXPECT_TRUE(stillHeld(chats.request)) << chats.request.answer();
    ASSERT_TRUE(keyAnswers(chats.request, "ctrl+d"));
    EXPECT_EQ(chats.request.answer(), kPermissionDenied);
    EXPECT_TRUE(draftHolds(whole.paths, kCodexChat, [](const JSONValue& draft) { return textOf(draft) == "hello there"; }));
    EXPECT_FALSE(chats.reply.ended());
    EXPECT_EQ(whole.stop(), 0);
}

// The shortcut, a few words, Ctrl+V and Return in one breath, as hands that
// know the popup type them: kept while the popup takes the keyboard, the
// keys reach it at once, Return before the clipboard's owner can have
// answered. The chat waiting for a reply gets nothing without the paste:
// once it shows, Return sends the words and the paste together.
TEST(WholeAppPaste, AReturnRightAfterCtrlVWaitsForThePaste) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    const auto words = whole.home / "words.txt";
    writeTextFile(words, "the log");
    ClipboardOwner owner(words, "text/plain");
    ASSERT_TRUE(owner.owning());
    HookCall reply = whole.sample("claude", "Stop.json", "paste-then-return");
    ASSERT_TRUE(eventually(chipShows, 20));

    runTool({"/usr/bin/xdotool", "key", "--delay", "0", "ctrl+alt+space", "type", "--delay", "0", "read "});
    runTool({"/usr/bin/xdotool", "key", "--delay", "0", "ctrl+v", "Return"});
    ASSERT_TRUE(stillHeld(reply)) << reply.answer();
    ASSERT_TRUE(returnAnswers(reply));
    EXPECT_EQ(reply.answer(),
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: read the log\"}\n");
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
// opens the ring onto its first chat, Codex's, and is the user's text over
// its request, which Ctrl+D then denies; nothing comes of a clipboard that
// has nothing to give, and Return on the request, once the ring shows it,
// allows it. The request stays held until then.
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
        EXPECT_TRUE(draftHolds(whole.paths, kCodexChat, [&](const JSONValue& draft) { return pastedOf(draft) == text; }));
    } else if (kept == "file") {
        EXPECT_TRUE(draftHolds(whole.paths, kCodexChat, [](const JSONValue& draft) {
            const auto* files = draft.get("files")->arrayValue();
            return files->size() == 1 && (*files)[0].stringValue()->ends_with(".png");
        }));
    }
    EXPECT_TRUE(stillHeld(chats.request)) << chats.request.answer();
    if (kept == "nothing") {
        EXPECT_FALSE(draftOf(whole.paths, kCodexChat));
        const auto bar = draftOf(whole.paths);
        EXPECT_TRUE(!bar || (pastedOf(*bar).empty() && bar->get("files")->arrayValue()->empty()));
        pressKey("Down");
        ASSERT_TRUE(returnAnswers(chats.request));
        EXPECT_EQ(chats.request.answer(), kPermissionAllowed);
    } else {
        pressKey("Return");  // sends nothing over the request
        EXPECT_TRUE(stillHeld(chats.request)) << chats.request.answer();
        ASSERT_TRUE(keyAnswers(chats.request, "ctrl+d"));
        EXPECT_EQ(chats.request.answer(), kPermissionDenied);
    }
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

// Whether the program answers the window manager's ping on its window (Qt
// answers it from the event loop), asked on a connection of the test's own.
bool answersPing(const ScreenWindow& window) {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    const auto atom = [x](const char* name) {
        auto* reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_atom_t ping = atom("_NET_WM_PING");
    // The answer goes to the root window, for those that listen for its changes.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &events);
    constexpr uint32_t kStamp = 0x5157;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windowId(window);
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = ping;
    message.data.data32[1] = kStamp;
    message.data.data32[2] = windowId(window);
    xcb_send_event(x, 0, windowId(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(x);
    const bool answered = eventually(
        [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
                const auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
                const bool pong = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && answer->data.data32[0] == ping &&
                                  answer->data.data32[1] == kStamp;
                std::free(event);
                if (pong) return true;
            }
            return false;
        },
        10);
    xcb_disconnect(x);
    return answered;
}

class WholeAppPasteFromASilentOwner : public ::testing::TestWithParam<ClipboardOwner::Leaves> {};

// The clipboard's owner hangs: from the first request, after saying what it
// holds, or in the middle of megabytes in pieces. Ctrl+V asks it once; while
// it stays silent the program answers the window manager's ping without
// asking again, and the request, still held, is allowed by Return.
TEST_P(WholeAppPasteFromASilentOwner, HoldsNothingUp) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HeldChats chats = holdChats(whole);
    const auto content = whole.home / "clipboard";
    writeTextFile(content, std::string(3'000'000, 'x') + "\nend\n");

    auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    ClipboardOwner owner(content, "text/plain", GetParam());
    ASSERT_TRUE(owner.owning());
    pressKey("ctrl+v");
    ASSERT_TRUE(owner.fellSilent());
    EXPECT_TRUE(answersPing(*popup));
    EXPECT_FALSE(owner.askedAgain());
    EXPECT_TRUE(stillHeld(chats.request)) << chats.request.answer();
    ASSERT_TRUE(returnAnswers(chats.request));
    EXPECT_EQ(chats.request.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Owners, WholeAppPasteFromASilentOwner,
                         ::testing::Values(Leaves::silent, Leaves::silentAfterTargets, Leaves::silentAfterFirstPiece),
                         [](const ::testing::TestParamInfo<Leaves>& param) {
                             switch (param.param) {
                                 case Leaves::silent: return std::string("FromTheFirstRequest");
                                 case Leaves::silentAfterTargets: return std::string("AfterSayingWhatItHolds");
                                 default: return std::string("AfterTheFirstPiece");
                             }
                         });

// A middle click in the popup's field pastes what another program has
// selected (X11's primary selection), where the click is, as text the user
// typed: with no chat, into the bar's field; on a chat that waits for a
// reply, into its reply, and Return sends it. An owner that hangs gets asked
// once, and the program goes on answering meanwhile.
TEST(WholeAppPaste, AMiddleClickPastesTheSelection) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    const auto words = whole.home / "words.txt";
    writeTextFile(words, "picked");
    ClipboardOwner owner(words, "text/plain", Leaves::never, ClipboardOwner::Owns::primary);
    ASSERT_TRUE(owner.owning());
    auto middleClick = [](const ScreenWindow& popup) {
        const auto field = popup.at(popupSpots::kField);
        runTool({"/usr/bin/xdotool", "mousemove", std::to_string(field.first), std::to_string(field.second), "click", "2"});
    };

    auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    middleClick(*popup);
    EXPECT_TRUE(barHolds(whole.paths, [](const JSONValue& bar) { return textOf(bar) == "picked"; }));
    middleClick(*popup);
    EXPECT_TRUE(barHolds(whole.paths, [](const JSONValue& bar) { return textOf(bar) == "pickedpicked"; }));
    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));

    JSONValue stop = WholeApp::sampleValue("claude", "Stop.json", "paste-web");
    HookCall reply = whole.hook("claude", "Stop", stop.compact());
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("paste-web") != std::string::npos; }, 20));
    popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    middleClick(*popup);
    EXPECT_TRUE(draftHolds(whole.paths, "paste-web", [](const JSONValue& draft) { return textOf(draft) == "picked"; }));
    pressKey("Return");
    EXPECT_EQ(reply.answer(),
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: picked\"}\n");

    // A selection whose owner hangs holds nothing up either.
    ClipboardOwner hung(words, "text/plain", Leaves::silent, ClipboardOwner::Owns::primary);
    ASSERT_TRUE(hung.owning());
    middleClick(*popup);
    ASSERT_TRUE(hung.fellSilent());
    EXPECT_TRUE(answersPing(*popup));
    EXPECT_FALSE(hung.askedAgain());
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
