// Arbitrary bytes as an Antigravity conversation's step database, read as
// the turn watcher and the question poller read it (the newest step's
// status and error, its index and whether it waits for the user): reading
// never crashes or hangs. The first byte says how the rest makes the file:
// even, the file's bytes themselves (a damaged or foreign file); odd, a
// database that SQLite writes, its table of steps of one of three shapes
// and its rows' values of any type, so that the fuzzer reaches what the
// readers do with the rows without having to forge SQLite's format.
// The values: a type byte (0 null, 1 integer, 2 real, 3 text, 4 blob), then
// 8 bytes for a number or a length byte and that many bytes.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/service/turn_probe.h"
#include "fuzz_bytes.h"
#include "fuzz_home.h"

namespace {

const char* const kShapes[] = {
    "CREATE TABLE steps (idx INTEGER, status INTEGER, error_details BLOB)",
    "CREATE TABLE steps (idx, status, error_details)",
    "CREATE TABLE steps (idx TEXT, status TEXT)",
};

using quillaro::fuzzing::FuzzBytes;

void bindValue(sqlite3_stmt* insert, int column, FuzzBytes& bytes) {
    const uint8_t type = bytes.byte() % 5;
    if (type == 0) {
        sqlite3_bind_null(insert, column);
    } else if (type <= 2) {
        if (type == 1) sqlite3_bind_int64(insert, column, bytes.number<int64_t>());
        else sqlite3_bind_double(insert, column, bytes.number<double>());
    } else {
        const std::string_view data = bytes.run();
        if (type == 3) sqlite3_bind_text(insert, column, data.data(), int(data.size()), SQLITE_TRANSIENT);
        else sqlite3_bind_blob(insert, column, data.data(), int(data.size()), SQLITE_TRANSIENT);
    }
}

void writeDatabase(const std::filesystem::path& path, FuzzBytes bytes) {
    const int shape = bytes.byte() % 3;
    const int columns = shape == 2 ? 2 : 3;
    sqlite3* db = nullptr;
    // Written without a journal or a sync: an input costs little more than its reading.
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, kShapes[shape], nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt* insert = nullptr;
        const char* sql = columns == 3 ? "INSERT INTO steps VALUES (?, ?, ?)" : "INSERT INTO steps VALUES (?, ?)";
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) == SQLITE_OK) {
            while (!bytes.rest.empty()) {
                for (int column = 1; column <= columns; ++column) bindValue(insert, column, bytes);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    fuzzing::FuzzBytes bytes{std::string_view(reinterpret_cast<const char*>(data), size)};
    const std::string name = ".gemini/antigravity/conversations/c1.db";
    const bool written = bytes.byte() % 2 == 1;
    const auto path = fuzzing::writeFuzzFile(name, written ? std::string_view() : bytes.rest);
    if (written) {
        std::filesystem::remove(path);
        writeDatabase(path, bytes);
    }
    (void)TurnProbe::antigravity("c1", fuzzing::fuzzHome());
    (void)TurnProbe::antigravityNewestStep("c1", fuzzing::fuzzHome());
    return 0;
}
