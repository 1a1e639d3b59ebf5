// PopupButton: a button of the popup's rows and cards whose look the owner
// paints (a chip, a folder row, a link): hover and press come from the kit's
// pressable button, the owner sizes it and draws it into its rectangle.
#pragma once

#include <functional>

#include "app/kit/pressable_button.h"

namespace quillaro::app {

class PopupButton : public PressableButton {
public:
    // `hover` runs from 0 to 1 as the pointer comes in.
    using Paint = std::function<void(QPainter& painter, const QRectF& rect, double hover)>;

    // pressScale 1 is the plain style: no shrink when pressed.
    PopupButton(double pressScale, double hoverFade, QWidget* parent, const quillaro::Clock* clock = nullptr);

    void setPaint(Paint paint);

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    Paint paint_;
};

}  // namespace quillaro::app
