// Arbitrary bytes as the /proc files read of agents' processes (any process
// may rename itself and rewrite its arguments): "stat" and "cmdline" are
// read without crashing; a stat's name lies between its first "(" and its
// last ")", and the arguments come back whole, one per zero byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/text.h"
#include "core/service/process_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto stat = ProcessProbe::parseStat(bytes)) {
        const size_t open = bytes.find('(');
        if (open == std::string_view::npos || bytes.substr(open + 1, stat->name.size()) != stat->name ||
            bytes[open + 1 + stat->name.size()] != ')')
            std::abort();
    }
    const auto arguments = ProcessProbe::parseArguments(bytes);
    std::string joined;
    for (const std::string& argument : arguments) joined += argument + '\0';
    std::string expected = repairUTF8(bytes);
    if (!bytes.empty() && !bytes.ends_with('\0')) expected += '\0';
    if (joined != expected) std::abort();
    (void)ProcessProbe::isHeadless(arguments, AgentKind::codex);
    return 0;
}
