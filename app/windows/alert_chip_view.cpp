#include "app/windows/alert_chip_view.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/kit/fitted_label.h"
#include "app/kit/hover_tracker.h"
#include "app/kit/key_hint.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/mascot/mascot.h"

namespace quillaro::app {

namespace {

constexpr double kMargin = 2, kLead = 8, kTrail = 10, kSpacing = 9, kMinSpacer = 4, kCapGap = 2, kBorder = 1.2;

QFont chipHeadlineFont() { return uiFont(11.5, QFont::DemiBold); }

// The halo around a face over another: the chip's surface at 0.9, 2 wide.
constexpr double kHaloBlur = 4;
QColor haloColor() {
    QColor color = Palette::surface();
    color.setAlphaF(0.9f);
    return color;
}

}  // namespace

AlertChipView::AlertChipView(QWidget* parent) : AlertChipView(Sources{}, parent) {}

AlertChipView::AlertChipView(Sources sources, QWidget* parent)
    : PressableButton(0.97, 0, parent, sources.clock),
      scheduler_(sources.scheduler ? *sources.scheduler : QtScheduler::shared()),
      gate_(sources.gate ? *sources.gate : MotionGate::shared()),
      clock_(sources.clock) {
    connect(&animator(), &Animator::frame, this, [this] { followEntrance(); });
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(chipHeadline({}));
    connect(this, &AlertChipView::clicked, this, [this] {
        if (onOpen) onOpen();
    });
    // The border brightens over 0.12 s; the controller hears of it at once.
    onHoverAlways(this, [this](bool inside) {
        animator().animate(hoverBorder_, inside ? 1 : 0, Animation::easeOut(0.12));
        if (onHover) onHover(inside);
    });
}

AlertChipView::~AlertChipView() { scheduler_.cancel(settleTask_); }

void AlertChipView::setItems(const std::vector<ChipItem>& items) {
    const double room = chipFacesWidth(items.size());
    if (items_.empty()) animator().set(facesWidth_, room);
    else animator().animate(facesWidth_, room, gate_.reduceMotion() ? Animation::easeOut(0.15) : Motion::land);
    items_ = items;
    const size_t shown = std::min(items_.size(), kChipFaces);
    while (faces_.size() > shown) {
        delete faces_.back();
        faces_.pop_back();
    }
    for (size_t i = 0; i < shown; ++i) {
        if (i == faces_.size()) {
            auto* face = new Mascot(items_[i].mood, std::nullopt, {nullptr, clock_, &gate_}, this);
            face->setSmall(true);
            face->setRate(20);
            face->setSeed(static_cast<double>(i) * 0.9 + 0.2);
            // A face over another wears a halo of the chip's own colour, which
            // parts it from the face beneath; the first lies on the chip alone.
            if (i > 0) face->setShadow(DropShadow{haloColor(), kHaloBlur, {}});
            const int side = int(kChipFaceSize) + 2 * face->shadowMargin();
            face->setFixedSize(side, side);
            face->show();
            faces_.push_back(face);
        }
        faces_[i]->setMood(items_[i].mood);
        faces_[i]->setTint(items_[i].tint);
        faces_[i]->setStill(settled_);
        // Later faces lie on top of earlier ones.
        faces_[i]->raise();
    }
    setAccessibleName(chipHeadline(items_));
    placeFaces();
    update();
}

void AlertChipView::setKeycaps(const QStringList& keycaps) {
    keycaps_ = keycaps;
    update();
}

double AlertChipView::widthFor(const std::vector<ChipItem>& items, const QStringList& keycaps, double ratio) {
    double caps = 0;
    for (const QString& cap : keycaps) caps += KeyHint::sizeFor(cap).width();
    if (keycaps.size() > 1) caps += kCapGap * double(keycaps.size() - 1);
    const double headline = QFontMetricsF(chipHeadlineFont()).horizontalAdvance(chipHeadline(items));
    const double needed =
        2 * kMargin + kLead + chipFacesWidth(items.size()) + kSpacing + headline + kMinSpacer + caps + kTrail;
    // A window is whole pixels wide: rounded to the nearest one, the headline
    // could lose its last letters to a fraction of a pixel. At a fractional
    // scale, Qt tells the window manager that the window grows in steps of
    // the scale rounded (2 device pixels at 150 %), and the manager takes
    // the width down to a step: less than a point, which one more point covers.
    const double spare = ratio == std::floor(ratio) ? 0 : 1;
    return std::min(std::ceil(needed) + spare, 330.0 + 160);
}

QRectF AlertChipView::capsule() const {
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void AlertChipView::placeFaces() {
    const QRectF box = capsule();
    const double scale = entranceScale(), shift = entranceShift();
    for (size_t i = 0; i < faces_.size(); ++i) {
        const int halo = faces_[i]->shadowMargin();
        faces_[i]->move(
            int(std::lround(shift + scale * (box.left() + kLead + static_cast<double>(i) * kChipFaceStep))) - halo,
            int(std::lround(scale * (box.center().y() - kChipFaceSize / 2))) - halo);
    }
}

void AlertChipView::resizeEvent(QResizeEvent* event) {
    PressableButton::resizeEvent(event);
    placeFaces();
}

void AlertChipView::showEvent(QShowEvent* event) {
    PressableButton::showEvent(event);
    if (entered_) return;
    entered_ = true;
    // The entrance plays once: a spring in from slightly smaller and to the
    // left, or a short fade in place under reduce motion.
    slides_ = !gate_.reduceMotion();
    fade_ = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fade_);
    animator().animate(entrance_, 1, slides_ ? Motion::land : Animation::easeOut(0.15));
    followEntrance();
    // The faces move for a moment, then hold still for as long as the chip shows.
    settleTask_ = scheduler_.after(kSettleDelay, [this] {
        settleTask_ = 0;
        settled_ = true;
        for (Mascot* face : faces_) face->setStill(true);
    });
}

double AlertChipView::textLeftAt(double now) const {
    return capsule().left() + kLead + facesWidth_.value(now) + kSpacing;
}

double AlertChipView::entranceScale() const { return 0.92 + 0.08 * entrance_.value(now()); }

double AlertChipView::entranceShift() const { return slides_ ? -6 * (1 - entrance_.value(now())) : 0; }

void AlertChipView::followEntrance() {
    if (!fade_) return;
    fade_->setOpacity(std::clamp(entrance_.value(now()), 0.0, 1.0));
    placeFaces();
    if (entrance_.moving(now())) return;
    setGraphicsEffect(nullptr);  // deletes the effect
    fade_ = nullptr;
}

void AlertChipView::paintContent(QPainter& p, double) {
    p.translate(entranceShift(), 0);
    p.scale(entranceScale(), entranceScale());
    const QRectF box = capsule();
    const double radius = box.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::surface());
    p.drawPath(continuousRoundedRect(box, radius));
    QColor accent = chipAccent(items_);
    accent.setAlphaF(static_cast<float>(0.5 + 0.3 * hoverBorder_.value(now())));
    p.setPen(QPen(accent, kBorder));
    p.setBrush(Qt::NoBrush);
    const double inset = kBorder / 2;
    p.drawPath(continuousRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius - inset));

    // Key caps at the trailing edge.
    double right = box.right() - kTrail;
    for (qsizetype i = keycaps_.size() - 1; i >= 0; --i) {
        const QSizeF cap = KeyHint::sizeFor(keycaps_[i]);
        right -= cap.width();
        KeyHint::paint(p, QRectF(right, box.center().y() - cap.height() / 2, cap.width(), cap.height()), keycaps_[i],
                       true);
        if (i > 0) right -= kCapGap;
    }

    const double left = textLeftAt(now());
    const double room = std::max(0.0, right - kMinSpacer - left);
    const QFont headlineFont = chipHeadlineFont(), sublineFont = uiFont(10);
    const QFontMetricsF head(headlineFont), sub(sublineFont);
    const double top = box.center().y() - (head.height() + 1 + sub.height()) / 2;
    p.setFont(headlineFont);
    p.setPen(Palette::text());
    paintLine(p, QRectF(left, top, room, head.height()), Qt::AlignLeft, chipHeadline(items_));
    p.setFont(sublineFont);
    p.setPen(Palette::muted());
    paintLine(p, QRectF(left, top + head.height() + 1, room, sub.height()), Qt::AlignLeft, chipSubline(items_));
}

}  // namespace quillaro::app
