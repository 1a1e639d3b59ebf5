/*
 * Builds and recognises the notice from one shared start and end.
 */
#include "core/model/let_go_notice.h"

namespace quillaro {
namespace {

constexpr std::string_view kStart = "Quillaro quit \u2014 ";
constexpr std::string_view kEnd = " was let go";

}  // namespace

std::string letGoNotice(std::string_view agentName) {
    return std::string(kStart) + std::string(agentName) + std::string(kEnd);
}

bool isLetGoNotice(std::string_view text) {
    // Strictly longer, so a notice with an empty name is not recognised.
    return text.size() > kStart.size() + kEnd.size() && text.starts_with(kStart) && text.ends_with(kEnd);
}

}  // namespace quillaro
