// StillMascot: one pose of the mascot drawn without motion or blink, for the
// gallery's faces.
#pragma once

#include <QWidget>

#include "app/mascot/mascot_art.h"
#include "app/mascot/mascot_frame.h"

namespace quillaro::app {

class StillMascot : public QWidget {
    Q_OBJECT
public:
    StillMascot(MascotArt::Layout layout, MascotFrame frame, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MascotArt::Layout layout_;
    MascotFrame frame_;
};

}  // namespace quillaro::app
