/*
 * Draws four agent chips wired to a central hub and animates their entrance, hover and pulses.
 * Store signals reach readStore(), which renews each chip's facts, and the pointer reaches
 * setHovered(), which sets animated values going; both end in updateMotion(). The animator's
 * frames call place(), which moves and fades the child widgets, while paintEvent() draws the
 * wires, pulses and shadows beneath them. Chips are looked up both by position in kAgents and by
 * the Agent's numeric value, so those two orders must agree.
 */
#include "app/panel/agents_illustration.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>

#include "app/kit/hover_tracker.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/lerp.h"
#include "app/look/palette.h"
#include "app/look/picture.h"
#include "app/mascot/quiet_faces.h"
#include "app/panel/home_colors.h"
#include "app/panel/home_shadow.h"
#include "app/panel/scale_fade_effect.h"
#include "app/store/app_store.h"

namespace quillaro::app {

using namespace AgentsIllustrationRules;
using HomeColors::black;
using HomeColors::white;

namespace {

// 46 × 1.1 + 14 gives 64.6. A focused chip is 46 × 1.08 = 49.68 wide, which leaves about 7.5 on
// each side, and the status dot reaches 3 past the body.
constexpr double kChipBox = chipSide * 1.1 + 14;  // room for the focus growth and the status dot
constexpr double kHubFace = 40, kChipFace = 34;

// Centres a face of `side` (scaled by `scale`) in a box of `box`: a mascot
// draws itself to its widget's size, so resizing it scales it.
void scaleFace(QWidget& face, double side, double scale, double box) {
    // At least 1 pixel, since a very short well can bring the scale to 0. For a focused chip face,
    // 34 × 1.08 = 36.72 becomes 37, placed at (64.6 − 37) / 2, rounded to 14.
    const int scaled = std::max(1, qRound(side * scale));
    // place() comes here on every frame, so size and position are set only when the rounded values
    // differ.
    if (face.width() != scaled) face.setFixedSize(scaled, scaled);
    const int at = qRound((box - scaled) / 2);
    if (face.pos() != QPoint(at, at)) face.move(at, at);
}

// The part of `path` between the shares `from` and `to` of its length.
QPainterPath trimmed(const QPainterPath& path, double from, double to) {
    QPainterPath part;
    // A pulse that has just started has head and tail both at 0 and yields an empty path.
    if (to <= from) return part;
    // One straight step for about every 2 units of length, and never fewer than two: 0.22 of a
    // wire 150 long is 33 units, so 17 steps.
    const int steps = std::max(2, static_cast<int>(std::ceil((to - from) * path.length() / 2)));
    part.moveTo(path.pointAtPercent(from));
    for (int k = 1; k <= steps; ++k) part.lineTo(path.pointAtPercent(from + (to - from) * k / steps));
    return part;
}

}  // namespace

// The chip's body, tint, border and status dot; the face is its child.
class AgentsIllustration::ChipView : public QWidget {
public:
    // The size is set once. Focus growth and the shrinking in a short well happen inside this box,
    // so place() only has to move the view.
    ChipView(AgentsIllustration& owner, int index) : QWidget(&owner), owner_(owner), index_(index) {
        resize(qRound(kChipBox), qRound(kChipBox));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The animated values live in the owner's Chip, so the owner does the painting, in this
        // widget's coordinates.
        owner_.paintChip(p, index_);
    }

private:
    AgentsIllustration& owner_;
    int index_;
};

// The name and state of the last hovered agent on a dark capsule; while it
// changes agent, the old capsule fades out under the new one.
class AgentsIllustration::Label : public QWidget {
public:
    explicit Label(AgentsIllustration& owner) : QWidget(&owner), owner_(owner) {
        // The capsule can lie over a chip; without this it would take the pointer from that chip
        // and end the hover that shows it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Covers the capsules of the label's agents, centred at (w / 2, h − 17).
    void place() {
        // While two agents cross-fade, the frame is the union of both capsules, so that neither is
        // cut off by the widget's edge.
        const LabelLook look = owner_.labelAt(owner_.animator_.now());
        QRectF area = capsule(look.agent);
        if (look.leaving) area = area.united(capsule(*look.leaving));
        const QRect frame = area.toAlignedRect();
        // The repaint is asked for even when the frame stays the same, because the opacities may
        // have moved.
        if (frame != geometry()) setGeometry(frame);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const LabelLook look = owner_.labelAt(owner_.animator_.now());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // capsule() answers in the illustration's coordinates, so the painter is shifted back by
        // the label's own position.
        p.translate(-QPointF(pos()));
        if (look.leaving) paintCapsule(p, *look.leaving, look.leavingOpacity);
        paintCapsule(p, look.agent, look.opacity);
    }

private:
    static QFont nameFont() { return uiFont(10.5, QFont::DemiBold); }

    const AgentFacts& facts(Agent agent) const { return owner_.chips_[static_cast<size_t>(agent)].facts; }

    // In the illustration's coordinates.
    QRectF capsule(Agent agent) const {
        // Left padding 9, dot 5, gap 5, name, gap 5, state word, right padding 9. With a name 40
        // wide and a state 50 wide that makes 123. paintCapsule() walks the same offsets, so a
        // change here has to be made there too.
        const double width = 9 + 5 + 5 + QFontMetricsF(nameFont()).horizontalAdvance(displayName(agent)) + 5 +
                             QFontMetricsF(uiFont(10)).horizontalAdvance(stateWord(facts(agent))) + 9;
        // The name's line height, or the 5 of the dot if that were taller, with 4 above and below.
        const double height = 4 + std::max(QFontMetricsF(nameFont()).height(), 5.0) + 4;
        const QPointF centre(0.5 * owner_.width(), owner_.height() - 17);
        return {centre.x() - width / 2, centre.y() - height / 2, width, height};
    }

    void paintCapsule(QPainter& p, Agent agent, double opacity) const {
        // The same threshold by which setHovered() decides whether the label still shows.
        if (opacity <= 0.005) return;
        const AgentFacts& state = facts(agent);
        p.save();
        p.setOpacity(std::min(opacity, 1.0));
        const QRectF box = capsule(agent);
        p.setPen(Qt::NoPen);
        p.setBrush(black(0.72));
        p.drawPath(continuousCapsule(box));
        p.setPen(QPen(white(0.1), 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, and the radius with it, so the 1-wide border stays within
        // the filled capsule.
        p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2 - 0.5));
        p.setPen(Qt::NoPen);
        p.setBrush(state.connected() ? Palette::green() : Palette::muted());
        p.drawEllipse(QRectF(box.left() + 9, box.center().y() - 2.5, 5, 5));
        double x = box.left() + 9 + 5 + 5;
        p.setFont(nameFont());
        p.setPen(Palette::text());
        const QString name = displayName(agent);
        // The text starts at the left edge of this rectangle; 400 only leaves it room, as the
        // capsule's real width was measured from the text.
        p.drawText(QRectF(x, box.top(), 400, box.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += QFontMetricsF(nameFont()).horizontalAdvance(name) + 5;
        p.setFont(uiFont(10));
        p.setPen(Palette::muted());
        p.drawText(QRectF(x, box.top(), 400, box.height()), Qt::AlignLeft | Qt::AlignVCenter, stateWord(state));
        p.restore();
    }

    AgentsIllustration& owner_;
};

// The animator is built from sources_.clock, so sources_ must stay declared before animator_ in
// the class.
AgentsIllustration::AgentsIllustration(AppStore& store, HomeSources sources, QWidget* parent)
    : QWidget(parent), store_(store), sources_(sources.resolved()), animator_(this, sources_.clock, 62) {
    hub_ = new QWidget(this);
    // Mouse events over the hub go on to the illustration beneath it.
    hub_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hub_->resize(qRound(hubSide), qRound(hubSide));
    hubFace_ = new StableFace({std::nullopt, 0.3, AvatarAnimation::idle, 12, kHubFace}, sources_.faces(), hub_);
    scaleFace(*hubFace_, kHubFace, 1, hubSide);
    for (int i = 0; i < 4; ++i) {
        Chip& chip = chips_[static_cast<size_t>(i)];
        chip.view = new ChipView(*this, i);
        const Agent agent = kAgents[static_cast<size_t>(i)];
        chip.face = new StableFace({agentTint(agent), 0.8 * i, AvatarAnimation::sleeping, 12, kChipFace},
                                   sources_.faces(), chip.view);
        scaleFace(*chip.face, kChipFace, 1, kChipBox);
        // The ground of a face that is not connected: the chip with its faint tint.
        chip.veil = new FaceVeil(*chip.face, [agent] { return mixColors(HomeColors::card(), agentTint(agent), 0.05); });
        // Going straight from one chip to another, the new chip may report the pointer before the
        // old one reports its leaving. The leave therefore clears the hover only while it still
        // belongs to this chip's agent.
        onHoverAlways(chip.view, [this, agent](bool inside) {
            if (inside)
                setHovered(agent);
            else if (hovered_ == agent)
                setHovered(std::nullopt);
        });
    }
    label_ = new Label(*this);
    label_->raise();
    connect(&animator_, &Animator::frame, this, &AgentsIllustration::place);
    connect(&store_, &AppStore::changed, this, &AgentsIllustration::readStore);
    connect(&store_.agents(), &AgentStates::connectionsChanged, this, &AgentsIllustration::readStore);
    connect(sources_.gate, &MotionGate::reduceMotionChanged, this, &AgentsIllustration::updateMotion);
    // Needs the chips and the label to exist, since it updates both; place() then puts everything
    // at its starting position.
    readStore();
    place();
}

void AgentsIllustration::readStore() {
    const auto& connections = store_.agents().connections();
    // Fetched once, so all four chips are judged against the same list of sessions.
    const std::vector<Session> working = store_.active();
    for (int i = 0; i < 4; ++i) {
        Chip& chip = chips_[static_cast<size_t>(i)];
        const Agent agent = kAgents[static_cast<size_t>(i)];
        const auto found = connections.find(agent);
        AgentFacts facts;
        // An agent without an entry keeps an empty state, which counts as not connected and reads
        // "Not installed".
        if (found != connections.end()) facts.state = found->second;
        facts.working = std::any_of(working.begin(), working.end(), [&](const Session& s) { return s.agent == agent; });
        chip.facts = facts;
        // Not connected: the face loses most of its colour (saturation 0.2) and fades to half.
        StableFaceLook look = chip.face->look();
        // The look starts as a copy of the current one, so fields other than animation and tint
        // are carried over.
        look.animation = faceAnimation(i, facts);
        look.tint = facts.connected() ? agentTint(agent) : desaturated(agentTint(agent), 0.2);
        chip.face->setLook(look);
        chip.veil->setStrength(facts.connected() ? 0 : 0.5);
        chip.view->update();
    }
    // The capsule's width depends on the state word, so new facts can change the label's frame
    // even without a hover.
    label_->place();
    updateMotion();
    update();
}

void AgentsIllustration::setAppeared(bool appeared) {
    appeared_ = appeared;
    if (appeared) {
        // The entrance is staggered: the chips start after delays of 0, 0.08, 0.16 and 0.24, the
        // hub after 0.15.
        animator_.animate(hubAppear_, 1, Animation::spring(0.5, 0.8).delayed(0.15));
        for (int i = 0; i < 4; ++i)
            animator_.animate(chips_[static_cast<size_t>(i)].appear, 1, Animation::spring(0.5, 0.8).delayed(0.08 * i));
    } else {
        // On the way out, hub and chips start together with no delay. The wires have no such value
        // of their own; paintEvent() switches them by appeared_.
        animator_.animate(hubAppear_, 0, Animation::spring(0.5, 0.8));
        for (Chip& chip : chips_) animator_.animate(chip.appear, 0, Animation::spring(0.5, 0.8));
    }
    place();
    update();
}

void AgentsIllustration::setHovered(std::optional<Agent> agent) {
    if (agent == hovered_) return;
    hovered_ = agent;
    // Every change of the hover moves with one 0.15 s ease-out: the label's
    // strength and, from one agent to another, its cross-fade.
    const Animation hoverMove = Animation::easeOut(0.15);
    // lastHovered_ outlives the hover, so a label that is fading out still has a name to show.
    // Coming back to the same agent skips this block and only raises the opacity again.
    if (agent && *agent != lastHovered_) {
        // A label still visible cross-fades to the new agent; one that has faded out starts with
        // the swap at 1, so the new name comes in without the old one.
        const bool showing = labelOpacity_.value(animator_.now()) > 0.005;
        // Must be read before lastHovered_ is overwritten below. If a cross-fade is already under
        // way, its newer agent becomes the one leaving and the older one is dropped.
        labelLeaving_ = showing ? std::optional(lastHovered_) : std::nullopt;
        labelSwap_.set(showing ? 0 : 1);
        if (showing) animator_.animate(labelSwap_, 1, hoverMove);
        lastHovered_ = *agent;
    }
    // From one agent to another the target stays 1, so the label as a whole does not dip while the
    // names swap.
    animator_.animate(labelOpacity_, agent ? 1 : 0, hoverMove);
    label_->place();
    for (int i = 0; i < 4; ++i) {
        Chip& chip = chips_[static_cast<size_t>(i)];
        // An empty hover equals no agent, so with nothing hovered no chip is focused and none is
        // dimmed.
        const bool focused = agent == kAgents[static_cast<size_t>(i)];
        const bool dimmed = agent && !focused;
        animator_.animate(chip.focus, focused ? 1 : 0, Animation::spring(0.3, 0.8));
        animator_.animate(chip.dim, dimmed ? 1 : 0, Animation::easeOut(0.2));
        chip.view->update();
    }
    // Under quiet faces a hover is what starts the pulses, and its end is what stops them.
    updateMotion();
}

// The pulses move only while something may watch them: not under reduce
// motion, and not once the faces are quiet unless a chip is hovered.
void AgentsIllustration::updateMotion() {
    // A pulse runs only on a connected agent's wire, so with none connected there is nothing to
    // keep moving.
    const bool anyConnected =
        std::any_of(chips_.begin(), chips_.end(), [](const Chip& chip) { return chip.facts.connected(); });
    const bool quiet = QuietFaces::isQuiet(*this);
    animator_.setSteady(anyConnected && !reduceMotion() && (!quiet || hovered_));
}

bool AgentsIllustration::event(QEvent* event) {
    // The quiet state is asked for with this widget as the argument, so a new parent may change
    // the answer just as the change event does.
    if (event->type() == QuietFaces::changeEventType() || event->type() == QEvent::ParentChange) updateMotion();
    return QWidget::event(event);
}

void AgentsIllustration::resizeEvent(QResizeEvent*) { place(); }

AgentsIllustration::LabelLook AgentsIllustration::labelAt(double now) const {
    // The two strengths always add up to the label's own: fully shown with the swap at 0.25, the
    // new agent has 0.25 and the one leaving 0.75.
    const double shown = std::clamp(labelOpacity_.value(now), 0.0, 1.0);
    const double swap = std::clamp(labelSwap_.value(now), 0.0, 1.0);
    LabelLook look{lastHovered_, shown * swap, std::nullopt, 0};
    // labelLeaving_ stays set after the swap has finished; leaving it out at 1 is what ends the
    // second capsule.
    if (labelLeaving_ && swap < 1) {
        look.leaving = labelLeaving_;
        look.leavingOpacity = shown * (1 - swap);
    }
    return look;
}

// Puts the hub and chips where their entrance, focus and dimming have them.
void AgentsIllustration::place() {
    // Read once, so every part is placed for the same moment.
    const double now = animator_.now();
    const QSizeF well = size();
    const QPointF hub = hubCentre(well);
    hub_->move(qRound(hub.x() - hubSide / 2), qRound(hub.y() - hubSide / 2));
    setScaleFade(*hub_, hubAppear_.value(now));
    // The face is resized rather than scaled by the effect, using the same hubScale() as the hub's
    // body in paintEvent(), so the two grow together.
    scaleFace(*hubFace_, kHubFace, hubScale(now), hubSide);
    for (int i = 0; i < 4; ++i) {
        Chip& chip = chips_[static_cast<size_t>(i)];
        // A focused chip rises by 2.
        const QPointF centre = chipCentre(i, well) + QPointF(0, -2 * chip.focus.value(now));
        chip.view->move(qRound(centre.x() - kChipBox / 2), qRound(centre.y() - kChipBox / 2));
        scaleFace(*chip.face, kChipFace, chipScale(i, now), kChipBox);
        // The veil follows the face and must come after scaleFace(), which may have changed the
        // face's size and position.
        chip.veil->setGeometry(chip.face->geometry());
        const double appear = std::clamp(chip.appear.value(now), 0.0, 1.0);
        // Entrance and dimming multiply: a chip fully in and half dimmed shows at 0.775, a fully
        // dimmed one at 0.55.
        setScaleFade(*chip.view, appear * lerp(1, 0.55, chip.dim.value(now)));
    }
    // A label that is hidden and at rest is left alone, since setHovered() places it before it
    // shows again. The target check keeps a resting, visible label centred when the well is
    // resized.
    if (labelOpacity_.moving(now) || labelSwap_.moving(now) || labelOpacity_.target() > 0) label_->place();
}

// The entrance grows the hub and chips from 0.7 (not under reduce motion);
// a focused chip grows by 8 %; in a short well the chips are smaller.
double AgentsIllustration::hubScale(double now) const {
    return reduceMotion() ? 1 : lerp(0.7, 1, hubAppear_.value(now));
}

double AgentsIllustration::chipScale(int index, double now) const {
    const Chip& chip = chips_[static_cast<size_t>(index)];
    const double appear = reduceMotion() ? 1 : lerp(0.7, 1, chip.appear.value(now));
    // In a well 100 high chipFit() is (42 − 4) / 46, about 0.826. A focused chip then has scale
    // 0.892 and a side of about 41, instead of 49.68 in a tall well.
    return appear * (1 + 0.08 * chip.focus.value(now)) * chipFit(size());
}

void AgentsIllustration::paintChip(QPainter& p, int index) const {
    const Chip& chip = chips_[static_cast<size_t>(index)];
    const double focus = std::clamp(chip.focus.value(animator_.now()), 0.0, 1.0);
    const QColor tint = agentTint(kAgents[static_cast<size_t>(index)]);
    // The same chipScale() sizes the face in place() and the shadow in paintEvent(), which keeps
    // the three in step.
    const double side = chipSide * chipScale(index, animator_.now());
    const QRectF body((kChipBox - side) / 2, (kChipBox - side) / 2, side, side);
    const QPainterPath shape = continuousRoundedRect(body, 15);
    // The chip's surface with its tint washed over it, in one fill.
    p.fillPath(shape, mixColors(HomeColors::card(), tint, chip.facts.connected() ? 0.14 : 0.05));
    QColor edge = tint;
    // Focus strengthens the border of a connected chip only, from 0.5 to 0.9; others stay at 0.18.
    edge.setAlphaF(static_cast<float>(chip.facts.connected() ? lerp(0.5, 0.9, focus) : 0.18));
    p.setPen(QPen(edge, 1.2));
    p.setBrush(Qt::NoBrush);
    // Inset by half the 1.2 pen, with the radius cut from 15 to 14.4 to match, so the stroke ends
    // at the body's edge.
    p.drawPath(continuousRoundedRect(body.adjusted(0.6, 0.6, -0.6, -0.6), 14.4));
    // The status dot sits on the bottom-trailing corner, ringed in the chip's colour.
    const QRectF dot(body.right() - 8 + 3, body.bottom() - 8 + 3, 8, 8);
    QColor fill = Palette::muted();
    if (chip.facts.connected())
        fill = Palette::green();
    else
        fill.setAlphaF(0.6f);
    p.setPen(Qt::NoPen);
    // The 8-wide circle in the card's colour forms the ring; the dot inside it is 4 wide.
    p.setBrush(HomeColors::card());
    p.drawEllipse(dot);
    p.setBrush(fill);
    p.drawEllipse(dot.adjusted(2, 2, -2, -2));
}

// The wires without their pulses change only with the connections and the
// hover, so they are stroked (dashes and all) once per look, not per frame.
const QImage& AgentsIllustration::restingWires(qreal ratio) {
    // One bit per chip: with chips 0 and 2 connected the value is 5.
    int connected = 0;
    for (int i = 0; i < 4; ++i)
        if (chips_[static_cast<size_t>(i)].facts.connected()) connected |= 1 << i;
    // Whatever changes the resting picture has to be part of this key, or a stale image would go
    // on being drawn. No hover counts as −1.
    const WiresKey key{size(), ratio, hovered_ ? static_cast<int>(*hovered_) : -1, connected};
    if (key == wiresKey_ && !wires_.isNull()) return wires_;
    wiresKey_ = key;
    // Sized in device pixels, with the ratio set before painting so that drawing keeps to widget
    // units: a well of 200 × 120 at ratio 2 gets an image of 400 × 240.
    wires_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    wires_.setDevicePixelRatio(ratio);
    wires_.fill(Qt::transparent);
    QPainter p(&wires_);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
        const bool focused = hovered_ == kAgents[static_cast<size_t>(i)];
        QPen pen(Qt::SolidLine);
        pen.setWidthF(1.4);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (connected & (1 << i)) {
            QColor c = agentTint(kAgents[static_cast<size_t>(i)]);
            // With a hover, the focused wire rises from 0.28 to 0.55 and the other connected ones
            // fall to 0.12.
            c.setAlphaF(static_cast<float>(focused ? 0.55 : hovered_ ? 0.12 : 0.28));
            pen.setColor(c);
        } else {
            pen.setColor(white(0.1));
            // Qt counts dashes in pen widths, so dividing by 1.4 gives dashes of 3 and gaps of 4
            // units.
            pen.setDashPattern({3 / 1.4, 4 / 1.4});
        }
        p.strokePath(wirePath(i, size()), pen);
    }
    return wires_;
}

void AgentsIllustration::paintEvent(QPaintEvent*) {
    const double now = animator_.now();
    // Phases follow the wall clock, not the animator, so a pulse's position does not depend on
    // when the widget was made or when its frames paused.
    const double t = sources_.wall->now() - phaseOrigin;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF well = size();
    const bool reduce = reduceMotion();
    // Either all or nothing: the wires appear at once with setAppeared(true). Under reduce motion
    // they are drawn without waiting for it.
    const double trim = appeared_ || reduce ? 1 : 0;
    if (trim > 0) p.drawImage(QPointF(), restingWires(pictureRatio(p)));
    for (int i = 0; i < 4; ++i) {
        const Chip& chip = chips_[static_cast<size_t>(i)];
        // Under reduce motion a connected wire keeps its solid line but carries no pulse.
        if (!chip.facts.connected() || reduce || trim <= 0) continue;
        const bool focused = hovered_ == kAgents[static_cast<size_t>(i)];
        const PulseSpan span = pulseAt(t, i, chip.facts.working);
        QColor c = agentTint(kAgents[static_cast<size_t>(i)]);
        c.setAlphaF(hovered_ && !focused ? 0.3f : 0.95f);
        QPen pen(c, focused ? 3.0 : 2.4, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        p.strokePath(trimmed(wirePath(i, well), span.tail, span.head), pen);
    }
    // Shadows of the hub and chips, beneath them.
    const double hubAlpha = std::clamp(hubAppear_.value(now), 0.0, 1.0);
    // A widget's own painting lies beneath its children, so the hub's body drawn here ends up
    // under the face in hub_.
    if (hubAlpha > 0) {
        p.setOpacity(hubAlpha);
        const double scale = hubScale(now);
        p.save();
        // The origin moves to the hub's centre first, so the scaling grows it in place.
        p.translate(QRectF(hub_->geometry()).center());
        p.scale(scale, scale);
        const QRectF hubRect(-hubSide / 2, -hubSide / 2, hubSide, hubSide);
        HomeShadow::paint(p, hubRect, 18, black(0.4), 8, QPointF(0, 4));
        const QPainterPath hubShape = continuousRoundedRect(hubRect, 18);
        p.fillPath(hubShape, HomeColors::card());
        p.setPen(QPen(white(0.14), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(hubRect.adjusted(0.5, 0.5, -0.5, -0.5), 17.5));
        p.restore();
    }
    for (const Chip& chip : chips_) {
        // The same product that place() gives the chip's widget, so shadow and chip fade together.
        const double alpha = std::clamp(chip.appear.value(now), 0.0, 1.0) * lerp(1, 0.55, chip.dim.value(now));
        if (alpha <= 0) continue;
        const double focus = std::clamp(chip.focus.value(now), 0.0, 1.0);
        const QRectF geometry(chip.view->geometry());
        // The chip's index is recovered from its address, which works because the array is
        // contiguous and the loop takes its elements by reference.
        const double scale = chipScale(static_cast<int>(&chip - chips_.data()), now);
        p.save();
        p.setOpacity(alpha);
        p.translate(geometry.center());
        p.scale(scale, scale);
        const QRectF body(-chipSide / 2, -chipSide / 2, chipSide, chipSide);
        // Focus blends the shadow from the resting one to a wider, lower one, which makes the chip
        // look lifted.
        HomeShadow::paintBetween(p, body, 15, {black(0.35), 5, {0, 2}}, {black(0.35), 10, {0, 5}}, focus);
        p.restore();
    }
}

}  // namespace quillaro::app
