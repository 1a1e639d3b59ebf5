/*
 * Erases the attachments, then the two debug files, in one pass that carries a single Status to
 * the end.
 */
#include "app/attachments/local_data.h"

#include <filesystem>
#include <system_error>

#include "app/attachments/attachments.h"

namespace quillaro::app {

Status eraseLocalData(const QuillaroPaths& paths) {
    Status first = Attachments(paths).eraseAll();
    for (const auto& file : {paths.debugMarkerFile(), paths.debugTraceFile()}) {
        std::error_code error;
        // A file that is already absent sets no error, so it counts as erased.
        std::filesystem::remove(file, error);
        if (error && first) first = systemError("Couldn't erase " + file.filename().string(), error.value());
    }
    return first;
}

}  // namespace quillaro::app
