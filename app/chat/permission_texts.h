// The texts of a chat's permission card: its title, its kind badge, and where
// the command runs.
#pragma once

#include <QString>

#include <optional>

namespace quillaro::app::PermissionTexts {

// "Run this command?" for a command; else the request's own title as a question.
QString title(const std::optional<QString>& requestTitle);
// "Tool" for a tool's request ("Use …"), else "Shell".
QString badge(const std::optional<QString>& requestTitle);
// "in <folder>" with the home folder written "~", control and reordering
// characters made visible; none when the chat's folder is unknown.
std::optional<QString> location(const std::optional<QString>& projectPath, const QString& home);

}  // namespace quillaro::app::PermissionTexts
