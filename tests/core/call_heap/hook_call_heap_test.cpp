// What a hook call allocates on its own thread, its answer and the work after
// it included: the service reads the hook's object and the settings where
// they lie, so megabytes of tool output or input or of the user's safe
// prefixes cost a call nothing. This program counts every allocation made through operator
// new, so it holds no other test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "core/service/service_fixture.h"

namespace {

// The bytes asked of operator new on this thread so far.
thread_local size_t allocatedHere = 0;

}  // namespace

void* operator new(size_t size) {
    allocatedHere += size;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace quillaro::testing {
namespace {

constexpr size_t kBulk = 4 * 1024 * 1024;
// Far below the bulk, far above what a call needs of its own.
constexpr size_t kCallBudget = 512 * 1024;

std::string recorded(const std::string& file) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/agents/claude/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HookCallHeap : public ServiceTest {
protected:
    // The bytes this thread allocates while the service handles `request`.
    size_t allocatedBy(const HookRequest& request) {
        FakeConnection connection;
        const size_t before = allocatedHere;
        service->handle(request, connection.probe());
        return allocatedHere - before;
    }
};

TEST_F(HookCallHeap, NeitherTheHooksObjectNorTheSettingsAreCopied) {
    const HookRequest plain = hookRequest("claude", "PostToolUse", recorded("PostToolUse.json"));
    // The chat is made once, by a first call.
    EXPECT_LT(allocatedBy(plain), kCallBudget);

    const HookRequest longOutput = edited(plain, [](JSONValue& payload) {
        payload.get("tool_response")->set("stdout", JSONValue::string(std::string(kBulk, 'o')));
    });
    EXPECT_LT(allocatedBy(longOutput), kCallBudget) << "a call with megabytes of tool output";

    service->settings().update([](QuillaroSettings& settings) {
        for (size_t made = 0; made < kBulk; made += 256) settings.gating.safePrefixes.push_back(std::string(255, 'p'));
    });
    EXPECT_LT(allocatedBy(plain), kCallBudget) << "a call under megabytes of settings";
}

// A file of megabytes written whole, announced and then run: the call the
// chat keeps between the two holds the tool's input as the payload does.
TEST_F(HookCallHeap, AToolsInputIsNotCopiedForTheCallTheChatKeeps) {
    const auto writesBulk = [](JSONValue& payload) {
        payload.set("tool_name", JSONValue::string("Write"));
        JSONValue input = JSONValue::object();
        input.set("file_path", JSONValue::string("/home/user/code/project/bundle.js"));
        input.set("content", JSONValue::string(std::string(kBulk, 'w')));
        payload.set("tool_input", std::move(input));
    };
    for (const char* event : {"PreToolUse", "PostToolUse"}) {
        const HookRequest call = edited(hookRequest("claude", event, recorded(event + std::string(".json"))), writesBulk);
        EXPECT_LT(allocatedBy(call), kCallBudget) << event << " of megabytes of tool input";
    }
}

}  // namespace
}  // namespace quillaro::testing
