// RingView: paints the ring of entries for the selection position, reveal,
// hover and selection bump the popup hands it: the track, the dots between
// entries, and each entry's face (its mascot, desaturated away from the
// selection, with its glow, status dot and count badge) and name card. The
// popup's canvas animates the numbers and does the hit testing; this view
// only draws. The faces keep moving while any is shown (not under reduce
// motion): only their boxes are painted again for that. A change repaints
// only what the ring covered and what it covers now.
#pragma once

#include <QImage>
#include <QRegion>
#include <QTransform>
#include <QWidget>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "app/kit/animator.h"
#include "app/look/centred_line.h"
#include "app/look/device_place.h"
#include "app/look/kept_drawing.h"
#include "app/look/kept_pictures.h"
#include "app/mascot/mascot.h"
#include "app/popup/dial_entry.h"
#include "app/popup/ring_card.h"
#include "app/popup/ring_layout.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

using RingLayoutItem = quillaro::app::RingLayout::Item;

class RingView : public QWidget {
    Q_OBJECT
public:
    explicit RingView(Mascot::Sources sources = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {891, 409}; }

    void setEntries(std::vector<quillaro::app::DialEntry> entries);
    void setPos(double pos);
    double pos() const { return pos_; }
    void setReveal(double reveal);
    double reveal() const { return reveal_; }
    void setHover(std::optional<int> hover);
    void setPop(double pop);
    void setScheme(quillaro::app::ColorScheme scheme);
    // Room in the card of entry `index` for its actions row of `size`, as far
    // as the row has come in (0 none, 1 all).
    void setActions(std::optional<int> index, QSizeF size, double presence);
    // Where the actions row's top left goes now, in the ring's coordinates;
    // none while the entry is not built.
    std::optional<QPointF> actionsOrigin() const;
    // How far the face of `index` is lifted by the pointer (springs both ways).
    double liftOf(int index) const;
    // What the ring covered when last asked and what it covers now: all that a
    // change of its numbers paints again. An animator that moves them asks it
    // on each of its frames.
    QRegion changedArea();

    // The hover lift springs in and out.
    static Animation liftMotion() { return Animation::spring(0.3, 0.65); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // An entry's card: its box about the middle of its leading edge, and its
    // lines' heights.
    struct CardBox {
        QRectF rect;
        double titleHeight = 0;
        double captionHeight = 0;
    };
    CardBox cardBox(const RingLayoutItem& item, int index) const;
    std::optional<RingLayoutItem> itemAt(int index) const;
    // A face drawn for where it lands on the device.
    struct FacePicture {
        QImage picture;
        DevicePlace place;
    };
    // The pictures of the faces of `items`, drawn at once for a painter
    // whose transform to its device is `toDevice`.
    std::vector<FacePicture> drawFaces(const std::vector<RingLayoutItem>& items, const QTransform& toDevice,
                                       double now);
    // From a face's own coordinates, its corner at the origin, to the ring's.
    static QTransform facePlace(const RingLayoutItem& item);
    // The mascot overflows the face's frame by 5 % on each side.
    static double faceSide(const RingLayoutItem& item) { return 1.1 * item.size; }
    // Where an entry's face is drawn, and where all the faces are: all that their motion changes.
    static QRect faceBox(const RingLayoutItem& item);
    QRegion facesArea() const;
    // Whatever an entry's face draws (its glow, dot and badge too) lies inside this.
    static QRect faceBounds(const RingLayoutItem& item);
    // From the card's own coordinates to the ring's: turned about the middle of its leading edge.
    static QTransform cardPlace(const RingLayoutItem& item);
    // The card's box with `room` round it, as the card is turned.
    QRect cardBounds(const RingLayoutItem& item, const QMarginsF& room) const;
    // An entry's face with its glow behind it and its dot and badge on it.
    void paintFace(QPainter& painter, const quillaro::app::DialEntry& entry, const RingLayoutItem& item,
                   const FacePicture& face);
    // The painter moved to the face's centre, at its scale and the entry's opacity.
    static void standAtFace(QPainter& painter, const RingLayoutItem& item);
    void paintGlowBehind(QPainter& painter, const quillaro::app::DialEntry& entry, const RingLayoutItem& item);
    static void paintFacePicture(QPainter& painter, const RingLayoutItem& item, const FacePicture& face);
    // Its dot and its count's badge, with or without the count's digits.
    void paintMarks(QPainter& painter, const quillaro::app::DialEntry& entry, const RingLayoutItem& item,
                    bool digits = true);
    void paintBadgeDigits(QPainter& painter, const quillaro::app::DialEntry& entry, const RingLayoutItem& item) const;
    // Without `texts`, its box alone.
    void paintCard(QPainter& painter, const quillaro::app::DialEntry& entry, const RingLayoutItem& item, bool texts,
                   bool cut);
    // The entry's face (none: left as it is) and its card, where they meet
    // `area`. In a cut window (no compositor) an entry that fades is drawn
    // whole and taken that far towards the bar's fill.
    void paintEntry(QPainter& painter, const quillaro::app::DialEntry& entry, const RingLayoutItem& item,
                    const FacePicture* face, const QRegion& area, bool cut);
    // All an entry draws, in the ring's coordinates.
    QRect entryBounds(const RingLayoutItem& item) const;
    // Between whole positions the ring is turning: its track, glows and cards
    // are drawn from pictures, scaled and turned.
    bool turning() const;
    // A translucent colour as it shows over the bar's fill, made opaque.
    QColor overBar(const QColor& color) const;
    const QImage& glowPicture(const QColor& tint);
    QSizeF badgeSize(const quillaro::app::DialEntry& entry) const;
    void paintBadge(QPainter& painter, const quillaro::app::DialEntry& entry, QPointF centre, bool digits) const;
    void paintDigits(QPainter& painter, const quillaro::app::DialEntry& entry, const QRectF& badge) const;
    // The digits of `count` laid out as `painter` lays them out, kept from frame to frame.
    const quillaro::app::CentredLine& badgeLine(const QString& count, const QPainter& painter) const;
    const QImage& badgePicture(const quillaro::app::DialEntry& entry);
    void updateMotion();
    void updateLifts();
    // The canvas the ring covers now: its track, its dots and its entries.
    QRegion paintedArea() const;
    void repaintChange() { update(changedArea()); }

    // What an entry at rest draws beside its moving face (its dot and its
    // badge, its card's texts), kept while it stays the same.
    struct RestingKey {
        RingLayoutItem item;
        QRgb tint = 0;
        int count = 0;
        int needing = 0;
        quillaro::app::SessionStatus status{};
        bool isAgent = false;
        QString title;
        std::vector<RingLayout::CaptionPiece> caption;
        QRectF box;
        int scheme = 0;
        bool cut = false;
        bool operator==(const RestingKey&) const = default;
    };
    RestingKey restingKey(const quillaro::app::DialEntry& entry, const RingLayoutItem& item, bool cut) const;
    struct RestingEntry {
        KeptDrawing<RestingKey> marks;
        KeptDrawing<RestingKey> texts;
        KeptDrawing<RestingKey> faded;  // in a cut window, fading in or out
    };
    // An entry at rest in a cut window, part way in: without a compositor
    // no fading shows, and it is taken towards the bar's fill instead.
    void paintFadedAtRest(QPainter& painter, const quillaro::app::DialEntry& entry, const RingLayoutItem& item,
                          const FacePicture* face, const QRegion& area);
    // Takes what `painter` drew under `over` `amount` of the way towards the
    // bar's fill: a cut window shows no fading.
    void fadeTowardsBar(QPainter& painter, const QRectF& over, double amount) const;
    // Its box straight, as the card's picture may not be kept whole (its shadow would come out fainter).
    void paintRestingCard(QPainter& painter, const quillaro::app::DialEntry& entry, const RingLayoutItem& item,
                          bool cut, const RestingKey& key, RestingEntry& resting);

    Mascot::Sources sources_;
    MascotArt::Layout layout_;
    Animator animator_;
    std::vector<quillaro::app::DialEntry> entries_;
    std::map<QString, MascotTimeline> timelines_;  // by entry id, so a face keeps its motion
    double pos_ = 0;
    double reveal_ = 0;
    std::optional<int> hover_;
    double pop_ = 0;
    QRegion covered_;  // what the last repaint asked for covered
    quillaro::app::SpotTheme theme_;
    quillaro::app::RingCard card_;
    std::map<QString, RestingEntry> resting_;  // by entry id
    // Pictures of what a turning ring draws scaled and turned.
    KeptPictures<std::tuple<double, int, qreal>> tracks_;         // extent, scheme, ratio
    KeptPictures<std::tuple<QRgb, qreal>> glows_;                 // tint at full strength, ratio
    KeptPictures<std::tuple<int, QRgb, int, qreal>> badges_;      // count, tint, scheme, ratio
    mutable std::vector<quillaro::app::CentredLine> badgeLines_;
    mutable std::map<int, QSizeF> badgeSizes_;  // by count
    std::map<QString, AnimatedValue> lifts_;  // by entry id
    std::optional<int> actionsIndex_;
    QSizeF actionsSize_;
    double actionsPresence_ = 0;
};

}  // namespace quillaro::app
