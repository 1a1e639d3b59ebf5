/*
 * Draws one chat as a list row: face at the left, title and subtitle cut to fit, and at the right
 * an optional key cap and the status with its time. A full row has a child label for the status
 * word, placed in resizeEvent, and paints the time beneath it; a compact row paints a dot beside
 * the time. trailingWidth() measures the right part that resizeEvent and paintContent lay out, so
 * the three must agree on gaps and sizes.
 */
#include "app/panel/session_row.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/kit/agent_face.h"
#include "app/kit/fitted_label.h"
#include "app/kit/focus_ring.h"
#include "app/kit/key_hint.h"
#include "app/kit/status_label.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

using quillaro::app::SessionStatus;

namespace {

constexpr double kPadX = 8, kPadY = 7, kRowFace = 28, kGap = 10, kMinSpacer = 6, kRadius = 11;

QFont rowTitleFont() { return uiFont(12.5, QFont::Medium); }
QFont subtitleFont() { return uiFont(10.5); }
QFont timeFont() { return uiFont(10); }

// Scales the colour's own alpha rather than replacing it.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

QString subtitleOf(const quillaro::app::Session& session) {
    return session.project + QStringLiteral(" · ") + displayName(session.agent);
}

}  // namespace

// A compact row has no status label, only a tooltip with the word; code that uses statusLabel_ has
// to allow for that case.
SessionRow::SessionRow(const quillaro::app::Session& session, const Setup& setup, QWidget* parent)
    : PressableButton(0.985, 0.12, parent),
      id_(session.id),
      agent_(session.agent),
      title_(session.title),
      subtitle_(subtitleOf(session)),
      status_(session.status),
      tint_(session.tint),
      time_(setup.timeText.value_or(session.lastActiveText())),
      setup_(setup) {
    setAccessibleName(session.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (setup.compact) setToolTip(statusLabel(status_));
    else statusLabel_ = new StatusLabel(status_, this);
    face_ = new AgentFace(tint_, status_, kRowFace, setup.face, this);
    // The row takes the clicks and the hover.
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    FocusRing::setCornerRadius(*this, kRadius);
}

// Keeps the row when nothing but the time has changed. On a difference in the fields compared here
// it returns false and leaves the row untouched, so the caller cannot go on using it for this
// session as it stands.
bool SessionRow::retime(const quillaro::app::Session& session, const Setup& setup) {
    if (session.id != id_ || session.agent != agent_ || session.title != title_ || subtitleOf(session) != subtitle_ ||
        session.status != status_ || session.tint != tint_ || setup.number != setup_.number ||
        setup.selected != setup_.selected || setup.compact != setup_.compact)
        return false;
    const QString time = setup.timeText.value_or(session.lastActiveText());
    setup_.timeText = setup.timeText;
    if (time == time_) return true;
    time_ = time;
    // A repaint is enough: the status label's place does not depend on the time, and the room for
    // the title is measured on each paint.
    update();
    return true;
}

QColor SessionRow::dotColor(SessionStatus status) {
    switch (status) {
        case SessionStatus::working: return withAlpha(Palette::text(), 0.75);
        case SessionStatus::needsPermission: return Palette::amber();
        case SessionStatus::waitingReply: return Palette::blue();
        case SessionStatus::finished: return Palette::green();
        case SessionStatus::error: return Palette::red();
        case SessionStatus::idle:
        case SessionStatus::ended: return Palette::muted();
    }
    return Palette::muted();
}

// Text 30 high gives 14 + 30 = 44; text lower than the 28 face gives 42.
QSize SessionRow::sizeHint() const {
    const double text = QFontMetricsF(rowTitleFont()).height() + 3 + QFontMetricsF(subtitleFont()).height();
    return {320, int(std::ceil(2 * kPadY + std::max(kRowFace, text)))};
}

double SessionRow::trailingWidth() const {
    const double timeWidth = QFontMetricsF(timeFont()).horizontalAdvance(time_);
    // Compact is dot 6, gap 5 and time: with a time 20 wide and a key cap 16 wide the whole comes
    // to 31 + 10 + 16 = 57.
    double status = setup_.compact ? 6 + 5 + timeWidth
                                   : std::max<double>(statusLabel_->sizeHint().width(), timeWidth);
    if (setup_.number) status += kGap + KeyHint::sizeFor(QString::number(*setup_.number)).width();
    return status;
}

void SessionRow::resizeEvent(QResizeEvent* event) {
    PressableButton::resizeEvent(event);
    face_->move(int(kPadX), int(std::lround((height() - kRowFace) / 2)));
    if (!statusLabel_) return;
    const QSize hint = statusLabel_->sizeHint();
    double right = width() - kPadX;
    if (setup_.number) right -= kGap + KeyHint::sizeFor(QString::number(*setup_.number)).width();
    // Label, gap of 3 and time are centred as one block, though only the label is a widget;
    // paintContent hangs the time below it.
    const double block = hint.height() + 3 + QFontMetricsF(timeFont()).height();
    statusLabel_->setGeometry(int(std::lround(right - hint.width())), int(std::lround((height() - block) / 2)),
                              hint.width(), hint.height());
}

void SessionRow::paintContent(QPainter& p, double hover) {
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    // Selection replaces the hover fill and does not add to it: alpha 23 of 255 when selected, 13
    // at full hover.
    const double fill = setup_.selected ? 0.09 : 0.05 * hover;
    if (fill > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(std::lround(255 * fill))));
        p.drawPath(continuousRoundedRect(box, kRadius));
    }
    const double midY = box.height() / 2;

    // Trailing: the key cap, then the status.
    double right = box.width() - kPadX;
    if (setup_.number) {
        const QString digit = QString::number(*setup_.number);
        const QSizeF cap = KeyHint::sizeFor(digit);
        p.save();
        p.setOpacity(setup_.selected ? 1.0 : 0.45 + 0.55 * hover);
        KeyHint::paint(p, QRectF(right - cap.width(), midY - cap.height() / 2, cap.width(), cap.height()), digit, true);
        p.restore();
        right -= cap.width() + kGap;
    }
    const QFontMetricsF timeMetrics(timeFont());
    p.setFont(timeFont());
    p.setPen(withAlpha(Palette::muted(), 0.8));
    if (setup_.compact) {
        const double timeWidth = timeMetrics.horizontalAdvance(time_);
        p.drawText(QRectF(right - timeWidth, midY - timeMetrics.height() / 2, timeWidth, timeMetrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, time_);
        p.setPen(Qt::NoPen);
        p.setBrush(dotColor(status_));
        p.drawEllipse(QRectF(right - timeWidth - 5 - 6, midY - 3, 6, 6));
    } else {
        // QRect::bottom() is the last row inside, one less than top plus height. A label at 7 and
        // 14 high has bottom 20, so the time starts at 24.
        const double top = statusLabel_->geometry().bottom() + 1 + 3;
        p.drawText(QRectF(0, top, right, timeMetrics.height()), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   time_);
    }

    // Title and subtitle, cut to the room left.
    const double left = kPadX + kRowFace + kGap;
    // At 320 wide with 57 trailing, left is 46 and the room 320 - 8 - 57 - 6 - 46 = 203; a row too
    // narrow gets 0.
    const double room = std::max(0.0, box.width() - kPadX - trailingWidth() - kMinSpacer - left);
    const QFontMetricsF titleMetrics(rowTitleFont()), subtitleMetrics(subtitleFont());
    const double textTop = midY - (titleMetrics.height() + 3 + subtitleMetrics.height()) / 2;
    p.setFont(rowTitleFont());
    p.setPen(Palette::text());
    paintLine(p, QRectF(left, textTop, room, titleMetrics.height()), Qt::AlignLeft, title_);
    p.setFont(subtitleFont());
    p.setPen(Palette::muted());
    paintLine(p, QRectF(left, textTop + titleMetrics.height() + 3, room, subtitleMetrics.height()), Qt::AlignLeft,
              subtitle_);
}

}  // namespace quillaro::app
