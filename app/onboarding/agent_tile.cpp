#include "app/onboarding/agent_tile.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "app/kit/fonts.h"
#include "app/kit/icon_set.h"
#include "app/mascot/mascot_art.h"
#include "app/mascot/palette.h"
#include "app/onboarding/agent_tint.h"
#include "app/onboarding/onboarding_rules.h"

using namespace quillaro;
using namespace quillaro::app;

namespace {

constexpr QRectF kFace{19, 0, 100, 100};

// The tint washed toward its own grey: saturation 1 keeps it, 0 leaves grey.
QColor saturated(const QColor& color, double saturation) {
    auto grey = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    return MascotArt::blend(QColor::fromRgbF(float(grey), float(grey), float(grey)), color, saturation);
}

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
    show(BotState::hidden, 0, false, {});
}

void AgentTile::show(BotState state, double progress, bool failed, QSizeF gaze) {
    state_ = state;
    progress_ = progress;
    failed_ = failed;
    auto look = onboarding::tileLook(state, failed, agentTint(kind_));
    face_->setMood(look.mood);
    face_->setEyeOpen(look.eyes);
    face_->setTint(saturated(agentTint(kind_), look.saturation));
    face_->setGaze(state == BotState::found && hovering() ? QSizeF(gaze.width(), gaze.height() - 0.3) : gaze);
    faceOpacity_->setOpacity(look.faceOpacity);
    faceOpacity_->setEnabled(look.faceOpacity < 1);
    face_->setVisible(state != BotState::hidden);
    setEnabled(state == BotState::found);
    update();
}

void AgentTile::paintContent(QPainter& p, double) {
    if (state_ == BotState::hidden) return;  // keeps its place in the row, invisibly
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
