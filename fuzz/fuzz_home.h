// A private folder for fuzz targets whose readers take a path: made once per
// process, removed when it exits. Files are written plainly (no fsync), and
// the folder is in memory where the system has such a file system
// (/dev/shm), so that the fsyncs of the code under test cost nothing: an
// input costs little more than the reading and writing it drives.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace quillaro::fuzzing {

inline const std::filesystem::path& fuzzHome() {
    // Never destroyed, so that it is still there when the folder is removed at exit.
    static const std::filesystem::path* home = [] {
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        const auto parent = std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0
                                ? memory
                                : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "qv-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzHome(), ignored);
        });
        return new std::filesystem::path(pattern);
    }();
    return *home;
}

// Writes (or with `append`, adds to) a file under the fuzz home, making its folders.
inline std::filesystem::path writeFuzzFile(const std::string& name, std::string_view bytes, bool append = false) {
    const std::filesystem::path path = fuzzHome() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc))
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace quillaro::fuzzing
