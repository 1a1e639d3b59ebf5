// LayerPresence: how one of the popup's layers comes and goes. The canvas
// asks the layer to be present or not; the layer then grows, slides and
// fades in, or out, as its LayerMotion says, and stays on screen while it
// leaves (showing what it last showed and taking no clicks) before it hides
// itself. With reduced motion the layer only fades, never for longer than
// its own fade or 0.15 s.
#pragma once

#include <QObject>
#include <QPointF>

#include "app/kit/animator.h"
#include "core/base/clock.h"

class QGraphicsEffect;
class QWidget;

namespace quillaro::app {

// How a layer looks when it is not there at all: scaled by `scale` about
// `anchor` (a unit point of the widget: (0.5, 1) is its bottom edge's
// middle), moved by `offset` and, when `fades`, transparent. Part of the way
// in, it looks part of the way between that and its rest.
struct LayerTransition {
    double scale = 1;
    QPointF anchor{0.5, 0.5};
    QPointF offset;
    bool fades = true;

    static LayerTransition fade() { return {}; }
    static LayerTransition scaled(double scale, QPointF anchor = {0.5, 0.5}) { return {scale, anchor, {}, true}; }
    static LayerTransition moved(QPointF offset) { return {1, {0.5, 0.5}, offset, true}; }
};

struct LayerMotion {
    LayerTransition in;   // the way it comes
    LayerTransition out;  // the way it goes
    Animation enter;
    Animation leave;

    // Both ways alike, with one animation.
    static LayerMotion both(LayerTransition transition, Animation animation) {
        return {transition, transition, animation, animation};
    }
};

// The popup's motion for ring moves and for opening and closing the ring.
Animation popupMotion(bool reduceMotion);

// The layer as drawn at `presence` (0 gone, 1 at rest; a spring may pass 1).
struct LayerLook {
    double scale = 1;
    QPointF offset;
    double opacity = 1;
    QPointF anchor{0.5, 0.5};

    bool atRest() const { return scale == 1 && offset.isNull() && opacity == 1; }
};
LayerLook layerLook(const LayerTransition& transition, double presence);

class LayerPresence : public QObject {
    Q_OBJECT
public:
    // Starts out, so its first showing comes in. The layer's own hit testing
    // is left alone while it is present.
    LayerPresence(QWidget* layer, const Clock* clock = nullptr);

    // Brings the layer in or takes it out; once out, the layer hides itself.
    // Out at once while the layer is not on screen. Call it on every change
    // of the popup.
    void setPresent(bool present, const LayerMotion& motion, bool reduceMotion);
    bool present() const { return wanted_; }
    // Present, or on its way out.
    bool onScreen() const { return wanted_ || leaving(); }
    bool leaving() const;
    // How far the layer has come in.
    double presence() const;
    // How the layer is drawn now.
    LayerLook look() const;
    // A fade of whatever holds the layer, over its own coming and going
    // (1: none).
    void setShade(double opacity);

private:
    void settle();
    // Puts the effect that draws the layer's look on the layer, or takes it off.
    void drawThroughEffect(bool through);

    QWidget* layer_;
    Animator animator_;
    AnimatedValue presence_;
    LayerTransition transition_;
    bool wanted_ = false;
    double shade_ = 1;
    bool wasTransparent_;  // the layer's own hit testing, kept while it is out
    QGraphicsEffect* effect_ = nullptr;  // while the layer is drawn through it
};

}  // namespace quillaro::app
