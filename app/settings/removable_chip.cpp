/*
 * Draws a text capsule whose remove button opens under the pointer. Two values on one animator
 * drive it: hover_ widens the chip and fades the button in, while presence_ scales and fades the
 * capsule with its text. Frames reach follow(), which updates the button and asks for layout and
 * paint; sizeHint and paintEvent then read the values again.
 */
#include "app/settings/removable_chip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/kit/hover_tracker.h"
#include "app/kit/icon_set.h"
#include "app/kit/pressable_button.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

constexpr double kPadding = 10, kGap = 4, kButton = 12;

QFont chipFont() { return uiFont(11, QFont::Medium); }

}  // namespace

// Has no fade of its own: the chip hands it an opacity, which starts at 0 and affects painting
// only.
class ChipRemoveButton : public PressableButton {
public:
    explicit ChipRemoveButton(QWidget* parent) : PressableButton(0.8, 0, parent) {
        setToolTip("Remove");
        setFixedSize(int(kButton), int(kButton));
    }
    void setOpacity(double opacity) {
        if (opacity == opacity_) return;
        opacity_ = opacity;
        update();
    }

protected:
    void paintContent(QPainter& painter, double) override {
        painter.setOpacity(opacity_);
        IconSet::paint(painter, "xmark", QRectF(rect()), 8, Palette::muted(), QFont::Bold);
    }

private:
    double opacity_ = 0;
};

RemovableChip::RemovableChip(const QString& text, std::function<void()> remove, const quillaro::Clock* clock,
                             QWidget* parent)
    : QWidget(parent), text_(text), animator_(this, clock), remove_(new ChipRemoveButton(this)) {
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    remove_->hide();
    connect(remove_, &QAbstractButton::clicked, this, [remove = std::move(remove)] { remove(); });
    connect(&animator_, &Animator::frame, this, &RemovableChip::follow);
    onHoverAlways(this, [this](bool inside) { setHovering(inside); });
}

QAbstractButton* RemovableChip::removeButton() const { return remove_; }

QSize RemovableChip::sizeHint() const {
    // The remove button's room opens with the hover fade.
    const double text = QFontMetricsF(chipFont()).horizontalAdvance(text_);
    // For a text 50 wide the chip measures 70 at rest, 78 halfway through the fade and 86 when
    // fully open.
    const double button = (kGap + kButton) * std::clamp(hover(), 0.0, 1.0);
    return {int(std::ceil(2 * kPadding + text + button)), 24};
}

void RemovableChip::setHovering(bool hovering) {
    if (hovering == this->hovering()) return;
    animator_.animate(hover_, hovering ? 1 : 0, Animation::easeOut(0.12));
    follow();
}

void RemovableChip::setPresent(bool present, const Animation& animation) {
    // A chip at rest and fully present is taken as new and grows from 0. One still moving, or on
    // its way out, turns round from where it is, without a jump.
    if (present && presence_.target() == 1 && !presence_.moving(animator_.now())) animator_.set(presence_, 0);
    animator_.animate(presence_, present ? 1 : 0, animation);
    // Goes at once, so a chip that is shrinking away can't be pressed again; follow() keeps it
    // hidden while the target is 0.
    if (!present) remove_->hide();
}

void RemovableChip::follow() {
    const double shown = std::clamp(hover(), 0.0, 1.0);
    remove_->setOpacity(shown);
    // Opacity alone wouldn't stop the button from taking clicks, so it is hidden while practically
    // invisible.
    remove_->setVisible(shown > 0.01 && presence_.target() == 1);
    // Has the surrounding layout ask for sizeHint again, which is how the width follows the fade.
    updateGeometry();
    update();
}

void RemovableChip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double text = QFontMetricsF(chipFont()).horizontalAdvance(text_);
    // Measured from the text and not from the right edge, so the button stays put while the chip
    // widens: a text 50 wide puts it at x 64, y 6.
    remove_->move(int(std::lround(kPadding + text + kGap)), int((height() - kButton) / 2));
}

void RemovableChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double presence = std::clamp(this->presence(), 0.0, 1.0);
    // A settled chip skips the transform. At a presence of 0.5 it is drawn at scale 0.9 and half
    // opacity, about its centre.
    if (presence < 0.999) {
        const QPointF centre = QRectF(rect()).center();
        const double scale = 0.8 + 0.2 * presence;
        p.translate(centre);
        p.scale(scale, scale);
        p.translate(-centre);
        p.setOpacity(presence);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(0.06 * 255)));
    p.drawPath(continuousCapsule(QRectF(rect())));
    p.setPen(Palette::text());
    p.setFont(chipFont());
    p.drawText(QRectF(kPadding, 0, width() - kPadding, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace quillaro::app
