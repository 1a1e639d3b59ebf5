// SoftRender: a widget's picture for each frame of its reveal (the
// onboarding card growing in out of focus). A blur keeps no detail finer than
// itself, so while the widget is out of focus it is rendered at one device
// pixel per logical pixel, with room for the blur's reach past its edges;
// in focus, at the painter's ratio. Each frame renders it and keeps the
// picture only when it differs from the last one at that resolution: a
// picture that stays keeps its version, so a frame drawn from it ahead of
// time is still right. In focus at a ratio past 1, the change is looked for
// at one pixel per point.
#pragma once

#include <QImage>
#include <QRectF>

#include <map>
#include <optional>
#include <utility>

class QWidget;

namespace quillaro::app {

class SoftRender {
public:
    struct Picture {
        QImage image;  // never written once kept: other threads may read it
        QRectF area;   // the widget's rect and the blur's room, in its coordinates
        int version = 0;
    };

    // `mostBlur`: the widest blur asked for, in logical pixels.
    explicit SoftRender(qreal mostBlur) : mostBlur_(mostBlur) {}

    // The widget and its children as they are in this frame, for a painter
    // at `ratio` and a blur of `blur` logical pixels: rendered once a frame
    // at each resolution.
    const Picture& render(QWidget& widget, qreal blur, qreal ratio);
    // The next render() at each resolution renders the widget anew.
    void newFrame() { ++frame_; }
    // The picture out of focus by `blur` logical pixels, to be drawn scaled
    // over its area; on any thread.
    static QImage blurred(const Picture& picture, qreal blur);
    // Lets the pictures go.
    void clear() { kept_.clear(); }

private:
    qreal mostBlur_;
    QImage canvas_;  // each frame renders into a part of it
    struct Kept {
        Picture picture;
        int frame = -1;  // the frame it was last rendered in
        std::optional<int> seen;  // the version of the look at one pixel per point it was rendered for
    };
    std::map<std::pair<qreal, bool>, Kept> kept_;  // by resolution and room for a blur
    int versions_ = 0;
    int frame_ = 0;
};

}  // namespace quillaro::app
