// Arbitrary bytes as a damaged "sessions.json": reading around the damage
// never crashes and keeps only chats that write and read back the same, and
// on a short text the extents it steers by agree with the parser at every
// "{" where the parser reads an object whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/json_coding.h"
#include "core/json/json_extents.h"
#include "core/model/session_persistence.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size <= 4096) {
        JSONExtents extents(bytes);
        for (size_t at = bytes.find('{'); at != std::string_view::npos; at = bytes.find('{', at + 1)) {
            auto parsed = JSONValue::parsePrefix(bytes.substr(at));
            if (parsed && extents.objectEnd(at) != at + parsed->length) std::abort();
        }
    }
    const std::vector<Session> loaded = SessionPersistence(fuzzing::writeFuzzFile("sessions.json", bytes)).load();
    std::vector<Session> again;
    if (!fromJSON(toJSON(loaded), again) || again != loaded) std::abort();
    return 0;
}
