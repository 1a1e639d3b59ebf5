/*
 * Finds a version manager's folder from environment values, and sorts a version's folder or a
 * program by where it lies on disk.
 */
#include "core/gating/installed_versions.h"

namespace quillaro {

namespace fs = std::filesystem;

std::optional<fs::path> managerFolder(const AgentEnvironment& environment, std::string_view variable,
                                      std::string_view inHome) {
    if (const auto own = environmentValue(environment, variable); own && !own->empty()) {
        // A relative value ends the search without trying the home folder; an empty one counts as
        // unset.
        if (!fs::path(*own).is_absolute()) return std::nullopt;
        return fs::path(*own);
    }
    const auto home = environmentValue(environment, "HOME");
    if (!home || !fs::path(*home).is_absolute()) return std::nullopt;
    return fs::path(*home) / inHome;
}

InstalledVersion installedVersion(const fs::path& folder, const WorkArea& area) {
    std::error_code error;
    // A missing folder leaves `error` clear, so a folder that cannot be examined counts as inside,
    // not missing.
    if (!fs::exists(folder, error)) return error ? InstalledVersion::inside : InstalledVersion::missing;
    return area.mayLeadInside(folder.string()) ? InstalledVersion::inside : InstalledVersion::outside;
}

bool isShimIn(const fs::path& program, const std::optional<fs::path>& folder) {
    if (!folder) return false;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(*folder, error);
    // Only a direct parent matches, in the folder's resolved or its written spelling.
    return !error && (program.parent_path() == resolved || program.parent_path() == folder->lexically_normal());
}

}  // namespace quillaro
