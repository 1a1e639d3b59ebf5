// RingCard: one name card of the popup's ring, drawn upright about the middle
// of its leading edge (the painter turns it): its box (shadow, fill, outline),
// its title and its caption, each for the card's closeness to the selection.
// While the ring turns, the closeness changes on every frame; the card then
// draws the pictures it keeps of those parts at rest, scaled and turned,
// rather than laying its texts out at a new size each frame. At rest it is
// always drawn directly, so a still card stays as crisp as its text. A bare
// title (away from the selection) lies on a soft plate of the card's fill.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <map>
#include <vector>

#include "app/look/draw_in_bands.h"
#include "app/popup/dial_entry.h"
#include "app/popup/ring_layout.h"
#include "app/popup/spot_theme.h"

class QPainter;

namespace quillaro::app {

class RingCard {
public:
    static QFont titleFont(double closeness);
    // The title line's height: the rest font's own, scaled with the font size
    // in between.
    static double titleHeight(double closeness);
    static constexpr double padding = 4.5;  // above the title and under the caption
    static constexpr double lineGap = 0.9;  // between the title and the caption
    // The caption's line: the font's own height, descenders included, made
    // whole (at least the card's 10.8). A whole line keeps the texts of a
    // turning ring's pictures on the pixels the resting ring draws them on.
    static double captionLine();

    // The card in `card` (its box about the leading edge's middle), drawn now;
    // without `texts`, its box alone (for a frame that repaints only beside them).
    static void paint(QPainter& painter, const DialEntry& entry, const QRectF& card, double closeness,
                      const SpotTheme& theme, bool texts = true);
    // Its box alone (nothing away from the selection), and its texts alone.
    static void paintBox(QPainter& painter, const QRectF& card, double closeness, const SpotTheme& theme);
    static void paintTexts(QPainter& painter, const DialEntry& entry, const QRectF& card, double closeness,
                           const SpotTheme& theme);
    // The same card from the kept pictures of `entry` (built on first use);
    // only for a card of the ring's own width, without an actions row.
    void paintMoving(QPainter& painter, const DialEntry& entry, const QRectF& card, double closeness,
                     const SpotTheme& theme);
    // The soft plate in the card's fill colour that lies under a bare title
    // (a card away from the selection has no box), so that it reads on any
    // desktop, dark or light. It gives way to the box as the card nears the
    // selection; drawn before the card. In a window cut to whole pixels (no
    // compositor), where a soft edge turns into a ragged one, the plate is a
    // rounded box round the title's line, which keeps its letters' smooth
    // edges inside a clean outline.
    void paintHalo(QPainter& painter, const DialEntry& entry, const QRectF& card, double closeness,
                   const SpotTheme& theme, bool cut);
    // Forgets the pictures of entries no longer shown.
    void keepOnly(const std::vector<DialEntry>& entries);

private:
    struct Texts {
        QString title;
        std::vector<RingLayout::CaptionPiece> caption;
        QImage frontTitle;
        QImage backTitle;
        QImage captionPicture;
        QImage frontHalo;
        QImage backHalo;
    };
    const Texts& texts(const DialEntry& entry, const SpotTheme& theme, qreal ratio);
    // Forgets every picture once the ratio or the scheme they were drawn for changes.
    void keepFor(qreal ratio, const SpotTheme& theme);

    QImage box_;
    std::map<QString, Texts> texts_;  // by entry id; rebuilt when its texts change
    // What every picture was drawn for.
    qreal ratio_ = 0;
    ColorScheme scheme_ = ColorScheme::light;
};

}  // namespace quillaro::app
