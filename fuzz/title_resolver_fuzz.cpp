// Arbitrary bytes as a user's message and as each agent's transcript: a
// title found never crashes the reading, is never empty, and a message's
// title stands on one line of at most 80 characters and the ellipsis.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/text.h"
#include "core/records/title_resolver.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (isValidUTF8(bytes)) {
        if (auto title = TitleResolver::fromMessage(bytes)) {
            if (title->find('\n') != std::string::npos || graphemeCount(*title) > 81) std::abort();
        }
    }
    const std::string path = fuzzing::writeFuzzFile("transcript.jsonl", bytes).string();
    for (AgentKind agent : kAllAgents)
        if (auto title = TitleResolver::title(agent, path); title && title->empty()) std::abort();
    return 0;
}
