// Arbitrary bytes as what an agent writes on the helper's standard input,
// through a pipe the writer then closes: reading never crashes and never
// waits for the deadline, it keeps what arrived as it came, and when the
// input is one JSON object and its end came, the object was read whole.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/json_value.h"
#include "hook/hook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    // A pipe holds 64 KiB without a reader; longer inputs are cut to that.
    const std::string_view input(reinterpret_cast<const char*>(data), std::min<size_t>(size, 65536));
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 0;
    if (::write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
    ::close(fds[1]);
    HookInput read = readHookInput(fds[0], {.firstByte = 3600, .idle = 3600});
    ::close(fds[0]);
    const auto* bytes = std::get_if<HookInput::Read>(&read.value);
    if (!bytes || !input.starts_with(bytes->bytes)) std::abort();
    auto whole = JSONValue::parseData(input);
    if (whole && whole->isObject() && !JSONValue::parseData(bytes->bytes)) std::abort();
    return 0;
}
