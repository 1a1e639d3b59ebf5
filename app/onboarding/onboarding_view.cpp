#include "app/onboarding/onboarding_view.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/kit/icon_button.h"
#include "app/kit/keyboard_navigation.h"
#include "app/look/continuous_corners.h"
#include "app/look/draw_in_bands.h"
#include "app/look/kept_pictures.h"
#include "app/look/picture.h"
#include "app/onboarding/agents_beat.h"
#include "app/onboarding/beat_motion.h"
#include "app/onboarding/hello_beat.h"
#include "app/onboarding/onboarding_intro.h"
#include "app/onboarding/onboarding_rules.h"
#include "app/onboarding/ready_beat.h"

namespace quillaro::app {

using ChangeField = OnboardingChange::Field;

namespace {

constexpr double kCardRadius = 32;

// The card's glass: a dark translucent fill, a light from the top left and a
// fine border that fades downward. It is still while the mascot moves over
// it, so it is drawn once per size and pixel ratio and copied after: a frame
// of the mascot repaints the glass only under the mascot.
class GlassCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const qreal ratio = pictureRatio(p);
        static KeptPictures<std::tuple<int, int, qreal>> glass;
        // In bands: a frame of the mascot over it then wakes no painting thread.
        drawInBands(p, QRectF(rect()), glass.get({width(), height(), ratio}, size(), ratio, [this](QPainter& g) { paintGlass(g); }));
    }

private:
    void paintGlass(QPainter& p) const {
        QRectF box = rect();
        p.setPen(Qt::NoPen);
        // Nothing blurs what lies behind the card here (no compositor is
        // asked to): its dark HUD material stands in, opaque, so no text
        // behind shows through, and the card's own tint goes over it.
        p.setBrush(QColor::fromRgbF(0.1f, 0.1f, 0.11f));
        p.drawPath(continuousRoundedRect(box, kCardRadius));
        p.setBrush(QColor::fromRgbF(0.06f, 0.065f, 0.075f, 0.62f));
        p.drawPath(continuousRoundedRect(box, kCardRadius));
        QRadialGradient light(QPointF(box.width() * 0.25, 0), 420);
        light.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.09f));
        light.setColorAt(1, Qt::transparent);
        p.setBrush(light);
        p.drawPath(continuousRoundedRect(box, kCardRadius));
        QLinearGradient border(box.topLeft(), box.bottomLeft());
        border.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.26f));
        border.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.05f));
        // Whole device pixels wide, on the device's rows: at a fractional ratio
        // (1.5) a point-wide line straddles two rows where the corners' curves
        // do not, and the straight edges then stand a pixel off the corners.
        const qreal ratio = pictureRatio(p);
        const double width = std::max(1.0, std::floor(ratio)) / ratio, inset = width / 2;
        p.setPen(QPen(QBrush(border), width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(box.adjusted(inset, inset, -inset, -inset), kCardRadius - inset));
    }
};

}  // namespace

OnboardingView::OnboardingView(OnboardingModel& model, Parts parts, QWidget* parent)
    : QWidget(parent), model_(model), parts_(std::move(parts)), animator_(this, &parts_.clock),
      width_(onboarding::cardSize(model.step()).width()), height_(onboarding::cardSize(model.step()).height()),
      shown_(model.cardShown()), closing_(model.closing()), eyes_(model.eyesOpen()),
      fromSpot_(onboarding::mascotSpot(model.step())), placedSpot_(fromSpot_),
      entering_(shadow_, kCardRadius, onboarding::cardLook(0, 0).blur) {
    setFixedSize(onboarding::kWindowSize.toSize());
    setFocusPolicy(Qt::StrongFocus);
    card_ = new GlassCard(this);
    mascot_ = new Mascot(MascotMood::watching, std::nullopt, parts_.faces, card_);
    mascot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    sound_ = new IconButton(QString(), QString(), false, card_);
    connect(sound_, &QAbstractButton::clicked, this, [this] { model_.toggleSound(); });
    keyboard_ = new KeyboardNavigation(this, [this] { return std::vector<QWidget*>{beat_, sound_}; });
    card_->setMouseTracking(true);
    card_->installEventFilter(this);
    connect(&model_, &OnboardingModel::changed, this, &OnboardingView::follow);
    connect(&animator_, &Animator::frame, this, &OnboardingView::layoutCard);
    showStep();
    fitCard(std::nullopt);
    showIntro(model_.introPlaying());
    follow({ChangeField::soundOn, std::nullopt, std::nullopt});
}

void OnboardingView::shortcutChanged() {
    if (auto* beat = dynamic_cast<ShortcutBeat*>(beat_)) beat->refresh();
}

void OnboardingView::follow(const OnboardingChange& change) {
    switch (change.field) {
        case ChangeField::step:
            showStep(change.animation);
            fitCard(change.animation);
            return;
        case ChangeField::reset:
            showStep();
            animator_.set(shown_, model_.cardShown());
            animator_.set(closing_, model_.closing());
            animator_.set(eyes_, model_.eyesOpen());
            break;
        case ChangeField::cardShown: quillaro::app::follow(animator_, shown_, model_.cardShown(), change.animation); break;
        case ChangeField::closing: quillaro::app::follow(animator_, closing_, model_.closing(), change.animation); break;
        case ChangeField::eyesOpen: quillaro::app::follow(animator_, eyes_, model_.eyesOpen(), change.animation); break;
        case ChangeField::introPlaying: showIntro(model_.introPlaying()); break;
        case ChangeField::soundOn:
            sound_->setSymbol(model_.soundOn() ? "speaker.wave.2.fill" : "speaker.slash.fill");
            sound_->setToolTip(model_.soundOn() ? "Mute interface sounds" : "Turn on interface sounds");
            break;
        case ChangeField::gaze: mascot_->setGaze(model_.gaze()); break;
        default: break;
    }
    if (auto* hello = dynamic_cast<HelloBeat*>(beat_)) hello->follow(change);
    if (auto* agents = dynamic_cast<AgentsBeat*>(beat_)) agents->follow(change);
    if (auto* shortcut = dynamic_cast<ShortcutBeat*>(beat_)) shortcut->follow(change);
    if (auto* ready = dynamic_cast<ReadyBeat*>(beat_)) ready->follow(change);
    fitCard(change.animation);
    layoutCard();
}

void OnboardingView::fitCard(const std::optional<Animation>& animation) {
    QSizeF size = onboarding::cardSize(model_.step());
    if (auto* agents = dynamic_cast<AgentsBeat*>(beat_)) size.setHeight(agents->cardHeight());
    if (auto* ready = dynamic_cast<ReadyBeat*>(beat_)) size.setHeight(ready->cardHeight());
    // The step is laid out in a frame of its card's size, at the top.
    if (beat_) beat_->resize(size.toSize());
    if (size.width() != width_.target()) quillaro::app::follow(animator_, width_, size.width(), animation);
    if (size.height() != height_.target()) quillaro::app::follow(animator_, height_, size.height(), animation);
}

void OnboardingView::showStep(const std::optional<Animation>& entrance) {
    dropLeaving();
    // The keyboard leaves the old step's controls for the window; the next Tab starts at the new step's first.
    if (QWidget* focused = focusWidget(); beat_ && focused && beat_->isAncestorOf(focused)) setFocus();
    keyboard_->restart();
    if (beat_ && entrance) {
        // The old step leaves as the new one comes in, and takes no more clicks.
        leaving_ = beat_;
        leaving_->setAttribute(Qt::WA_TransparentForMouseEvents);
        animator_.set(left_, 0);
        animator_.animate(left_, 1, *entrance);
    } else if (beat_) {
        leaving_ = beat_;
        dropLeaving();
    }
    switch (model_.step()) {
        case OnboardingStep::hello: beat_ = new HelloBeat(model_, parts_.clock, card_); break;
        case OnboardingStep::agents: beat_ = new AgentsBeat(model_, parts_.faces, &parts_.clock, card_); break;
        case OnboardingStep::shortcut: beat_ = new ShortcutBeat(model_, parts_.shortcut, parts_.clock, card_); break;
        case OnboardingStep::ready: {
            auto state = parts_.shortcut.state;
            beat_ = new ReadyBeat(
                model_, [state] { return state ? state().keycaps : std::vector<std::string>{}; }, parts_.trayShown, card_);
            break;
        }
    }
    watchPointer(beat_);
    beat_->setGraphicsEffect(new QGraphicsOpacityEffect(beat_));
    fromSpot_ = placedSpot_;
    animator_.set(entered_, 0);
    quillaro::app::follow(animator_, entered_, 1, entrance);
    beat_->show();
    mascot_->raise();
    sound_->raise();
    layoutCard();
}

void OnboardingView::dropLeaving() {
    // It may be inside its own button's click: it goes later.
    if (!leaving_) return;
    leaving_->hide();
    leaving_->setParent(nullptr);
    leaving_->deleteLater();
    leaving_ = nullptr;
}

void OnboardingView::watchPointer(QWidget* widget) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    for (auto* child : widget->findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

void OnboardingView::layoutCard() {
    auto now = animator_.now();
    QSize size(static_cast<int>(std::lround(width_.value(now))), static_cast<int>(std::lround(height_.value(now))));
    card_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    // While it grows or shrinks, its look is that of the frames' beat, 60 a
    // second, so that the frame drawn ahead for the next tick is the one shown.
    const bool moving = shown_.moving(now) || closing_.moving(now);
    const double beat = std::round(now * 60);
    const auto lookAt = [&](double t) { return onboarding::cardLook(shown_.value(t), closing_.value(t)); };
    const auto look = lookAt(moving ? beat / 60 : now);
    // At rest the card paints itself; growing or shrinking it is drawn as a picture.
    const bool atRest = onboarding::cardAtRest(look, size);
    pictured_ = atRest ? std::nullopt : std::optional(look);
    nextPictured_.reset();
    if (const auto next = lookAt((beat + 1) / 60); !atRest && moving && !onboarding::cardAtRest(next, size)) nextPictured_ = next;
    if (atRest && card_->isHidden()) entering_.drop();
    card_->setVisible(atRest);
    update();
    if (beat_) {
        auto place = onboarding::enteringStep(entered_.value(now));
        beat_->move(0, static_cast<int>(std::lround(place.offset)));
        auto* fade = static_cast<QGraphicsOpacityEffect*>(beat_->graphicsEffect());
        fade->setOpacity(place.opacity);
        fade->setEnabled(place.opacity < 0.999);  // at rest the step paints directly
    }
    if (leaving_ && !left_.moving(now)) dropLeaving();
    if (leaving_) {
        auto place = onboarding::leavingStep(left_.value(now));
        leaving_->move(0, static_cast<int>(std::lround(place.offset)));
        auto* fade = static_cast<QGraphicsOpacityEffect*>(leaving_->graphicsEffect());
        fade->setOpacity(place.opacity);
        fade->setEnabled(true);
    }
    auto spot = mascotSpotNow();
    placedSpot_ = spot;
    int side = static_cast<int>(spot.size);
    // The face draws its shadow with its frames, in the room around it.
    mascot_->setShadow(DropShadow{QColor::fromRgbF(0, 0, 0, 0.35f), 0.12 * spot.size, {0, 0.06 * spot.size}});
    const QRect face(static_cast<int>(spot.centre.x() - spot.size / 2), static_cast<int>(spot.centre.y() - spot.size / 2), side, side);
    const int room = mascot_->shadowMargin();
    mascot_->setGeometry(face.adjusted(-room, -room, room, room));
    mascot_->setMood(onboarding::mascotMood(model_.step(), !model_.connectedAgents().empty(), model_.shortcutTried()));
    mascot_->setEyeOpen(model_.step() == OnboardingStep::hello ? eyes_.value(now) : 1);
    sound_->setGeometry(size.width() - 14 - 26, 14, 26, 26);
}

onboarding::MascotSpot OnboardingView::mascotSpotNow() const {
    // The mascot travels to the new step's spot as the step comes in.
    auto to = onboarding::mascotSpot(model_.step());
    double t = entered_.value(animator_.now());
    if (t >= 1) return to;
    return {fromSpot_.centre + (to.centre - fromSpot_.centre) * t, fromSpot_.size + (to.size - fromSpot_.size) * t};
}

void OnboardingView::showIntro(bool playing) {
    if (!playing) {
        if (intro_) intro_->deleteLater();
        return;
    }
    if (intro_) return;
    intro_ = new OnboardingIntro(parts_.sounds, parts_.scheduler, parts_.clock, [this] { model_.begin(); },
                                 [this] { model_.setIntroPlaying(false); }, this);
    intro_->setGeometry(rect());
    intro_->show();
    intro_->raise();
}

ObButton* OnboardingView::primaryButton() const {
    if (auto* hello = dynamic_cast<HelloBeat*>(beat_)) return hello->primary();
    if (auto* agents = dynamic_cast<AgentsBeat*>(beat_)) return agents->primary();
    if (auto* shortcut = dynamic_cast<ShortcutBeat*>(beat_)) return shortcut->primary();
    if (auto* ready = dynamic_cast<ReadyBeat*>(beat_)) return ready->primary();
    return nullptr;
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Closing ends the intro at once: nothing of it plays on.
        if (intro_) delete intro_;
        model_.finish();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = primaryButton();
        if (button && !button->isHidden() && button->isEnabled()) button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    prepareCard(devicePixelRatioF());
}

// The card's pictures at the window's ratio, made before the card's first
// frame rather than in it: its shadows, its glass, and the picture it comes
// into focus through, as sharp and as blurred as it gets.
void OnboardingView::prepareCard(qreal ratio) {
    if (std::find(preparedRatios_.begin(), preparedRatios_.end(), ratio) != preparedRatios_.end()) return;
    preparedRatios_.push_back(ratio);
    entering_.warm(*card_, ratio, onboarding::cardLook(0, 0).blur);
}

EnteringCard::Look OnboardingView::enteringLook(const onboarding::CardLook& look) const {
    const QRectF box = card_->geometry();
    const QPointF unit = look.towardAnchor ? model_.closeAnchor() : QPointF(0.5, 0.5);
    return {look, QPointF(box.left() + unit.x() * box.width(), box.top() + unit.y() * box.height())};
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal ratio = pictureRatio(p);
    if (!pictured_) {
        // At rest the card paints itself over its shadows.
        shadow_.paint(p, card_->geometry(), kCardRadius, ratio);
        return;
    }
    if (pictured_->opacity < 0.001) {
        // Not in sight yet (behind the intro): painted at a ratio the window
        // did not show at (a grab), it is made ready for that one, and its
        // first frame in sight is drawn ahead.
        prepareCard(ratio);
        if (nextPictured_ && nextPictured_->opacity >= 0.001)
            entering_.prepare(*card_, ratio, enteringLook(*nextPictured_));
        return;
    }
    std::optional<EnteringCard::Look> next;
    if (nextPictured_) next = enteringLook(*nextPictured_);
    entering_.paint(p, *card_, enteringLook(*pictured_), next);
}

bool OnboardingView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // From the widget's own point, not the screen's: drawn smaller, the card is not where Qt thinks.
        auto point = static_cast<QWidget*>(watched)->mapTo(card_, static_cast<QMouseEvent*>(event)->position());
        model_.lookToward(point, onboarding::mascotSpot(model_.step()).centre);
    } else if (event->type() == QEvent::Leave && watched == card_) {
        model_.lookToward(std::nullopt, onboarding::mascotSpot(model_.step()).centre);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillaro::app
