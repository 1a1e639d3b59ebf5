// Arbitrary bytes as connections.json, the record of connected agents:
// loading it never crashes, and what the manager keeps of it is written so
// that a manager loading the written file writes it again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/file_io.h"
#include "core/connections/connection_manager.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QuillaroPaths paths(fuzzing::fuzzHome() / "connections");
    fuzzing::writeFuzzFile("connections/.local/share/quillaro/connections.json", bytes);
    auto writtenBy = [&] {
        ConnectionManager manager(paths, AgentDetector(paths.home(), {}, {}), std::nullopt);
        for (AgentKind agent : kAllAgents) (void)manager.status(agent, true);
        // Disconnecting an agent without a settings file forgets it and writes the rest.
        (void)manager.disconnect(AgentKind::antigravity);
        auto written = readFile(paths.connectionsFile());
        return written ? *written : std::string();
    };
    const std::string first = writtenBy();
    if (writtenBy() != first) std::abort();
    return 0;
}
