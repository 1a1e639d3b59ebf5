// A mascot face that plays one fixed animation (the sleepy mood's rim, eyes
// open, small and at its own rate). Its inputs compare by value, so a parent
// that redraws hands the same look again and the face is left alone; only a
// changed input touches the face.
#pragma once

#include <QColor>

#include <optional>

#include "app/mascot/avatar_animation.h"
#include "app/mascot/mascot.h"

namespace quillaro::app {

struct StableFaceLook {
    std::optional<QColor> tint;  // none: the mascot's own colours
    double seed = 0;
    AvatarAnimation animation = AvatarAnimation::idle;
    double rate = 12;  // frames per second
    double size = 26;  // side of the square

    bool operator==(const StableFaceLook&) const = default;
};

class StableFace : public Mascot {
public:
    explicit StableFace(const StableFaceLook& look, QWidget* parent = nullptr);
    StableFace(const StableFaceLook& look, Sources sources, QWidget* parent = nullptr);

    const StableFaceLook& look() const { return look_; }
    // Applies the look only when it differs from the one shown; true then.
    bool setLook(const StableFaceLook& look);

private:
    void apply();

    StableFaceLook look_;
};

}  // namespace quillaro::app
