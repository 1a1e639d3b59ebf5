// PointerGlowView: the coloured halo around the pointer's own arrow, drawn in
// the glow window from the cursor image taken when the glow was put up. It
// springs up when lit and fades and shrinks towards its top left corner when
// put out. It takes no clicks.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "app/kit/animator.h"

namespace quillaro::app {

class PointerGlowView : public QWidget {
    Q_OBJECT
public:
    PointerGlowView(const QImage& cursor, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    QSize sizeHint() const override;

    // The arrow it surrounds (its owner sizes the view for it).
    void setCursorImage(const QImage& cursor);
    void setColor(const QColor& color);
    void setLit(bool lit);
    // Springs up from unlit, as a glow put up anew.
    void comeUp();
    // Makes the halo for the arrow, colour and ratio it has now, which its
    // frames then only scale and fade.
    void prepare() { layers(devicePixelRatioF()); }
    bool lit() const { return lit_.target() == 1; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage halo(qreal ratio) const;
    // The halo and its blurred shadow, made once for the ratio and the
    // colour: each frame of the glow coming up or going out only scales and
    // fades them.
    struct Layers {
        QImage shadow, shape;
    };
    const Layers& layers(qreal ratio);

    QImage cursor_;
    Layers layers_;
    QColor color_;
    Animator animator_;
    AnimatedValue lit_;
};

}  // namespace quillaro::app
