// FileReads: the small files that one judged command's checks read (toolchain
// and version files in and above its folder, the shell's start-up files and
// the other per-user files of the programs it reaches), each read once however
// many of the checks look at it. Lives for one judgement, on the thread that
// judges.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "core/base/result.h"

namespace quillaro {

class FileReads {
public:
    // More than any such file holds: a larger one is an error (EFBIG).
    static constexpr size_t kMaxBytes = 1 << 18;

    // The text of `file` as readSmallFile reads it; an error with ENOENT when
    // it is missing.
    const Result<std::string>& text(const std::filesystem::path& file);

private:
    std::map<std::filesystem::path, Result<std::string>> texts_;
};

}  // namespace quillaro
