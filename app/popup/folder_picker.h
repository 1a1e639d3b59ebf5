// The desktop's folder dialog for a new chat's project folder.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace quillaro::app {

// Runs the dialog modally; none when it is cancelled.
std::optional<QString> pickProjectFolder(QWidget* parent = nullptr);

}  // namespace quillaro::app
