// Arbitrary bytes as "sessions.journal" beside a small sessions.json: after
// its first byte, either the whole journal, or the lines after those a
// journal of this file begins with. Reading never crashes and keeps only
// chats that write and read back the same; a journal it sets aside is kept
// as it was; a stop then leaves no journal and the chats read in the file
// alone.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/base/file_io.h"
#include "core/json/json_coding.h"
#include "core/model/session_persistence.h"
#include "fuzz_home.h"

namespace {

using namespace quillaro;

constexpr std::string_view kSessions =
    R"([{"key":{"agent":"claude","id":"a"},"status":"idle","startedAt":1,"lastActivityAt":2,"pending":[],"timeline":[]},)"
    R"({"key":{"agent":"codex","id":"b"},"status":"finished","startedAt":3,"lastActivityAt":4,"pending":[],"timeline":[]}])";

// The journal this version starts after the file, then `lines`.
std::string afterTheFile(const std::filesystem::path& file, const std::filesystem::path& journal, std::string_view lines) {
    struct stat status {};
    auto opened = openRegularFile(file, &status);
    if (!opened) std::abort();
    auto base = SessionJournal::baseOf(opened->get(), uint64_t(status.st_size));
    if (!base || !SessionJournal(journal, StateFile::kMaxBytes).start(*base, status)) std::abort();
    return readSmallFile(journal, StateFile::kMaxBytes).value() + std::string(lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view lines(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::error_code ignored;
    std::filesystem::remove_all(fuzzing::fuzzHome() / "journal", ignored);
    const auto file = fuzzing::writeFuzzFile("journal/sessions.json", kSessions);
    const auto journal = file.parent_path() / "sessions.journal";
    const std::string text = data[0] & 1 ? afterTheFile(file, journal, lines) : std::string(lines);
    fuzzing::writeFuzzFile("journal/sessions.journal", text);

    SessionPersistence persistence(file);
    const std::vector<Session> loaded = persistence.load();
    std::vector<Session> again;
    if (!fromJSON(toJSON(loaded), again) || again != loaded) std::abort();
    std::vector<std::shared_ptr<const Session>> records;
    for (const Session& chat : loaded) records.push_back(std::make_shared<const Session>(chat));
    persistence.adopt(records);
    persistence.saveAtRest(records);
    const auto kept = journal.string() + ".bad";
    if (std::filesystem::exists(kept) && readSmallFile(kept, StateFile::kMaxBytes).value() != text) std::abort();
    if (std::filesystem::exists(journal)) std::abort();
    if (SessionPersistence(file).load() != loaded) std::abort();
    return 0;
}
