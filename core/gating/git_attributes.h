// Reading the attribute files git reads for a work tree, to learn whether
// they name a filter, diff or merge driver that a configuration defines:
// git then runs that driver's program on "git status" or "git diff".
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

// A driver as "kind=name", lower-cased: "filter=lfs", "diff=x".
using GitDrivers = std::set<std::string>;

// The driver a setting of a configuration defines ("[filter \"lfs\"] clean"
// defines "filter=lfs"); empty for any other setting.
std::string definedDriver(std::string_view section, std::string_view subsection);

// Whether any line of an attributes text (macros included) names one of `drivers`.
bool attributesNameDriver(std::string_view text, const GitDrivers& drivers);

// Whether `files`, or any ".gitattributes" of the work tree `workTree`
// (every folder of it, ".git" passed over), name one of `drivers`. True on
// doubt: a file there that cannot be read, or a tree too large to look through.
bool workTreeNamesDriver(const std::filesystem::path& workTree, const std::vector<std::filesystem::path>& files,
                         const GitDrivers& drivers);

}  // namespace quillaro
