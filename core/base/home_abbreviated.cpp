/*
 * Shortens a path by its normalized names alone, without touching the disk.
 */
#include "core/base/home_abbreviated.h"

namespace quillaro {

std::string homeAbbreviated(const std::filesystem::path& path, const std::filesystem::path& home) {
    const std::filesystem::path base = home.lexically_normal();
    if (base.empty() || base == base.root_path()) return path.string();
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(base);
    // "/home/anna" against "/home/ann" gives "../anna", which starts with ".." and so lies outside
    // home.
    if (relative.empty() || *relative.begin() == "..") return path.string();
    if (relative == ".") return "~";
    return "~/" + relative.string();
}

}  // namespace quillaro
