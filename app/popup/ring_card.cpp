/*
 * Paints one card of the ring at a closeness c, from a bare title at 0 to a full box with a
 * caption at 1. paint draws everything afresh, while paintMoving and the uncut paintHalo lay down
 * kept pictures, slightly scaled, which stay smooth when the painter is turned. Those pictures
 * depend on the pixel ratio and the colour scheme, so keepFor must run before they are used. texts
 * makes an entry's pictures on demand and keepOnly drops those of entries that have left.
 */
#include "app/popup/ring_card.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/kit/fitted_label.h"
#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/kept_shapes.h"
#include "app/look/picture.h"
#include "app/popup/ring_layout.h"

namespace quillaro::app {

namespace {

constexpr double kTextInset = 9;                                    // either side of the texts
constexpr double kTextWidth = RingLayout::cardWidth - 2 * kTextInset;
constexpr double kShadowRoom = 12;                                  // round the box's picture
constexpr double kTextRoom = 1;  // clear pixels round a text's picture, which smooth its turned edges
// A bare title's plate: its letters grown by a reach and softened, in the
// card's fill; softened little, so that its edge stays crisp at 2× and the
// grey letters on it read.
constexpr double kHaloReach = 1.5;
constexpr double kHaloBlur = 0.6;
// How far the plate reaches past the title's picture on each side: 1.5 + 0.6 = 2.1.
constexpr double kHaloRoom = kHaloReach + kHaloBlur;
constexpr double kHaloOpacity = 0.92;
// A bare title's plate in a cut window: round its line, this far out on each side.
constexpr double kPlatePadding = 5;

// Grows from 12.5 at the back to 13 at the front, with 12.75 halfway.
double titleSize(double c) { return 12.5 + 0.5 * c; }
// Which of the two kept sizes stands in for c: 0.5 still takes the back one, anything above it the
// front one. titleFont changes its weight at the same point, and the two must agree or a picture
// would show the wrong weight.
double restCloseness(double c) { return c > 0.5 ? 1 : 0; }

QFont captionFont() { return uiFont(9.5, QFont::Medium); }

// A font's line height, measured once for each font: the cards' boxes are
// laid out on every frame of the ring.
double lineHeight(const QFont& font) {
    // Each thread has its own map, so no lock is needed.
    thread_local std::map<QString, double> measured;
    const QString key = font.key();
    const auto kept = measured.find(key);
    if (kept != measured.end()) return kept->second;
    // Title sizes follow c, so a moving card can bring ever new fonts; emptying the map at 16
    // keeps it small at the cost of measuring again.
    if (measured.size() >= 16) measured.clear();
    return measured[key] = QFontMetricsF(font).height();
}

void drawBox(QPainter& painter, const QRectF& card, double c, const SpotTheme& theme) {
    const QPainterPath shape = continuousRoundedRect(card, 9.9);
    paintBlurredShadow(painter, shape, fadedBy(theme.shadowColor(), 0.5 * c), 4.5, {0, 1.8});
    paintKeptShape(painter, shape, fadedBy(theme.cardFill(), c));
    // Set in by half the pen's width so that the 1 wide border lies wholly inside the card; the
    // corner shrinks by the same half, from 9.9 to 9.4, to stay parallel to the edge.
    paintKeptShape(painter, continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 9.4), Qt::transparent,
                   QPen(fadedBy(theme.cardBorder(), c), 1));
}

void drawTitle(QPainter& painter, const DialEntry& entry, const QRectF& line, const QFont& font,
               const SpotTheme& theme) {
    painter.setFont(font);
    painter.setPen(theme.primaryText());
    paintLine(painter, line, Qt::AlignLeft | Qt::AlignVCenter, RingLayout::title(entry));
}

// The caption, cut to `line` (it folds away from its bottom).
void drawCaption(QPainter& painter, const DialEntry& entry, const QRectF& line, const SpotTheme& theme) {
    painter.save();
    // Intersecting keeps a clip the caller has already set.
    painter.setClipRect(line, Qt::IntersectClip);
    const QFont font = captionFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    double x = line.left();
    for (const auto& piece : RingLayout::caption(entry, theme)) {
        painter.setPen(piece.color);
        // Text drawn at a point stands on its baseline, hence the ascent below the line's top.
        // Each piece starts where the one before it ended.
        painter.drawText(QPointF(x, line.top() + metrics.ascent()), piece.text);
        x += metrics.horizontalAdvance(piece.text);
    }
    painter.restore();
}

// Called with c at 0 or 1 only; sizes between them are reached by scaling the picture.
QImage titlePicture(const DialEntry& entry, double c, const SpotTheme& theme, qreal ratio) {
    const double height = RingCard::titleHeight(c);
    QImage image = clearPicture(QSizeF(kTextWidth + 2 * kTextRoom, height + 2 * kTextRoom), ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawTitle(painter, entry, QRectF(kTextRoom, kTextRoom, kTextWidth, height), RingCard::titleFont(c), theme);
    return image;
}

// The plate under a title's picture: the letters grown by the reach all
// round, blurred, filled with `plate`; kHaloRoom larger on every side.
QImage haloPicture(const QImage& title, const QColor& plate) {
    const qreal ratio = title.devicePixelRatio();
    const QSizeF size = title.deviceIndependentSize() + QSizeF(2 * kHaloRoom, 2 * kHaloRoom);
    QImage grown = clearPicture(size, ratio);
    {
        // The inner block ends this painter before the blur reads the picture.
        QPainter painter(&grown);
        constexpr int kCopies = 12;
        // Thirteen copies: twelve on a circle of 1.5, one every 30 degrees, and the last in the
        // centre, which fills the middle of the letters.
        for (int i = 0; i <= kCopies; ++i) {
            const double angle = 2 * std::numbers::pi * i / kCopies, reach = i == kCopies ? 0 : kHaloReach;
            painter.drawImage(QPointF(kHaloRoom + reach * std::cos(angle), kHaloRoom + reach * std::sin(angle)), title);
        }
    }
    // The blur is counted in the picture's own pixels: 0.6 becomes 1.2 at a ratio of 2.
    const QImage soft = blurAlphaMask(grown, kHaloBlur * ratio);
    QImage halo = clearPicture(size, ratio);
    // The whole picture is filled with the opaque colour, then DestinationIn keeps it only as far
    // as the blurred letters cover it. The plate colour's own alpha is dropped; paintHalo sets the
    // opacity.
    halo.fill(QColor(plate.red(), plate.green(), plate.blue()));
    QPainter painter(&halo);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(), soft);
    return halo;
}

}  // namespace

QFont RingCard::titleFont(double c) { return uiFont(titleSize(c), c > 0.5 ? QFont::DemiBold : QFont::Medium); }

double RingCard::captionLine() {
    // Rounded up to a whole number, but at least 10.8: a measured 10.3 gives 11, and 9.6 gives
    // 10.8.
    return std::max(10.8, std::ceil(lineHeight(captionFont())));
}

// Measures the font only at the two kept sizes and scales the result, so a moving card needs no
// new font on each frame and the height matches its scaled picture. At c = 0.25 the back title's
// line is multiplied by 12.625 / 12.5 = 1.01.
double RingCard::titleHeight(double c) {
    const double rest = restCloseness(c);
    return lineHeight(titleFont(rest)) * titleSize(c) / titleSize(rest);
}

void RingCard::paint(QPainter& painter, const DialEntry& entry, const QRectF& card, double c, const SpotTheme& theme,
                     bool texts) {
    paintBox(painter, card, c, theme);
    if (texts) paintTexts(painter, entry, card, c, theme);
}

void RingCard::paintBox(QPainter& painter, const QRectF& card, double c, const SpotTheme& theme) {
    if (c > 0) drawBox(painter, card, c, theme);
}

void RingCard::paintTexts(QPainter& painter, const DialEntry& entry, const QRectF& card, double c,
                          const SpotTheme& theme) {
    const QFont font = titleFont(c);
    const double titleLine = lineHeight(font);
    const QPointF text(card.left() + kTextInset, card.top() + padding);
    drawTitle(painter, entry, QRectF(text, QSizeF(kTextWidth, titleLine)), font, theme);
    // The caption unfolds with c: a line of 12 shows 6 at c = 0.5, and at 0.04 its 0.48 is too
    // little to draw.
    const double captionHeight = captionLine() * c;
    if (captionHeight <= 0.5) return;
    painter.save();
    // Multiplied into the painter's present opacity, so that a fade set by the caller still
    // counts.
    painter.setOpacity(painter.opacity() * c);
    drawCaption(painter, entry, QRectF(text.x(), text.y() + titleLine + lineGap, kTextWidth, captionHeight), theme);
    painter.restore();
}

void RingCard::paintMoving(QPainter& painter, const DialEntry& entry, const QRectF& card, double c,
                           const SpotTheme& theme) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Must come before box_ is tested below, so that a box in another scheme or pixel ratio is
    // dropped and drawn again.
    keepFor(ratio, theme);
    painter.save();
    // The pictures' clear borders smooth their turned edges; an antialiased
    // turned image would be cut into many small spans, each fanned out over
    // threads.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double opacity = painter.opacity();

    if (c > 0) {
        // The front card's box, its top half and its bottom half laid at the
        // card's own height: only its straight sides are dropped.
        const double restHeight = 2 * padding + titleHeight(1) + lineGap + captionLine();
        const double width = RingLayout::cardWidth + 2 * kShadowRoom;
        // Drawn once at full strength and at the front card's height, and shared by all entries;
        // the opacity set below fades it by c.
        if (box_.isNull()) {
            box_ = clearPicture(QSizeF(width, restHeight + 2 * kShadowRoom), ratio);
            QPainter p(&box_);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(kShadowRoom, kShadowRoom + restHeight / 2);
            drawBox(p, QRectF(0, -restHeight / 2, RingLayout::cardWidth, restHeight), 1, theme);
        }
        // With a front height of 50 and a card 40 high, each half is 20 + 12 = 32: the picture is
        // 74 high, 64 of it is used and the 10 in its middle are left out. The corners and the
        // shadow keep their shape, where squeezing the picture would distort them.
        const double half = std::min(card.height(), restHeight) / 2 + kShadowRoom;
        const double middle = card.center().y();
        painter.setOpacity(opacity * c);
        drawInBands(painter, QRectF(card.left() - kShadowRoom, middle - half, width, half), box_,
                    QRectF(0, 0, width * ratio, half * ratio));
        // The lower half is counted up from the picture's bottom edge. Source rectangles are in
        // the picture's pixels, hence the ratio, while targets are in the painter's units.
        drawInBands(painter, QRectF(card.left() - kShadowRoom, middle, width, half), box_,
                    QRectF(0, box_.height() - half * ratio, width * ratio, half * ratio));
    }

    const Texts& kept = texts(entry, theme, ratio);
    const double rest = restCloseness(c);
    const QImage& title = rest > 0 ? kept.frontTitle : kept.backTitle;
    // The nearer of the two sizes is taken, so the scaling stays within 2 percent: at c = 0.5 it
    // is 12.75 / 12.5 = 1.02, and at 0.6 it is 12.8 / 13, about 0.985.
    const double scale = titleSize(c) / titleSize(rest);
    const QPointF text(card.left() + kTextInset, card.top() + padding);
    painter.setOpacity(opacity);
    // The picture's clear border is scaled with it, so the start is moved back by the scaled
    // border to put the letters at `text`.
    drawInBands(painter, QRectF(text - QPointF(kTextRoom, kTextRoom) * scale, title.deviceIndependentSize() * scale),
                title);
    const double captionHeight = captionLine() * c;
    if (captionHeight > 0.5) {
        // Cuts the caption's picture from the bottom instead of squeezing it, so that it folds
        // away as drawCaption's clip makes it do.
        const QRectF shown(0, 0, kept.captionPicture.width(), (kTextRoom + captionHeight) * ratio);
        painter.setOpacity(opacity * c);
        drawInBands(painter,
                    QRectF(text.x() - kTextRoom, text.y() + titleHeight(c) + lineGap - kTextRoom,
                           kTextWidth + 2 * kTextRoom, kTextRoom + captionHeight),
                    kept.captionPicture, shown);
    }
    painter.restore();
}

// Has to be painted before the title to lie under it. It fades out as the box fades in: at c =
// 0.25 its opacity is 0.75 * 0.92 = 0.69, and at 1 the box alone carries the title.
void RingCard::paintHalo(QPainter& painter, const DialEntry& entry, const QRectF& card, double c,
                         const SpotTheme& theme, bool cut) {
    if (c >= 1) return;
    if (cut) {
        const QFont font = titleFont(c);
        // The plate is as wide as the title, but no wider than the line the title is given.
        const double width = std::min(kTextWidth, QFontMetricsF(font).horizontalAdvance(RingLayout::title(entry)));
        const QRectF line(card.left() + kTextInset, card.top() + padding, width, QFontMetricsF(font).height());
        // 5 out at the sides but only 2.5 above and below; the corner of half its height then
        // makes it a capsule.
        const QRectF plate = line.adjusted(-kPlatePadding, -kPlatePadding / 2, kPlatePadding, kPlatePadding / 2);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(painter.opacity() * (1 - c) * kHaloOpacity);
        paintKeptShape(painter, continuousRoundedRect(plate, plate.height() / 2), theme.cardFill());
        painter.restore();
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    keepFor(ratio, theme);
    const Texts& kept = texts(entry, theme, ratio);
    const double rest = restCloseness(c);
    const QImage& halo = rest > 0 ? kept.frontHalo : kept.backHalo;
    const double scale = titleSize(c) / titleSize(rest);
    const QPointF text(card.left() + kTextInset, card.top() + padding);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * (1 - c) * kHaloOpacity);
    // The letters lie 1 + 2.1 = 3.1 inside the plate's picture, so it starts that much before the
    // text, scaled like the title.
    drawInBands(painter,
                QRectF(text - QPointF(kTextRoom + kHaloRoom, kTextRoom + kHaloRoom) * scale,
                       halo.deviceIndependentSize() * scale),
                halo);
    painter.restore();
}

// The pictures hold finished pixels and colours, so a new ratio or scheme makes all of them
// useless at once.
void RingCard::keepFor(qreal ratio, const SpotTheme& theme) {
    if (ratio == ratio_ && theme.scheme == scheme_) return;
    box_ = QImage();
    texts_.clear();
    ratio_ = ratio;
    scheme_ = theme.scheme;
}

// An entry's pictures are kept under its id and made again when its title or its caption changes.
// The result refers into texts_, so it must not be held past the next call that remakes or drops
// that entry.
const RingCard::Texts& RingCard::texts(const DialEntry& entry, const SpotTheme& theme, qreal ratio) {
    QString title = RingLayout::title(entry);
    std::vector<RingLayout::CaptionPiece> caption = RingLayout::caption(entry, theme);
    auto found = texts_.find(entry.id);
    if (found != texts_.end() && found->second.title == title && found->second.caption == caption) return found->second;
    QImage front = titlePicture(entry, 1, theme, ratio), back = titlePicture(entry, 0, theme, ratio);
    // Made before the title pictures are moved into the record below.
    QImage frontHalo = haloPicture(front, theme.cardFill()), backHalo = haloPicture(back, theme.cardFill());
    Texts made{std::move(title),
               std::move(caption),
               std::move(front),
               std::move(back),
               clearPicture(QSizeF(kTextWidth + 2 * kTextRoom, captionLine() + 2 * kTextRoom), ratio),
               std::move(frontHalo),
               std::move(backHalo)};
    QPainter painter(&made.captionPicture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn at its full height whatever c is; paintMoving cuts it to the height it shows.
    drawCaption(painter, entry, QRectF(kTextRoom, kTextRoom, kTextWidth, captionLine()), theme);
    // The painter must let go of the caption's picture before the record that holds it is moved
    // into the map.
    painter.end();
    return texts_.insert_or_assign(entry.id, std::move(made)).first->second;
}

// Drops the pictures of entries that are not in the list, so an empty list drops them all; the
// shared box stays.
void RingCard::keepOnly(const std::vector<DialEntry>& entries) {
    std::erase_if(texts_, [&entries](const auto& kept) {
        return std::none_of(entries.begin(), entries.end(), [&kept](const DialEntry& e) { return e.id == kept.first; });
    });
}

}  // namespace quillaro::app
