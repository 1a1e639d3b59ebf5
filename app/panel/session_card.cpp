/*
 * Draws one chat's card and turns its animated values into position, opacity and pixels. Setters
 * store a state and start springs on one animator; its frames run place(), which moves the widget,
 * sets its fade and has the parent repaint the shadow, while paintEvent and paintShadow read the
 * same values at the animator's current time. For a card new to the column, enterFrom() has to
 * come before a gliding setRest(), since it puts the top where the glide begins. leave() ends in
 * place(), which deletes the card.
 */
#include "app/panel/session_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <tuple>

#include "app/kit/fitted_label.h"
#include "app/kit/focus_ring.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/kept_pictures.h"
#include "app/look/lerp.h"
#include "app/look/palette.h"
#include "app/look/picture.h"
#include "app/mascot/quiet_faces.h"
#include "app/panel/agents_illustration_rules.h"
#include "app/panel/card_press.h"
#include "app/panel/home_colors.h"
#include "app/panel/home_shadow.h"
#include "app/panel/scale_fade_effect.h"

namespace quillaro::app {

using HomeColors::black;
using HomeColors::white;

namespace {

constexpr double kFaceBox = 32, kFace = 24, kPadding = 9;

// The card's surface and border at rest, drawn once per size and scale:
// stroking the rounded border on every frame cost as much as the rest.
const QImage& restingSurface(QSizeF size, qreal ratio) {
    // Shared by all cards. The key holds size and ratio only, so nothing that differs between
    // cards or changes with their state may be drawn into this picture.
    static KeptPictures<std::tuple<qreal, qreal, qreal>> surfaces;
    return surfaces.get({size.width(), size.height(), ratio}, size, ratio, [&](QPainter& p) {
        const QRectF box(QPointF(), size);
        const QPainterPath shape = continuousRoundedRect(box, 14);
        p.fillPath(shape, HomeColors::card());
        // A 1-wide pen straddles its path: inset by 0.5 it fills just the outermost unit, and the
        // radius shrinks by the same 0.5 to 13.5.
        p.setPen(QPen(white(0.07), 1));
        p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 13.5));
    });
}

}  // namespace

// sources_ must stay declared before animator_, because members are built in that order and the
// animator takes its clock from it. updateLook() comes last as it needs the face and the veil.
SessionCard::SessionCard(const Session& session, int order, HomeSources sources, QWidget* parent)
    : QWidget(parent),
      session_(session),
      order_(order),
      sources_(sources.resolved()),
      style_(SessionCardStyle::of(session.status, session.tint)),
      animator_(this, sources_.clock, 66) {
    face_ = new StableFace({session.tint, 0.9 * order, style_.face, style_.active ? 15.0 : 8.0, kFace},
                           sources_.faces(), this);
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setCornerRadius(*this, 14);
    // The face's ground: its disc over the card, brighter while hovered.
    veil_ = new FaceVeil(*face_, [this] {
        const QColor lit = mixColors(HomeColors::well(), Qt::white, 0.085);
        const double hover = std::clamp(hover_.value(animator_.now()), 0.0, 1.0);
        // The tint shares, 0.16 active and 0.07 otherwise, equal the alpha of the disc in
        // paintEvent; change both together or the veil no longer matches the ground.
        return mixColors(mixColors(HomeColors::card(), lit, hover), session_.tint, style_.active ? 0.16 : 0.07);
    });
    setAttribute(Qt::WA_Hover);
    connect(&animator_, &Animator::frame, this, &SessionCard::place);
    connect(sources_.gate, &MotionGate::reduceMotionChanged, this, &SessionCard::updateMotion);
    setScaleFade(*this, 0);
    time_.set(session.lastActiveText());
    updateLook();
}

void SessionCard::setSession(const Session& session, int order) {
    if (session == session_ && order == order_) return;
    session_ = session;
    order_ = order;
    style_ = SessionCardStyle::of(session.status, session.tint);
    // The time counts up: its changed digits roll.
    time_.roll(session.lastActiveText(), Motion::snappy, animator_, !sources_.reduceMotion());
    updateLook();
    update();
}

void SessionCard::updateLook() {
    // A chat at rest shows a faded face that has lost most of its colour (saturation 0.3).
    const QColor tint = style_.active ? session_.tint : desaturated(session_.tint, 0.3);
    face_->setLook({tint, 0.9 * order_, style_.face, style_.active ? 15.0 : 8.0, kFace});
    // Centres the 24 face in its 32 box and in the card: x is 9 + 4 = 13, y is (48 - 24) / 2 = 12.
    face_->move(qRound(kPadding + (kFaceBox - kFace) / 2), qRound((height - kFace) / 2));
    veil_->setGeometry(face_->geometry());
    veil_->setStrength(style_.active ? 0 : 0.35);
    setToolTip(SessionCards::tooltip(session_));
    updateMotion();
}

// The ring and the sheen loop only while they are drawn and may be watched.
void SessionCard::updateMotion() {
    const bool loops = style_.active || style_.sheen;
    animator_.setSteady(loops && !sources_.reduceMotion() && !QuietFaces::isQuiet(*this));
}

bool SessionCard::event(QEvent* event) {
    if (event->type() == QuietFaces::changeEventType() || event->type() == QEvent::ParentChange) updateMotion();
    return QWidget::event(event);
}

void SessionCard::setHovered(bool hovered, bool dimmed) {
    // Compared with the target and not the current value, so repeated calls during a spring do not
    // restart it.
    if (hovered != (hover_.target() == 1)) animator_.animate(hover_, hovered ? 1 : 0, Animation::spring(0.35, 0.86));
    if (dimmed != (dim_.target() == 1)) animator_.animate(dim_, dimmed ? 1 : 0, Animation::spring(0.35, 0.86));
    if (hovered) raise();
}

void SessionCard::setAppeared(bool appeared) {
    // Cards appear in turn and vanish together: order 0 starts after 0.12 s, order 2 after 0.26 s,
    // and going away has no delay.
    animator_.animate(appear_, appeared ? 1 : 0,
                      appeared ? Animation::spring(0.5, 0.86).delayed(0.12 + 0.07 * order_)
                               : Animation::spring(0.5, 0.86));
    place();
}

// Changes of the column (cards moving, coming and going) move with a spring,
// and under reduce motion only fade, over 0.15 s.
Animation SessionCard::listMove(bool reduceMotion) {
    return reduceMotion ? Animation::easeOut(0.15) : Animation::spring(0.45, 0.86);
}

// Only the top glides; left, width and height take effect at once through rest_.
void SessionCard::setRest(const QRectF& rest, bool glide) {
    rest_ = rest;
    if (glide && !sources_.reduceMotion()) animator_.animate(top_, rest.top(), listMove(false));
    else animator_.set(top_, rest.top());
    place();
}

void SessionCard::enterFrom(double bottom) {
    if (!sources_.reduceMotion()) top_.set(bottom);
    insertion_.set(0);
    animator_.animate(insertion_, 1, listMove(sources_.reduceMotion()));
}

// The mouse passes through from now on, so a click cannot open a fading card. The deletion waits
// in place() until insertion_ has stopped moving.
void SessionCard::leave() {
    leaving_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animator_.animate(insertion_, 0, listMove(sources_.reduceMotion()));
    place();
}

// Clamped because a spring may swing past its target and the result is used as an opacity.
double SessionCard::insertionAt(double now) const { return std::clamp(insertion_.value(now), 0.0, 1.0); }

void SessionCard::place() {
    const double now = animator_.now();
    if (leaving_ && !insertion_.moving(now)) {
        hide();
        // place() also runs from the animator's own signal, and the animator is a member of the
        // card, so deleting the card directly would destroy the sender in mid-call.
        deleteLater();
        return;
    }
    const double appear = appear_.value(now);
    // The card comes up the last 12 units as it appears: at 0.5 it is still 6 too low.
    const double drop = sources_.reduceMotion() ? 0 : 12 * (1 - appear);
    const QRect frame = QRectF(rest_.left(), top_.value(now), rest_.width(), rest_.height()).translated(0, drop).toRect();
    // The column paints the shadow, which follows the frame, hover and fade.
    const QRect before = geometry();
    // Hover and fades change the shadow without moving the card, so the geometry alone cannot tell
    // whether the parent has to repaint.
    const bool shadowMoves =
        frame != before || hover_.moving(now) || dim_.moving(now) || appear_.moving(now) || insertion_.moving(now);
    if (frame != before) setGeometry(frame);
    if (shadowMoves && parentWidget()) parentWidget()->update(frame.united(before).adjusted(-24, -24, 24, 24));
    // The three fades multiply: a card halfway in and dimmed shows at 1 * 0.5 * 0.55 = 0.275. At
    // full opacity the effect is taken off.
    setScaleFade(*this, std::clamp(appear, 0.0, 1.0) * insertionAt(now) * lerp(1, 0.55, dim_.value(now)));
}

void SessionCard::paintShadow(QPainter& p) const {
    const double now = animator_.now();
    const double h = std::clamp(hover_.value(now), 0.0, 1.0);
    // The same product as in place(), so the shadow fades with its card. The painter is the
    // parent's, hence geometry() and not rect() below.
    const double alpha = std::clamp(appear_.value(now), 0.0, 1.0) * insertionAt(now) * lerp(1, 0.55, dim_.value(now));
    if (alpha <= 0) return;
    p.save();
    p.setOpacity(alpha);
    HomeShadow::paintBetween(p, QRectF(geometry()), 14, {black(0.22), 4, {0, 2}}, {black(0.5), 10, {0, 5}}, h);
    p.restore();
}

void SessionCard::paintEvent(QPaintEvent*) {
    const double now = animator_.now();
    // The phase comes from the wall clock and not from the card's creation, so cards sharing a
    // clock keep in step.
    const double t = sources_.wall->now() - AgentsIllustrationRules::phaseOrigin;
    const double h = std::clamp(hover_.value(now), 0.0, 1.0);
    const double press = pressed_.value(now);
    const bool still = sources_.reduceMotion();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed shrinks the card to 0.98, hovered grows it to 1.025, about the centre.
    const double scale = lerp(1 + 0.025 * h, 0.98, press);
    // height is the class constant 48, which hides QWidget::height().
    const QRectF box(0, 0, width(), height);
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    const QPainterPath shape = continuousRoundedRect(box, 14);
    const bool atRest = h <= 0 && press <= 0;
    if (atRest) p.drawImage(QPointF(), restingSurface(box.size(), pictureRatio(p)));
    else p.fillPath(shape, mixColors(HomeColors::card(), white(0.085), h));
    if (style_.sheen) {
        p.save();
        p.setClipPath(shape);
        QColor tone = style_.tone;
        tone.setAlphaF(tone.alphaF() * 0.85f);
        p.setPen(Qt::NoPen);
        p.setBrush(tone);
        // Just inside the card's 1-point outline, which it would otherwise cross.
        p.drawPath(continuousRoundedRect(QRectF(SessionCards::sheenX(t, box.width(), still), box.height() - 1.5 - 2,
                                                SessionCards::sheenWidth, 2),
                                         1));
        p.restore();
    }
    // The kept picture already includes the border; otherwise it goes on here, over the sheen,
    // brightening from 0.07 to 0.18 with hover.
    if (!atRest) {
        p.setPen(QPen(white(lerp(0.07, 0.18, h)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 13.5));
    }

    // The face's disc and, while the chat is active, its breathing ring.
    const QPointF faceCentre(kPadding + kFaceBox / 2, height / 2);
    QColor disc = session_.tint;
    disc.setAlphaF(style_.active ? 0.16f : 0.07f);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(faceCentre, kFaceBox / 2, kFaceBox / 2);
    if (style_.active && style_.ring) {
        const auto ring = SessionCards::ringAt(t, still);
        QColor c = *style_.ring;
        c.setAlphaF(static_cast<float>(ring.opacity));
        p.setPen(QPen(c, 1.3));
        p.setBrush(Qt::NoBrush);
        // Half the 1.3 pen comes off the radius, so the stroke's outer edge lies on the ring's
        // side: 32 gives 15.35 plus 0.65, or 16.
        const double r = ring.side / 2 - 0.65;
        p.drawEllipse(faceCentre, r, r);
    }

    // The badge and the time on the right, the title and project in between.
    const QFont badgeFont = [] {
        QFont f = uiFont(7.5, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        return f;
    }();
    const QFontMetricsF badgeMetrics(badgeFont);
    const QSizeF badgeSize(badgeMetrics.horizontalAdvance(style_.badge) + 10, badgeMetrics.height() + 4);
    const QFont timeFont = uiFont(9.5, QFont::Medium);
    const QFontMetricsF timeMetrics(timeFont);
    const double timeWidth = time_.width(now, timeMetrics);
    const double trailing = std::max(badgeSize.width(), timeWidth);
    const double columnHeight = badgeSize.height() + 3 + timeMetrics.height();
    const double right = box.width() - kPadding;
    double y = (height - columnHeight) / 2;
    const QRectF badge(right - badgeSize.width(), y, badgeSize.width(), badgeSize.height());
    QColor wash = style_.tone;
    wash.setAlphaF(0.14f);
    p.setBrush(wash);
    p.setPen(Qt::NoPen);
    p.drawPath(continuousCapsule(badge));
    p.setFont(badgeFont);
    p.setPen(style_.tone);
    p.drawText(badge, Qt::AlignCenter, style_.badge);
    p.setFont(timeFont);
    p.setPen(Palette::muted());
    p.save();
    // Digits may roll beyond their line, so the clip keeps them off the badge above.
    p.setClipRect(QRectF(right - trailing, badge.bottom() + 3, trailing, timeMetrics.height()));
    time_.paint(p, QPointF(right - timeWidth, badge.bottom() + 3 + timeMetrics.ascent()), now);
    p.restore();

    const double textLeft = kPadding + kFaceBox + 9;
    // On a card 300 wide with a trailing 50, right is 291 and textLeft 50, leaving 291 - 50 - 4 -
    // 50 = 187. A narrow card gets 0 and not a negative width.
    const double textWidth = std::max(0.0, right - trailing - 4 - textLeft);
    const QFont titleFont = uiFont(11.5, QFont::DemiBold);
    const QFont projectFont = uiFont(9.5);
    const QFontMetricsF titleMetrics(titleFont), projectMetrics(projectFont);
    y = (height - titleMetrics.height() - 2 - projectMetrics.height()) / 2;
    QColor titleColor = Palette::text();
    titleColor.setAlphaF(style_.active ? 1.0f : 0.78f);
    p.setFont(titleFont);
    p.setPen(titleColor);
    paintLine(p, QRectF(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, session_.title);
    p.setFont(projectFont);
    p.setPen(Palette::muted());
    paintLine(p, QRectF(textLeft, y + titleMetrics.height() + 2, textWidth, projectMetrics.height()),
              Qt::AlignLeft | Qt::AlignVCenter, session_.project);
}

// Accepting the press makes this card receive the release; QWidget's default would ignore it and
// pass it on to the parent.
void SessionCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

void SessionCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    activate();
}

void SessionCard::activate() {
    // open is looked up after the 0.09 s and may be unset, in which case only the press shows.
    pressThenAct(this, animator_, pressed_, *sources_.scheduler, 0.09, Route::session(session_.id), [this] {
        if (open) open();
    });
}

}  // namespace quillaro::app
