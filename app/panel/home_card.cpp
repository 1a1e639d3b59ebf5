#include "app/panel/home_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <deque>
#include <memory>
#include <tuple>

#include "app/kit/focus_ring.h"
#include "app/kit/hover_tracker.h"
#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/kept_pictures.h"
#include "app/look/lerp.h"
#include "app/look/palette.h"
#include "app/look/picture.h"
#include "app/panel/card_press.h"
#include "app/panel/home_colors.h"
#include "app/panel/home_shadow.h"
#include "app/panel/scale_fade_effect.h"

namespace quillaro::app {

namespace {

using HomeColors::black;
using HomeColors::white;

constexpr double kBorderAtRest = 0.07, kBorderHovered = 0.16;
constexpr double kCornerRadius = 22;

// A 24-point circle with the arrow at rest; lit (hovered), a pill reading
// "Open" and the arrow. `card` and `well` are the card's box and its well.
void paintOpenBadge(QPainter& p, const QRectF& card, const QRectF& well, double lit, double press) {
    const QFont openFont = uiFont(10.5, QFont::DemiBold);
    const double openWidth = QFontMetricsF(openFont).horizontalAdvance(QStringLiteral("Open"));
    const double arrow = IconSet::side(9.5);
    const double width = std::max(24.0, arrow + lit * (openWidth + 4 + 18));
    const double top = well.bottom() + BentoCard::wellInset + 2;
    const QRectF badge(card.width() - 16 - width, top, width, 24);
    // The width follows the spring past its ends; colours stay within theirs.
    const double glow = std::clamp(lit, 0.0, 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(white(lerp(lerp(0.06, 0.12, glow), 0.18, press)));
    p.drawPath(continuousRoundedRect(badge, 12));
    p.setPen(QPen(white(lerp(0.07, 0.16, glow)), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
    const QColor ink = mixColors(Palette::muted(), Palette::text(), glow);
    // The arrow moves from the circle's middle to 9 points from the pill's end,
    // nudged by (1, −1); "Open" rides in from the trailing edge just before it,
    // fading in, inside the pill.
    const double centreX = lerp(badge.right() - 12, badge.right() - 9 - arrow / 2 + 1, lit);
    const QRectF arrowBox(centreX - arrow / 2, badge.center().y() - arrow / 2 - glow, arrow, arrow);
    if (glow > 0.01) {
        p.save();
        p.setClipRect(badge);
        p.setOpacity(glow);
        p.setFont(openFont);
        p.setPen(ink);
        p.drawText(QRectF(arrowBox.left() - 4 - openWidth, badge.top(), openWidth, 24), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Open"));
        p.restore();
    }
    IconSet::paint(p, QStringLiteral("arrow.up.right"), arrowBox, 9.5, ink, QFont::Bold);
}

// The parts of a card that never change, drawn once per size and scale: the
// tile with its resting border (white at 0.07), the well with its dots
// (white at 0.07 every 14 points from 7), the well's border and, while the
// card is neither hovered nor pressed, the badge. Stroking the
// large rounded border anew on every frame cost more than all the rest of the
// card.
const QImage& cardBackground(QSizeF size, const QRectF& well, qreal ratio, bool badgeAtRest) {
    static KeptPictures<std::tuple<qreal, qreal, qreal, bool>> backgrounds;
    return backgrounds.get({size.width(), size.height(), ratio, badgeAtRest}, size, ratio, [&](QPainter& p) {
        const QPainterPath card = continuousRoundedRect(QRectF(QPointF(), size), kCornerRadius);
        p.fillPath(card, HomeColors::card());
        const QPainterPath wellShape = continuousRoundedRect(well, 15);
        p.fillPath(wellShape, HomeColors::well());
        p.setClipPath(wellShape);
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.07));
        for (double x = 7; x < well.width(); x += 14)
            for (double y = 7; y < well.height(); y += 14) p.drawEllipse(well.topLeft() + QPointF(x, y), 0.6, 0.6);
        p.setClipping(false);
        p.setPen(QPen(white(0.05), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), 14.5));
        p.setPen(QPen(white(kBorderAtRest), 1));
        p.drawPath(continuousRoundedRect(QRectF(QPointF(), size).adjusted(0.5, 0.5, -0.5, -0.5), 21.5));
        if (badgeAtRest) paintOpenBadge(p, QRectF(QPointF(), size), well, 0, 0);
    });
}

}  // namespace

BentoCard::BentoCard(const QString& title, int order, HomeSources sources, QWidget* parent)
    : QWidget(parent), title_(title), order_(order), sources_(sources.resolved()), animator_(this, sources_.clock) {
    setAttribute(Qt::WA_Hover);
    onHoverAlways(this, [this](bool inside) {
        if (inside == hovering()) return;
        animator_.animate(hover_, inside ? 1 : 0, Animation::easeOut(0.18));
        animator_.animate(lit_, inside ? 1 : 0, Animation::spring(0.32, 0.82));
    });
    connect(&animator_, &Animator::frame, this, &BentoCard::place);
    setScaleFade(*this, 0);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setCornerRadius(*this, kCornerRadius);
}

void BentoCard::setRect(const QRectF& rect) {
    rect_ = rect;
    if (well_) well_->setGeometry(wellRect().toRect());
    place();
}

QRectF BentoCard::wellRect() const {
    return QRectF(wellInset, wellInset, rect_.width() - 2 * wellInset, rect_.height() - 2 * wellInset - headerHeight);
}

void BentoCard::setDetail(const QString& detail) {
    if (detail == detail_.text()) return;
    if (detail_.text().isEmpty()) detail_.set(detail);
    else detail_.roll(detail, Animation::easeOut(0.3), animator_, !sources_.reduceMotion());
    update();
}

void BentoCard::setWell(QWidget* well) {
    well_ = well;
    well_->setParent(this);
    well_->setGeometry(wellRect().toRect());
}

void BentoCard::setAppeared(bool appeared) {
    if (sources_.reduceMotion())
        animator_.animate(appear_, appeared ? 1 : 0, Animation::easeOut(0.15));
    else if (appeared)
        animator_.animate(appear_, 1, Animation::easeOut(0.5).delayed(order_ * 0.09));
    else
        animator_.animate(appear_, 0, Animation::easeOut(0.5));
    place();
}

// Moves the card for its lift and drop, fades it and shrinks it to 0.985
// while pressed; the effect that does the last two goes once the card is
// fully shown at rest, so a shown card costs no offscreen rendering.
void BentoCard::place() {
    const double now = animator_.now();
    const double appear = appear_.value(now);
    const double lift = -2 * hover_.value(now) * (1 - pressed_.value(now));
    const double drop = sources_.reduceMotion() ? 0 : 12 * (1 - appear);
    const QRect frame = rect_.translated(0, lift + drop).toRect();
    // The dashboard paints the shadow, which follows the card's frame and hover.
    const QRect before = geometry();
    const bool shadowMoves = frame != before || hover_.moving(now) || appear_.moving(now);
    if (frame != before) setGeometry(frame);
    if (shadowMoves && parentWidget()) parentWidget()->update(frame.united(before).adjusted(-40, -40, 40, 40));
    setScaleFade(*this, appear, scaleAt(now));
}

double BentoCard::scaleAt(double now) const { return lerp(1, 0.985, pressed_.value(now)); }

void BentoCard::paintShadow(QPainter& painter) const {
    const double now = animator_.now();
    const double h = hover_.value(now);
    const double opacity = std::clamp(appear_.value(now), 0.0, 1.0);
    if (opacity <= 0) return;
    painter.save();
    painter.setOpacity(opacity);
    HomeShadow::paintBetween(painter, QRectF(geometry()), 22, {black(0.28), 10, {0, 4}}, {black(0.42), 16, {0, 8}}, h);
    painter.restore();
}

void BentoCard::paintEvent(QPaintEvent*) {
    const double now = animator_.now();
    const double h = hover_.value(now);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, rect_.width(), rect_.height());
    const QRectF well = wellRect();
    const bool badgeAtRest = lit_.value(now) <= 0 && pressed_.value(now) <= 0;
    p.drawImage(QPointF(), cardBackground(box.size(), well, pictureRatio(p), badgeAtRest));

    // The header: title and badge in a row, the subtitle below.
    const double left = 16, top = well.bottom() + wellInset + 2;
    const QFont titleFont = uiFont(14.5, QFont::DemiBold);
    p.setFont(titleFont);
    p.setPen(Palette::text());
    const double rowHeight = 24;
    p.drawText(QRectF(left, top, box.width() - 2 * left - 30, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, title_);
    paintBadge(p, now);

    paintDetail(p, QRectF(left, top + rowHeight + 3, box.width() - 2 * left, 40), now);

    // Hovered, the border brightens: white over the resting border's white
    // adds up to the hovered strength.
    const double border = lerp(kBorderAtRest, kBorderHovered, h);
    if (border > kBorderAtRest) {
        p.setPen(QPen(white((border - kBorderAtRest) / (1 - kBorderAtRest)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 21.5));
    }
}

namespace {

// The detail wrapped to at most two lines; text beyond them ends the second
// with "…". `area`'s width is the lines' width, its top the first line's.
struct DetailLines {
    QTextLayout layout;
    bool cut = false;

    DetailLines(const QString& text, const QFont& font, const QRectF& area) : layout(text, font) {
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = area.top();
        int shown = 0;
        for (int line = 0; line < 2; ++line) {
            QTextLine row = layout.createLine();
            if (!row.isValid()) break;
            row.setLineWidth(area.width());
            row.setPosition(QPointF(area.left(), y));
            y += row.height();
            shown = row.textStart() + row.textLength();
        }
        layout.endLayout();
        cut = shown < text.size();
    }
    QString first() const {
        const QTextLine line = layout.lineAt(0);
        return layout.text().mid(line.textStart(), line.textLength());
    }
    QString rest() const { return layout.lineCount() > 1 ? layout.text().mid(layout.lineAt(1).textStart()) : QString(); }

    // From the second line on (all of it when `fromSecond` is false).
    void paint(QPainter& p, bool fromSecond) const {
        if (!fromSecond) layout.lineAt(0).draw(&p, {});
        if (layout.lineCount() < 2) return;
        const QTextLine second = layout.lineAt(1);
        if (!cut) {
            second.draw(&p, {});
            return;
        }
        const QFontMetricsF metrics(layout.font());
        p.setFont(layout.font());
        p.drawText(QRectF(second.x(), second.y(), second.width(), second.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(rest().simplified(), Qt::ElideRight, second.width()));
    }
};

// The detail's lines for `text` in `area`. Wrapping anew on every frame of
// an entrance cost as much as drawing the lines, so the few details on screen
// keep theirs; a hit moves to the back, so the last two asked for stay valid
// while a third is made.
const DetailLines& keptDetailLines(const QString& text, const QFont& font, const QRectF& area) {
    struct Kept {
        QString text;
        QFont font;
        QRectF area;
        std::unique_ptr<DetailLines> lines;
    };
    static std::deque<Kept> kept;
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
        return k.text == text && k.area == area && k.font == font;
    });
    if (found != kept.end()) {
        Kept hit = std::move(*found);
        kept.erase(found);
        kept.push_back(std::move(hit));
    } else {
        if (kept.size() >= 8) kept.pop_front();
        kept.push_back({text, font, area, std::make_unique<DetailLines>(text, font, area)});
    }
    return *kept.back().lines;
}

}  // namespace

// A changed number counts over 0.3 s: on the first line its digits roll while
// the rest stays; a change that rewraps the lines cross-fades instead.
void BentoCard::paintDetail(QPainter& p, const QRectF& area, double now) const {
    const QFont font = uiFont(11);
    p.setPen(Palette::muted());
    const double t = detail_.progress(now);
    const DetailLines& shown = keptDetailLines(detail_.text(), font, area);
    if (t >= 1) {
        shown.paint(p, false);
        return;
    }
    const DetailLines& was = keptDetailLines(detail_.previous(), font, area);
    if (was.rest() == shown.rest() && shown.layout.lineCount() > 0 && was.layout.lineCount() > 0) {
        const QTextLine line = shown.layout.lineAt(0);
        const QFontMetricsF metrics(font);
        p.setFont(font);
        p.save();
        p.setClipRect(QRectF(area.left(), line.y(), area.width(), line.height()));
        const double base = p.opacity();
        for (const RollingText::Run& run :
             RollingText::runs(was.first(), shown.first(), t, metrics, !sources_.reduceMotion())) {
            p.setOpacity(base * run.opacity);
            p.drawText(QPointF(line.x() + run.x, line.y() + line.ascent() + run.rise * metrics.height()), run.text);
        }
        p.restore();
        shown.paint(p, true);
        return;
    }
    const double base = p.opacity();
    p.setOpacity(base * (1 - t));
    was.paint(p, false);
    p.setOpacity(base * t);
    shown.paint(p, false);
    p.setOpacity(base);
}

void BentoCard::paintBadge(QPainter& p, double now) {
    const double lit = lit_.value(now), press = pressed_.value(now);
    if (lit <= 0 && press <= 0) return;  // the background holds it at rest
    paintOpenBadge(p, QRectF(0, 0, rect_.width(), rect_.height()), wellRect(), lit, press);
}

void BentoCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

void BentoCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    activate();
}

void BentoCard::activate() {
    pressThenAct(this, animator_, pressed_, *sources_.scheduler, 0.1, opens_, [this] {
        if (action_) action_();
    });
}

}  // namespace quillaro::app
