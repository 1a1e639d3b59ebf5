/*
 * Caches the first read of each path, failures included, for later calls.
 */
#include "core/gating/file_reads.h"

#include "core/base/file_io.h"

namespace quillaro {

const Result<std::string>& FileReads::text(const std::filesystem::path& file) {
    auto found = texts_.find(file);
    // Inserting moves no map node, so references returned earlier stay valid.
    if (found == texts_.end()) found = texts_.emplace(file, readSmallFile(file, kMaxBytes)).first;
    return found->second;
}

}  // namespace quillaro
