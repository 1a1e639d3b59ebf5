// A fresh folder for one test, removed with everything in it afterwards.
// Tests never touch the real home: each builds its home folder in one of these.
#pragma once

#include <filesystem>
#include <string>

namespace quillaro::testing {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "qv-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes a whole file (creating its folder), for fixtures that tests make.
void writeTextFile(const std::filesystem::path& path, const std::string& text);
std::string readTextFile(const std::filesystem::path& path);

// The permission bits of a file or folder (not following a link); -1 when it is missing.
int fileMode(const std::filesystem::path& path);

}  // namespace quillaro::testing
