// AvatarGallery: the developer window "Quillaro avatar" (QV_AVATARS) for
// reviewing an avatar definition at a glance — every face of the definition
// still, then every animation the application plays, live, each under its
// name and each in one of five tints.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

#include "app/mascot/mascot.h"

namespace quillaro::app {

class AvatarGallery : public QWidget {
    Q_OBJECT
public:
    // The faces come from the sources' player (by default the application's).
    explicit AvatarGallery(Mascot::Sources sources = {}, QWidget* parent = nullptr);

    // The tint of the cell at a position of its grid: none, then the agents'
    // colours (claude, codex, cursor, antigravity), over and over.
    static std::optional<QColor> tintFor(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillaro::app
