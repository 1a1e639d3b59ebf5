/*
 * setTarget picks the control, follow puts an event filter on it and on its parents below the
 * host, and place lays the ring over it again whenever one of them moves, resizes, shows, hides or
 * changes parent. place and paintEvent must agree on the margin around the control, since the ring
 * is painted in its own coordinates. Radius and insets live as dynamic properties on the control,
 * so the ring needs no table of controls.
 */
#include "app/kit/focus_ring.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "app/look/continuous_corners.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {
constexpr char kRadiusProperty[] = "qvFocusRingRadius";
constexpr char kInsetsProperty[] = "qvFocusRingInsets";
constexpr double kOutset = FocusRing::kGap + FocusRing::kWidth;
}  // namespace

FocusRing::FocusRing(QWidget* host) : QWidget(host) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::setCornerRadius(QWidget& control, double radius) { control.setProperty(kRadiusProperty, radius); }

double FocusRing::cornerRadius(const QWidget& control) {
    const QVariant set = control.property(kRadiusProperty);
    if (set.isValid()) return set.toDouble();
    // A control 12 px high gets 6, one 40 px high gets 8.
    return std::min(8.0, outlined(control).height() / 2.0);
}

void FocusRing::setOutlineInsets(QWidget& control, const QMargins& insets) {
    control.setProperty(kInsetsProperty, QVariant::fromValue(insets));
}

QRect FocusRing::outlined(const QWidget& control) {
    const QVariant set = control.property(kInsetsProperty);
    return set.isValid() ? control.rect().marginsRemoved(set.value<QMargins>()) : control.rect();
}

void FocusRing::setTarget(QWidget* target) {
    if (target == target_) return;
    // The pointers are QPointers, so widgets destroyed in the meantime read as null and are
    // skipped.
    for (auto& widget : watched_)
        if (widget) widget->removeEventFilter(this);
    watched_.clear();
    target_ = target;
    follow();
    place();
}

// The control and each of its parents up to the host: a move of any of
// them (a page sliding in, a list scrolling) moves the control on screen.
void FocusRing::follow() {
    for (QWidget* widget = target_; widget && widget != parentWidget(); widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.emplace_back(widget);
    }
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        place();
        break;
    default:
        break;
    }
    // The base filter returns false, so the watched widgets still receive their events.
    return QWidget::eventFilter(watched, event);
}

void FocusRing::place() {
    QWidget* host = parentWidget();
    // mapTo needs the host to be an ancestor of the target, so this is checked first.
    if (!target_ || !host || !target_->isVisible() || !host->isAncestorOf(target_)) {
        hide();
        return;
    }
    // Gap and width make 4, so the margin is 5: one spare pixel for the antialiased edge.
    const int margin = int(std::ceil(kOutset)) + 1;
    const QRect control = outlined(*target_).translated(target_->mapTo(host, QPoint(0, 0)));
    setGeometry(control.adjusted(-margin, -margin, margin, margin));
    raise();
    show();
    // A new target can have the same geometry but other corners, so a repaint is asked for
    // explicitly.
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!target_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double margin = std::ceil(kOutset) + 1;
    // The pen's middle runs half its width inside the outline.
    const double middle = kGap + kWidth / 2;
    const QRectF control(margin, margin, outlined(*target_).width(), outlined(*target_).height());
    const QRectF outline = control.adjusted(-middle, -middle, middle, middle);
    p.setPen(QPen(Palette::blue(), kWidth));
    p.setBrush(Qt::NoBrush);
    // Growing the radius by the same 3 px keeps the ring's corners parallel to the control's: 8
    // becomes 11.
    p.drawPath(continuousRoundedRect(outline, cornerRadius(*target_) + middle));
}

}  // namespace quillaro::app
