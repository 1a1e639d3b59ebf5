// How the cursor card looks at each phase of its opening intro: where the
// face is drawn and how big, visible and shadowed it is, whether the outline
// has grown into the card (or the bar), and the fades that follow. Pure
// functions of the phase and the intro's geometry, read by the card's views
// at every frame.
#pragma once

#include <QPointF>
#include <QRectF>

#include "app/kit/animation.h"
#include "app/mascot/mascot_mood.h"
#include "app/windows/cursor_windows.h"
#include "app/windows/window_placement.h"

namespace quillaro::app::IntroLook {

// The face's place in the panel card's header once the intro morphs.
inline constexpr QRectF panelHeaderFace{12, 10, 32, 32};

// The outline has become the card: from the morph on.
bool revealed(IntroPhase phase);
// The intro is over.
bool settled(IntroPhase phase);
// 1 when revealed, else 0: the progress of the growing outline.
double revealProgress(IntroPhase phase);

struct Face {
    QRectF rect;
    QPointF anchor;  // the pointer inside the face, as a unit point: the face grows out of it
    double scale = 1;
    double opacity = 1;
    double shadowOpacity = 0;
    double eyeOpen = 0;
    double rate = 30;  // frames a second of the face's own animation
    bool operator==(const Face&) const = default;
};

// The panel card's face.
Face panelFace(IntroPhase phase, const WindowPlacement::IntroGeometry& intro);
// The spotlight's mascot: settles into the bar's avatar slot (`slot`, lower
// in a taller bar) and hides while the target chat's face stands in its place.
Face spotlightFace(IntroPhase phase, const WindowPlacement::IntroGeometry& intro, bool targetFaceShown,
                  const QRectF& slot = WindowPlacement::spotlightAvatar);

// The spotlight's bar grows out of the face with this when the intro morphs.
Animation barOutline();
// The panel card's content fades in behind the outline; a spotlight's bar
// content and hub follow the bar. Each after its own delay while the intro
// morphs, without one once it is over. The bar's content counts its delay
// from the moment its outline is drawn grown, not from the morph: slow
// frames never show it before the outline around it.
Animation panelContentFade(IntroPhase phase);
Animation barContentFade(IntroPhase phase);
Animation hubEntrance(IntroPhase phase);
// The hub sits at half size until revealed.
double hubScale(IntroPhase phase);

// The animation with which the card moves into `phase` (the windows step it).
Animation step(IntroPhase phase);
// The face's mood: a chat asks for permission, else one waits for a reply, else watching.
MascotMood mood(const std::vector<Session>& chats);

}  // namespace quillaro::app::IntroLook
