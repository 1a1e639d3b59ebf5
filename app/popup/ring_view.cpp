#include "app/popup/ring_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "app/base/monotonic_clock.h"
#include "app/look/centred_line.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/picture.h"
#include "app/look/draw_on_pool.h"
#include "app/mascot/avatar_store.h"
#include "app/mascot/mascot_drawing.h"
#include "app/popup/ring_card.h"
#include "app/popup/ring_layout.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

namespace {

Mascot::Sources resolved(Mascot::Sources sources) {
    if (!sources.player) sources.player = &AvatarStore::player();
    if (!sources.clock) sources.clock = &MonotonicClock::shared();
    if (!sources.gate) sources.gate = &MotionGate::shared();
    return sources;
}

// Pulls every pixel's colour towards its grey by 1 − `saturation`.
void desaturate(QImage& image, double saturation) {
    if (saturation >= 1) return;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0) continue;  // most of a face's picture: clear stays clear
            const double g = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            const auto mix = [&](int c) {
                return std::clamp(int(std::lround(g + saturation * (c - g))), 0, qAlpha(p));
            };
            line[x] = qRgba(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)), qAlpha(p));
        }
    }
}

QFont badgeFont() { return uiFont(8.55, QFont::Bold); }

// The counts on agents' faces whose badges are kept measured and laid out:
// a few agents', each as it changes.
constexpr size_t kKeptCounts = 8;

// Frames a second of the ring's faces, small faces all.
constexpr double kFaceRate = 30;

void paintGlow(QPainter& painter, const QColor& color, double radius) {
    QRadialGradient glow(QPointF(), radius);
    glow.setColorAt(0, color);
    glow.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(), radius, radius);
}

}  // namespace

RingView::RingView(Mascot::Sources sources, QWidget* parent)
    : QWidget(parent),
      sources_(resolved(sources)),
      layout_(MascotArt::layout(sources_.player->definition())),
      animator_(this, sources_.clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
    animator_.setArea([this] { return changedArea(); });
    animator_.setSteadyArea([this] { return facesArea(); });
    // The faces move at a small face's rate, on its beat: with the bar's
    // face, one frame of the window for both.
    animator_.setSteadyInterval(Mascot::frameInterval(kFaceRate));
}

void RingView::setEntries(std::vector<DialEntry> entries) {
    // The canvas sets them again on each change of the popup: the same ones repaint nothing.
    if (entries == entries_) return;
    const double now = animator_.now();
    std::map<QString, MascotTimeline> kept;
    for (const auto& e : entries) {
        auto found = timelines_.find(e.id);
        MascotTimeline timeline = found != timelines_.end() ? found->second : MascotTimeline(e.mood);
        timeline.setMood(e.mood, now);
        kept.insert_or_assign(e.id, timeline);
    }
    timelines_ = std::move(kept);
    entries_ = std::move(entries);
    card_.keepOnly(entries_);
    std::erase_if(resting_, [&](const auto& resting) {
        const auto shown = [&](const DialEntry& e) { return e.id == resting.first; };
        return std::none_of(entries_.begin(), entries_.end(), shown);
    });
    updateLifts();
    updateMotion();
    repaintChange();
}

void RingView::setPos(double pos) {
    if (pos == pos_) return;
    pos_ = pos;
    updateLifts();
    updateMotion();
    repaintChange();
}

void RingView::setReveal(double reveal) {
    if (reveal == reveal_) return;
    reveal_ = reveal;
    updateMotion();
    repaintChange();
}

void RingView::setHover(std::optional<int> hover) {
    if (hover == hover_) return;
    hover_ = hover;
    updateLifts();
    repaintChange();
}

void RingView::updateLifts() {
    std::map<QString, AnimatedValue> kept;
    for (int i = 0; i < int(entries_.size()); ++i) {
        const QString& id = entries_[size_t(i)].id;
        AnimatedValue lift = lifts_.count(id) ? lifts_.at(id) : AnimatedValue();
        // A hovered face that is not the selection lifts.
        const double target = hover_ == i && std::abs(i - pos_) > 0.5 ? 1 : 0;
        if (lift.target() != target) {
            if (sources_.gate->reduceMotion()) animator_.set(lift, target);
            else animator_.animate(lift, target, liftMotion());
        }
        kept.insert_or_assign(id, lift);
    }
    lifts_ = std::move(kept);
}

double RingView::liftOf(int index) const {
    if (index < 0 || index >= int(entries_.size())) return 0;
    const auto found = lifts_.find(entries_[size_t(index)].id);
    return found == lifts_.end() ? 0 : found->second.value(animator_.now());
}

void RingView::setActions(std::optional<int> index, QSizeF size, double presence) {
    if (actionsIndex_ == index && actionsSize_ == size && actionsPresence_ == presence) return;
    actionsIndex_ = index;
    actionsSize_ = size;
    actionsPresence_ = presence;
    repaintChange();
}

std::optional<RingLayoutItem> RingView::itemAt(int index) const {
    auto it = RingLayout::item(index, int(entries_.size()), pos_, reveal_, hover_, pop_);
    if (it) RingLayout::applyLift(*it, liftOf(index), pop_);
    return it;
}

RingView::CardBox RingView::cardBox(const RingLayoutItem& it, int index) const {
    const double c = it.closeness;
    CardBox box;
    box.titleHeight = RingCard::titleHeight(c);
    box.captionHeight = RingCard::captionLine() * c;
    double height = 2 * RingCard::padding + box.titleHeight + RingCard::lineGap + box.captionHeight;
    double width = RingLayout::cardWidth;
    if (actionsIndex_ == index && actionsPresence_ > 0) {
        // The row widens the card when it needs more than the card's width.
        const double shown = std::clamp(actionsPresence_, 0.0, 1.0);
        height += (RingLayout::actionsGap + actionsSize_.height()) * shown;
        width += std::max(0.0, actionsSize_.width() + 18 - width) * shown;
    }
    box.rect = QRectF(0, -height / 2, width, height);
    return box;
}

std::optional<QPointF> RingView::actionsOrigin() const {
    if (!actionsIndex_) return std::nullopt;
    const auto it = itemAt(*actionsIndex_);
    if (!it) return std::nullopt;
    const CardBox box = cardBox(*it, *actionsIndex_);
    const QPointF leading(it->cardCentre.x() - RingLayout::cardWidth / 2, it->cardCentre.y());
    return leading + QPointF(9, box.rect.top() + RingCard::padding + box.titleHeight + RingCard::lineGap +
                                    box.captionHeight + RingLayout::actionsGap);
}

void RingView::setPop(double pop) {
    if (pop == pop_) return;
    pop_ = pop;
    repaintChange();
}

void RingView::setScheme(ColorScheme scheme) {
    if (scheme == theme_.scheme) return;
    theme_ = SpotTheme{scheme};
    update();
}

void RingView::updateMotion() {
    const bool shown = !RingLayout::items(int(entries_.size()), pos_, reveal_).empty();
    animator_.setSteady(shown && !sources_.gate->reduceMotion());
}

QRegion RingView::paintedArea() const {
    QRegion area;
    if (RingLayout::trackExtent(reveal_) > 0) {
        const QPointF reach(RingLayout::radius + 2, RingLayout::radius + 2);
        area += QRectF(RingLayout::centre - reach, RingLayout::centre + reach).toAlignedRect();
    }
    const double dot = RingLayout::dotSize / 2 + 1;
    for (const auto& d : RingLayout::dots(int(entries_.size()), pos_, reveal_))
        area += QRectF(d.centre - QPointF(dot, dot), d.centre + QPointF(dot, dot)).toAlignedRect();
    for (int i = 0; i < int(entries_.size()); ++i) {
        const auto it = itemAt(i);
        if (!it) continue;
        // A title grown on its way to the front may pass its card's end.
        area += entryBounds(*it).united(cardBounds(*it, QMarginsF(13, 13, 40, 13)));
    }
    return area & rect();
}

QRegion RingView::changedArea() {
    const QRegion now = paintedArea();
    const QRegion changed = covered_.united(now);
    covered_ = now;
    return changed;
}

QRect RingView::faceBox(const RingLayoutItem& item) {
    // The face's picture is a whole number of pixels, a little over its side.
    const double half = faceSide(item) * item.scale / 2 + 1;
    const QPointF centre = item.centre - QPointF(0, item.rise);
    return QRectF(centre - QPointF(half, half), QSizeF(2 * half, 2 * half)).toAlignedRect();
}

QRect RingView::faceBounds(const RingLayoutItem& item) {
    // The glow reaches past the face; the status dot and the count's badge stand on its edge.
    const double reach = std::max(item.glowOpacity > 0 ? 0.85 * item.size : 0.0, 0.55 * item.size + 10) * item.scale;
    const QPointF centre = item.centre - QPointF(0, item.rise);
    return faceBox(item).united(QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect());
}

QRegion RingView::facesArea() const {
    QRegion area;
    for (int i = 0; i < int(entries_.size()); ++i)
        if (const auto it = itemAt(i)) area += faceBox(*it);
    return area;
}

QTransform RingView::cardPlace(const RingLayoutItem& item) {
    QTransform place;
    place.translate(item.cardCentre.x() - RingLayout::cardWidth / 2, item.cardCentre.y());
    place.rotate(item.cardRotation);
    return place;
}

QRect RingView::cardBounds(const RingLayoutItem& item, const QMarginsF& room) const {
    return cardPlace(item).mapRect(cardBox(item, item.index).rect.marginsAdded(room)).toAlignedRect();
}

void RingView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int n = int(entries_.size());
    // A cut window (no compositor) shows no fading: an entry shows whole,
    // as faint as it fades in the greys it takes over the bar's fill, and
    // without its glow; the track and the dots, too faint to pass the cut,
    // show solid in such greys.
    const bool cut = WindowShape::cutting(*this);

    // The track grows out of three o'clock towards both ends. A turning ring
    // keeps its track: it draws the picture it took at the first turning frame.
    const double extent = RingLayout::trackExtent(reveal_);
    if (extent > 0) {
        const QRectF circle(RingLayout::centre - QPointF(RingLayout::radius, RingLayout::radius),
                            QSizeF(2 * RingLayout::radius, 2 * RingLayout::radius));
        QPainterPath arc;
        arc.arcMoveTo(circle, extent);
        arc.arcTo(circle, extent, -2 * extent);  // Qt's angles turn the other way
        const auto drawTrack = [this, &arc](QPainter& p) {
            p.setOpacity(0.9);
            p.setPen(QPen(theme_.cardBorder(), 1, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(arc);
            p.setOpacity(1);
        };
        if (cut) {
            // Whole pixels, wide enough to fill each window pixel it crosses at any
            // ratio: an antialiased or thinner line would fall apart into specks.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            // The border's own faint colour would be lost against most desktops:
            // the dots' grey, fainter, over the bar's fill.
            painter.setPen(QPen(overBar(fadedBy(theme_.secondaryText(), 0.4)), 1.5));
            painter.drawPath(arc);
            painter.restore();
        } else if (!turning()) {
            drawTrack(painter);
        } else {
            // At whole pixels, so the arc falls on the device's pixels as it does drawn straight.
            const QRect area = circle.adjusted(-2, -2, 2, 2).toAlignedRect();
            const qreal ratio = devicePixelRatioF();
            const QImage& track =
                tracks_.get({extent, int(theme_.scheme), ratio}, area.size(), ratio, [&](QPainter& p) {
                    p.translate(-area.topLeft());
                    drawTrack(p);
                });
            painter.drawImage(area.topLeft(), track);
        }
    }

    painter.setPen(Qt::NoPen);
    for (const auto& dot : RingLayout::dots(n, pos_, reveal_)) {
        if (cut) {
            // Half in, as an entry: its full strength is 0.8.
            if (dot.opacity < 0.4) continue;
            painter.setBrush(overBar(fadedBy(theme_.secondaryText(), 0.8)));
        } else {
            painter.setBrush(fadedBy(theme_.secondaryText(), dot.opacity));
        }
        painter.drawEllipse(dot.centre, RingLayout::dotSize / 2, RingLayout::dotSize / 2);
    }

    // Only what lies in the area painted again: a frame of the faces alone
    // leaves the cards as they were, and one of a face beside the ring (the
    // bar's) draws none of the ring's.
    const QRegion& area = event->region();
    const double now = animator_.now();
    std::vector<RingLayoutItem> shown, faced;
    for (int i = 0; i < n; ++i) {
        auto it = itemAt(i);
        if (!it) continue;
        if (cut) it->glowOpacity = 0;
        shown.push_back(*it);
        if (area.intersects(faceBounds(*it))) faced.push_back(*it);
    }
    const std::vector<FacePicture> faces = drawFaces(faced, painter.deviceTransform(), now);
    size_t face = 0;
    for (const RingLayoutItem& it : shown) {
        const FacePicture* drawn = face < faced.size() && faced[face].index == it.index ? &faces[face++] : nullptr;
        paintEntry(painter, entries_[size_t(it.index)], it, drawn, area, cut);
    }
}

RingView::RestingKey RingView::restingKey(const DialEntry& entry, const RingLayoutItem& item, bool cut) const {
    return {item,
            entry.tint.rgba(),
            entry.count,
            entry.needing,
            entry.status,
            entry.isAgent,
            RingLayout::title(entry),
            RingLayout::caption(entry, theme_),
            cardBox(item, item.index).rect,
            int(theme_.scheme),
            cut};
}

void RingView::paintRestingCard(QPainter& painter, const DialEntry& entry, const RingLayoutItem& item, bool cut,
                                const RestingKey& key, RestingEntry& resting) {
    // Away from the selection a card has its title's plate and no box; at the
    // selection, its box and no plate: the box goes beneath the kept texts.
    const CardBox box = cardBox(item, item.index);
    painter.save();
    painter.setOpacity(item.visibility);
    painter.setTransform(cardPlace(item), true);
    RingCard::paintBox(painter, box.rect, item.closeness, theme_);
    resting.texts.paint(painter, key, box.rect.marginsAdded(QMarginsF(12, 12, 12, 12)),
                        [&](QPainter& p) {
                            card_.paintHalo(p, entry, box.rect, item.closeness, theme_, cut);
                            RingCard::paintTexts(p, entry, box.rect, item.closeness, theme_);
                        });
    painter.restore();
}

QRect RingView::entryBounds(const RingLayoutItem& item) const {
    // The face with its dot and badge, lifted and bumped.
    const double reach = item.size * item.scale;
    const QPointF face = item.centre - QPointF(0, item.rise);
    const QRectF bounds(face - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
    // The card with its shadow and its title's plate.
    return bounds.toAlignedRect().united(cardBounds(item, QMarginsF(12, 12, 12, 12)));
}

void RingView::paintEntry(QPainter& painter, const DialEntry& entry, const RingLayoutItem& item,
                          const FacePicture* face, const QRegion& area, bool cut) {
    // At rest (a card at or away from the selection, none on its way) all but
    // the faces stays as it is from frame to frame.
    const bool resting = !turning() && (item.closeness == 0 || item.closeness == 1);
    const bool faded = cut && item.visibility < 1;
    if (resting && faded) {
        paintFadedAtRest(painter, entry, item, face, area);
        return;
    }
    if (resting) {
        RestingEntry& kept = resting_[entry.id];
        const RestingKey key = restingKey(entry, item, cut);
        // (The glow is drawn straight: its faint colours, kept in a picture of
        // their own, would come out coarser.)
        if (face) {
            paintGlowBehind(painter, entry, item);
            paintFacePicture(painter, item, *face);
        }
        // The count's digits are drawn straight over the kept badge: text is
        // smoothed otherwise over the clear of a picture than over the face.
        if (area.intersects(faceBounds(item))) {
            kept.marks.paint(painter, key, faceBounds(item), [&](QPainter& p) { paintMarks(p, entry, item, false); });
            paintBadgeDigits(painter, entry, item);
        }
        if (area.intersects(cardBounds(item, QMarginsF(13, 13, 13, 13))))
            paintRestingCard(painter, entry, item, cut, key, kept);
        return;
    }
    if (!faded) {
        if (face) paintFace(painter, entry, item, *face);
        // The box's shadow reaches as far as its kept picture's room. The texts and a
        // back card's halo start a little inside its leading edge (where the face
        // comes closest), and a title grown on its way to the front may pass its end.
        if (area.intersects(cardBounds(item, QMarginsF(13, 13, 13, 13))))
            paintCard(painter, entry, item, area.intersects(cardBounds(item, QMarginsF(-1, 4, 40, 4))), cut);
        return;
    }
    const QRect bounds = entryBounds(item) & rect();
    if (!area.intersects(bounds)) return;
    // On the device's own pixels, a whole number of them from the window's
    // corner: its face lands on them as one drawn straight does.
    const QRect onDevice = painter.deviceTransform().mapRect(QRectF(bounds)).toAlignedRect();
    RingLayoutItem whole = item;
    whole.visibility = 1;
    const QImage layer = kept_drawing::drawn(painter, onDevice, [&](QPainter& p) {
        // A face outside the area painted again is left as it is.
        if (face) paintFace(p, entry, whole, *face);
        paintCard(p, entry, whole, true, cut);
        fadeTowardsBar(p, bounds, 1 - item.visibility);
    });
    kept_drawing::copy(painter, onDevice, layer);
}

void RingView::paintFadedAtRest(QPainter& painter, const DialEntry& entry, const RingLayoutItem& item,
                                const FacePicture* face, const QRegion& area) {
    // Drawn whole and taken as far towards the bar's fill as it fades, as
    // one picture would be: the face on its own, then all the rest over it.
    RingLayoutItem whole = item;
    whole.visibility = 1;
    const double towardsBar = 1 - item.visibility;
    if (face) {
        FacePicture fadedFace{face->picture.copy(), face->place};
        {
            QPainter p(&fadedFace.picture);
            fadeTowardsBar(p, fadedFace.picture.rect(), towardsBar);
        }
        paintFacePicture(painter, whole, fadedFace);
    }
    const QRect bounds = entryBounds(item);
    if (!area.intersects(bounds)) return;
    resting_[entry.id].faded.paint(painter, restingKey(entry, item, true), bounds, [&](QPainter& p) {
        paintMarks(p, entry, whole);
        paintCard(p, entry, whole, true, true);
        fadeTowardsBar(p, QRectF(bounds).adjusted(-2, -2, 2, 2), towardsBar);
    });
}

void RingView::fadeTowardsBar(QPainter& painter, const QRectF& over, double amount) const {
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(amount);
    painter.fillRect(over, theme_.barFill());
}

QTransform RingView::facePlace(const RingLayoutItem& item) {
    const double side = faceSide(item);
    return QTransform::fromTranslate(-side / 2, -side / 2) * QTransform::fromScale(item.scale, item.scale) *
           QTransform::fromTranslate(item.centre.x(), item.centre.y() - item.rise);
}

std::vector<RingView::FacePicture> RingView::drawFaces(const std::vector<RingLayoutItem>& items,
                                                       const QTransform& toDevice, double now) {
    struct Face {
        MascotFrame frame;
        double side;
        DevicePlace place;
        double saturation;
    };
    std::vector<Face> faces;
    for (const RingLayoutItem& it : items) {
        const DialEntry& entry = entries_[size_t(it.index)];
        MascotLook look;
        look.tint = entry.tint;
        look.seed = 0.3 + 0.7 * it.index;
        look.gaze = QSizeF(-0.7 * it.closeness, 0);
        MascotTimeline& tl = timelines_.try_emplace(entry.id, entry.mood).first->second;
        tl.setFixedAnimation(it.lift ? std::optional(AvatarAnimation::playful) : std::nullopt, now);
        faces.push_back({liveFrame(*sources_.player, tl, look, now, sources_.gate->reduceMotion()), faceSide(it),
                         devicePlace(facePlace(it) * toDevice, QPointF()), it.saturation});
    }
    std::vector<FacePicture> pictures(faces.size());
    const auto draw = [&] {
        for (size_t k = 0; k < faces.size(); ++k) {
            const Face& face = faces[k];
            FacePicture& drawn = pictures[k];
            drawn.place = face.place;
            drawn.picture = devicePicture(face.place, QSizeF(face.side, face.side));
            QPainter p(&drawn.picture);
            p.setRenderHint(QPainter::Antialiasing);
            standAtCorner(p, face.place);
            paintMascot(p, QSizeF(face.side, face.side), layout_, face.frame);
            p.end();
            desaturate(drawn.picture, face.saturation);
        }
    };
    // Each face's fills are many spans, which Qt fans out over its pool's
    // threads and waits for: all are drawn on that pool's thread at once,
    // where they are done in place.
    if (!faces.empty()) drawOnPool(draw);
    return pictures;
}

bool RingView::turning() const { return pos_ != std::round(pos_); }

QColor RingView::overBar(const QColor& color) const {
    QColor solid = color;
    solid.setAlphaF(1);
    return mixColors(theme_.barFill(), solid, color.alphaF());
}

const QImage& RingView::glowPicture(const QColor& tint) {
    const qreal ratio = devicePixelRatioF();
    // As large as the front face's glow grows, lifted and bumped.
    const double radius = 0.85 * 1.3 * RingLayout::faceSize * 1.5;
    return glows_.get({tint.rgba(), ratio}, QSizeF(2 * radius, 2 * radius), ratio, [&](QPainter& p) {
        p.translate(radius, radius);
        paintGlow(p, tint, radius);
    });
}

void RingView::standAtFace(QPainter& painter, const RingLayoutItem& item) {
    painter.setOpacity(item.visibility);
    painter.translate(item.centre - QPointF(0, item.rise));
    painter.scale(item.scale, item.scale);
    painter.setPen(Qt::NoPen);
}

void RingView::paintFace(QPainter& painter, const DialEntry& entry, const RingLayoutItem& item,
                         const FacePicture& face) {
    paintGlowBehind(painter, entry, item);
    paintFacePicture(painter, item, face);
    paintMarks(painter, entry, item);
}

void RingView::paintGlowBehind(QPainter& painter, const DialEntry& entry, const RingLayoutItem& item) {
    if (item.glowOpacity <= 0) return;
    painter.save();
    standAtFace(painter, item);
    const double radius = 0.85 * item.size;
    if (turning()) {
        // A turned and scaled picture: antialiased, it would be cut into many
        // small spans, each fanned out over threads.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(item.visibility * item.glowOpacity);
        drawInBands(painter, QRectF(-radius, -radius, 2 * radius, 2 * radius), glowPicture(entry.tint));
    } else {
        paintGlow(painter, fadedBy(entry.tint, item.glowOpacity), radius);
    }
    painter.restore();
}

void RingView::paintFacePicture(QPainter& painter, const RingLayoutItem& item, const FacePicture& face) {
    painter.save();
    standAtFace(painter, item);
    const double side = faceSide(item);
    drawAtDevicePlace(painter, face.picture, face.place, QPointF(-side / 2, -side / 2));
    painter.restore();
}

void RingView::paintMarks(QPainter& painter, const DialEntry& entry, const RingLayoutItem& item, bool digits) {
    painter.save();
    standAtFace(painter, item);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = item.size;
    if (RingLayout::urgent(entry)) {
        const QPointF at(0.34 * size, -0.34 * size);
        painter.setBrush(theme_.barFill());
        painter.drawEllipse(at, 4.05 + 2, 4.05 + 2);
        painter.setBrush(RingLayout::statusColor(entry.needing >= 1 ? entry.status : SessionStatus::error));
        painter.drawEllipse(at, 4.05, 4.05);
    }
    if (entry.isAgent) {
        const QPointF at(0.36 * size, 0.36 * size);
        if (!turning()) {
            paintBadge(painter, entry, at, digits);
        } else {
            // Scaled from a picture: antialiased, it would be cut into many small spans.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QImage& badge = badgePicture(entry);
            const QSizeF shown = badge.deviceIndependentSize();
            drawInBands(painter, QRectF(at - QPointF(shown.width(), shown.height()) / 2, shown), badge);
        }
    }
    painter.restore();
}

// The count on an agent's face, about `centre`; its ring reaches 0.8 past the box.
QSizeF RingView::badgeSize(const DialEntry& entry) const {
    // Measured once for each count: measuring lays the digits out again.
    const auto kept = badgeSizes_.find(entry.count);
    if (kept != badgeSizes_.end()) return kept->second;
    if (badgeSizes_.size() >= kKeptCounts) badgeSizes_.clear();
    const double digits = QFontMetricsF(badgeFont()).horizontalAdvance(QString::number(entry.count));
    return badgeSizes_[entry.count] = {std::max(14.4, digits + 2 * 4.05), 14.4};
}

void RingView::paintBadge(QPainter& painter, const DialEntry& entry, QPointF centre, bool digits) const {
    const QSizeF size = badgeSize(entry);
    const QRectF badge(centre - QPointF(size.width(), size.height()) / 2, size);
    painter.setPen(QPen(theme_.barFill(), 1.6));
    painter.setBrush(entry.tint);
    painter.drawPath(continuousRoundedRect(badge, 7.2));
    if (digits) paintDigits(painter, entry, badge);
}

void RingView::paintBadgeDigits(QPainter& painter, const DialEntry& entry, const RingLayoutItem& item) const {
    if (!entry.isAgent) return;
    painter.save();
    standAtFace(painter, item);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(0.36 * item.size, 0.36 * item.size);
    const QSizeF size = badgeSize(entry);
    paintDigits(painter, entry, QRectF(centre - QPointF(size.width(), size.height()) / 2, size));
    painter.restore();
}

void RingView::paintDigits(QPainter& painter, const DialEntry& entry, const QRectF& badge) const {
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    badgeLine(QString::number(entry.count), painter).draw(painter, badge);
}

const CentredLine& RingView::badgeLine(const QString& count, const QPainter& painter) const {
    const auto kept = std::find_if(badgeLines_.begin(), badgeLines_.end(),
                                   [&](const CentredLine& line) { return line.drawsAs(count, painter); });
    if (kept != badgeLines_.end()) return *kept;
    // The oldest goes.
    if (badgeLines_.size() >= kKeptCounts) badgeLines_.erase(badgeLines_.begin());
    return badgeLines_.emplace_back(count, painter);
}

const QImage& RingView::badgePicture(const DialEntry& entry) {
    // Sharp enough for the front face lifted and bumped.
    const qreal ratio = devicePixelRatioF() * 1.5;
    const QSizeF size = badgeSize(entry) + QSizeF(4, 4);  // room for the ring and a clear edge
    return badges_.get({entry.count, entry.tint.rgba(), int(theme_.scheme), ratio}, size, ratio, [&](QPainter& p) {
        paintBadge(p, entry, QPointF(size.width(), size.height()) / 2, true);
    });
}

void RingView::paintCard(QPainter& painter, const DialEntry& entry, const RingLayoutItem& item, bool texts, bool cut) {
    const CardBox box = cardBox(item, item.index);
    painter.save();
    painter.setOpacity(item.visibility);
    painter.setTransform(cardPlace(item), true);
    if (texts) card_.paintHalo(painter, entry, box.rect, item.closeness, theme_, cut);
    // A card with its actions row only shows at rest.
    if (turning() && box.rect.width() == RingLayout::cardWidth)
        card_.paintMoving(painter, entry, box.rect, item.closeness, theme_);
    else
        RingCard::paint(painter, entry, box.rect, item.closeness, theme_, texts);
    painter.restore();
}

}  // namespace quillaro::app
