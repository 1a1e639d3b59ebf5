// A small mascot face for the dashboard that plays one fixed animation at a
// low frame rate: sleepy mood (for its rim), eyes open, no gaze. It holds
// still with the dashboard's quiet faces.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include <optional>

#include "app/mascot/avatar_animation.h"
#include "app/mascot/mascot.h"

struct HomeFace {
    std::optional<QColor> tint;  // none: the mascot's own colours
    double seed = 0;
    AvatarAnimation animation = AvatarAnimation::idle;
    double rate = 12;
    double size = 24;

    bool operator==(const HomeFace&) const = default;

    Mascot* make(const Mascot::Sources& sources, QWidget* parent) const;
    // Changes only what differs, so an unchanged face keeps its frames.
    void apply(Mascot& face, const HomeFace& before) const;
};

// Fades a face by washing it with the colour behind it, laid over the face:
// the same look as drawing the face at lower opacity on a plain ground, with
// no offscreen pass (which a graphics effect would cost on every frame).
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
