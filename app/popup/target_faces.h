// TargetFaces: the face of the chat the ring's selection targets, in the
// bar's avatar slot. A new target chat replaces the face: the old one shrinks
// towards 0.4 and fades while the new one grows in from 0.4, so two faces
// show for a moment. A selection or a sent reply bumps the face.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

#include "app/kit/animator.h"
#include "app/mascot/mascot.h"

class QGraphicsOpacityEffect;

namespace quillaro::app {

class TargetFaces : public QWidget {
    Q_OBJECT
public:
    struct Target {
        QString id;  // the chat's: a new id replaces the face
        MascotMood mood = MascotMood::watching;
        QColor tint;
        std::optional<AvatarAnimation> animation;
    };

    static constexpr double side = 28.8;
    static constexpr double hiddenScale = 0.4;

    explicit TargetFaces(Mascot::Sources sources = {}, const quillaro::Clock* clock = nullptr, QWidget* parent = nullptr);

    // The face to show, none for none; a change of chat replaces it with `motion`.
    void setTarget(const std::optional<Target>& target, const Animation& motion);
    // The bump after a selection or a sent reply: up by 18 %, springing back.
    void bump();
    // Some face is shown or on its way out.
    bool onScreen() const;
    // The chat whose face is in the slot (none while only one leaves).
    std::optional<QString> shownID() const { return faces_[current_].id; }
    // How far each face has come in, the one in the slot first.
    double presence() const;
    double leavingPresence() const;
    // The face's scale now, bump included.
    double scaleNow() const;
    Mascot& face() { return *faces_[current_].mascot; }

private:
    struct Face {
        Mascot* mascot = nullptr;
        QGraphicsOpacityEffect* fade = nullptr;
        AnimatedValue presence;
        std::optional<QString> id;
    };
    void follow();
    void place(Face& face, double scale);

    Animator animator_;
    Face faces_[2];
    int current_ = 0;
    AnimatedValue pop_;
};

}  // namespace quillaro::app
