// Antigravity step databases built by the tests, in a test's home folder.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillaro::testing {

struct StepRow {
    int idx;
    int status;
    // Empty means no error and is stored as NULL, not as an empty blob.
    std::string errorDetails;
};

// Writes ".gemini/<folder>/conversations/<conversation>.db" under `home`
// with one "steps" table holding `rows`.
inline std::filesystem::path writeStepDatabase(const std::filesystem::path& home, const std::string& folder,
                                               const std::string& conversation, const std::vector<StepRow>& rows) {
    std::filesystem::path dir = home / ".gemini" / folder / "conversations";
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / (conversation + ".db");
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS steps (idx INTEGER, status INTEGER, error_details BLOB)", nullptr,
                 nullptr, nullptr);
    // The table may remain from an earlier call for the same conversation. Clearing it makes the
    // file hold just the given rows: writing three and then one leaves one.
    sqlite3_exec(db, "DELETE FROM steps", nullptr, nullptr, nullptr);
    for (const auto& row : rows) {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO steps VALUES (?, ?, ?)", -1, &insert, nullptr);
        sqlite3_bind_int(insert, 1, row.idx);
        sqlite3_bind_int(insert, 2, row.status);
        if (row.errorDetails.empty())
            sqlite3_bind_null(insert, 3);
        else
            sqlite3_bind_blob(insert, 3, row.errorDetails.data(), static_cast<int>(row.errorDetails.size()),
                              SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // Each row has its own statement, finalized before the next, because sqlite3_close refuses
        // to close a connection with statements still open.
        sqlite3_finalize(insert);
    }
    sqlite3_close(db);
    return file;
}

}  // namespace quillaro::testing
