/*
 * Decides whether gitattributes text gives some path a driver out of a known set, answering true
 * whenever it can't tell. definedDriver turns a configuration section into a key such as
 * "filter=lfs", the form in which attributesNameDriver looks up each attribute.
 * workTreeNamesDriver puts the listed files through that check first, then each .gitattributes it
 * meets walking down the work tree, and stops at the first hit.
 */
#include "core/gating/git_attributes.h"

#include <cerrno>

#include "core/base/file_io.h"
#include "core/base/text.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxAttributesBytes = 1 << 20;
constexpr int kMaxFolders = 20000;  // folders of one work tree looked through

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the file names a driver; true on doubt, false when it is not there.
bool fileNamesDriver(const fs::path& file, const GitDrivers& drivers) {
    auto text = readSmallFile(file, kMaxAttributesBytes);
    // Only a file that can't exist counts as naming nothing; a refused read, such as EACCES, is
    // doubt and gives true.
    if (!text) return text.error().code != ENOENT && text.error().code != ENOTDIR;
    return attributesNameDriver(*text, drivers);
}

}  // namespace

std::string definedDriver(std::string_view section, std::string_view subsection) {
    // The section is compared as written, so it must arrive in lower case; "core" or an empty
    // subsection gives an empty string.
    if (subsection.empty() || !(section == "filter" || section == "diff" || section == "merge")) return {};
    return std::string(section) + "=" + asciiLowercased(subsection);
}

bool attributesNameDriver(std::string_view text, const GitDrivers& drivers) {
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        size_t at = 0;
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == line.size() || line[at] == '#') continue;
        // The pattern, quoted C-style or up to a blank; what follows are attributes.
        if (line[at] == '"') {
            // A backslash skips the character after it, so \" doesn't close the pattern. Without a
            // closing quote `at` ends beyond the line, hence the `<` tests below.
            for (++at; at < line.size() && line[at] != '"'; ++at)
                if (line[at] == '\\') ++at;
            ++at;
        } else {
            while (at < line.size() && !isBlank(line[at])) ++at;
        }
        while (at < line.size()) {
            while (at < line.size() && isBlank(line[at])) ++at;
            const size_t from = at;
            while (at < line.size() && !isBlank(line[at])) ++at;
            const std::string_view attribute = line.substr(from, at - from);
            // A bare "diff", "-diff" or "!diff" names no driver, nor does the empty word left by
            // trailing blanks.
            if (attribute.find('=') == std::string_view::npos) continue;
            if (drivers.contains(asciiLowercased(attribute))) return true;
        }
    }
    return false;
}

bool workTreeNamesDriver(const fs::path& workTree, const std::vector<fs::path>& files, const GitDrivers& drivers) {
    // With no drivers nothing can match, so even an unreadable file raises no doubt.
    if (drivers.empty()) return false;
    for (const fs::path& file : files)
        if (fileNamesDriver(file, drivers)) return true;
    std::vector<fs::path> folders{workTree};
    int looked = 0;
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.back());
        folders.pop_back();
        // The 20001st folder ends the walk as doubt.
        if (++looked > kMaxFolders) return true;
        if (fileNamesDriver(folder / ".gitattributes", drivers)) return true;
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        if (error) return error != std::errc::no_such_file_or_directory;
        for (const fs::directory_entry& entry : entries) {
            if (entry.path().filename() == ".git") continue;
            // Linked folders are not followed: git reads no attributes through them.
            if (entry.is_directory(error) && !entry.is_symlink(error)) folders.push_back(entry.path());
        }
    }
    return false;
}

}  // namespace quillaro
