#include "app/onboarding/agent_tile.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTransform>

#include <algorithm>

#include "app/kit/animator.h"
#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/mascot/mascot_art.h"
#include "app/onboarding/agent_tint.h"
#include "app/onboarding/onboarding_rules.h"

using namespace quillaro;
using namespace quillaro::app;

namespace {

constexpr QRectF kFace{19, 0, 100, 100};

}  // namespace

AgentTile::AgentTile(AgentKind kind, int index, Mascot::Sources faces, QWidget* parent)
    : PressableButton(0.95, 0.15, parent), kind_(kind) {
    resize(kSize);
    face_ = new Mascot(MascotMood::sleepy, std::nullopt, faces, this);
    face_->setGeometry(33, 14, 72, 72);
    face_->setSeed(index * 0.7);
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    faceOpacity_ = new QGraphicsOpacityEffect(face_);
    face_->setGraphicsEffect(faceOpacity_);
    setCursor(Qt::PointingHandCursor);
    connect(&animator(), &Animator::frame, this, &AgentTile::placeFace);
    show(BotState::hidden, 0, false, {});
}

QTransform AgentTile::placement() const {
    // Hidden tiles wait at 0.4 of their size, 26 points lower; a hovered found
    // tile rises 5 points and grows to 1.07, always from its bottom centre.
    double shown = appear_.value(now()), lifted = lift_.value(now());
    double scale = (0.4 + 0.6 * shown) * (1 + 0.07 * lifted);
    QPointF base(width() / 2.0, height());
    QTransform t;
    t.translate(base.x(), base.y() + 26 * (1 - shown) - 5 * lifted);
    t.scale(scale, scale);
    t.translate(-base.x(), -base.y());
    return t;
}

void AgentTile::placeFace() {
    auto look = onboarding::tileLook(state_, failed_, agentTint(kind_));
    double shown = std::clamp(appear_.value(now()), 0.0, 1.0);
    face_->setGeometry(placement().mapRect(QRectF(33, 14, 72, 72)).toRect());
    faceOpacity_->setOpacity(look.faceOpacity * shown);
    faceOpacity_->setEnabled(look.faceOpacity * shown < 1);
    face_->setVisible(shown > 0.01);
    bool lookUp = state_ == BotState::found && hovering();
    face_->setGaze(lookUp ? QSizeF(gaze_.width(), gaze_.height() - 0.3) : gaze_);
}

void AgentTile::show(BotState state, double progress, bool failed, QSizeF gaze, bool animated) {
    bool appearing = (state_ == BotState::hidden) != (state == BotState::hidden);
    state_ = state;
    gaze_ = gaze;
    double shown = state == BotState::hidden ? 0 : 1;
    if (!animated) animator().set(appear_, shown);
    else if (appearing) animator().animate(appear_, shown, Motion::land);
    progress_ = progress;
    failed_ = failed;
    auto look = onboarding::tileLook(state, failed, agentTint(kind_));
    face_->setMood(look.mood);
    face_->setEyeOpen(look.eyes);
    face_->setTint(desaturated(agentTint(kind_), look.saturation));
    setEnabled(state == BotState::found);
    placeFace();
    update();
}

void AgentTile::paintContent(QPainter& p, double) {
    double target = state_ == BotState::found && hovering() ? 1 : 0;
    if (lift_.target() != target) animator().animate(lift_, target, Motion::land);
    double shown = std::clamp(appear_.value(now()), 0.0, 1.0);
    if (shown < 0.01) return;  // keeps its place in the row, invisibly
    p.setOpacity(p.opacity() * shown);
    p.setTransform(placement(), true);
    auto look = onboarding::tileLook(state_, failed_, agentTint(kind_));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(0, 0, 92, 92).translated(kFace.center() - QPointF(46, 46)).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(look.ringOpacity)), 3));
    p.drawEllipse(ring);
    bool connected = state_ == BotState::connected;
    double end = connected ? 1 : progress_;
    if (end > 0) {
        QPen arc(connected ? Palette::green() : agentTint(kind_), 3);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        p.drawArc(ring, 90 * 16, -static_cast<int>(end * 360 * 16));
    }
    if (connected) {
        QRectF badge(kFace.center() + QPointF(33 - 11, 33 - 11), QSizeF(22, 22));
        p.setPen(QPen(QColor::fromRgbF(0.1f, 0.1f, 0.1f), 2.5));
        p.setBrush(Palette::green());
        p.drawEllipse(badge.adjusted(-1.25, -1.25, 1.25, 1.25));
        IconSet::paint(p, QStringLiteral("checkmark"), badge, 10, Qt::black, QFont::Black);
    }
    p.setPen(Palette::text());
    p.setFont(uiFont(13, QFont::DemiBold));
    auto name = QString::fromUtf8(displayName(kind_).data(), qsizetype(displayName(kind_).size()));
    p.drawText(QRectF(0, 110, width(), 17), Qt::AlignHCenter | Qt::AlignTop, name);
    p.setPen(look.captionColor);
    p.setFont(uiFont(11));
    auto caption = p.fontMetrics().elidedText(look.caption, Qt::ElideRight, width());
    p.drawText(QRectF(0, 130, width(), 14), Qt::AlignHCenter | Qt::AlignTop, caption);
}
