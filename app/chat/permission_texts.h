// The texts of a chat's permission card: its title, its kind badge, the
// agent's description of the command, its risk, and where it runs.
#pragma once

#include <QString>

#include <optional>

namespace quillaro::app {
struct RequestRisk;
}

namespace quillaro::app::PermissionTexts {

// "Run this command?" for a command; else the request's own title as a question.
QString title(const std::optional<QString>& requestTitle);
// "Tool" for a tool's request ("Use …"), else "Shell".
QString badge(const std::optional<QString>& requestTitle);
// "in <folder>" with the home folder written "~", control and reordering
// characters made visible; none when the chat's folder is unknown.
std::optional<QString> location(const std::optional<QString>& projectPath, const QString& home);
// What the agent says the command is for, hidden characters made visible;
// none without one.
std::optional<QString> description(const std::optional<QString>& text);
// "⚠ <risk>" for a risky command; while Allow is armed "… · Allow again to
// confirm", or for a long command only that; else none.
std::optional<QString> warning(const RequestRisk& risk, bool armed);

}  // namespace quillaro::app::PermissionTexts
