// FaceVeil: fades a face by washing it with the colour behind it, laid over
// the face: the same look as drawing the face at lower opacity on a plain
// ground, with no offscreen pass (which a graphics effect would cost on every
// frame).
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace quillaro::app {

class Mascot;

class FaceVeil : public QWidget {
public:
    // `ground` gives the colour behind the face when the veil paints.
    FaceVeil(Mascot& face, std::function<QColor()> ground);

    // 0 leaves the face as it is; 0.5 shows it at half strength.
    void setStrength(double strength);
    double strength() const { return strength_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> ground_;
    double strength_ = 0;
};

}  // namespace quillaro::app
