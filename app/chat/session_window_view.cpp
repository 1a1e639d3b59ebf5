#include "app/chat/session_window_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <functional>

#include "app/chat/look_effect.h"
#include "app/kit/keyboard_navigation.h"
#include "app/kit/outline_cut.h"
#include "app/kit/window_dragger.h"
#include "app/look/continuous_corners.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/windows/cursor_panel.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

namespace {

// The card's faint border, drawn over the page inside the card's edge.
class CardBorder : public QWidget {
public:
    explicit CardBorder(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sessionWindowBorder"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 26), 1));  // white at 0.1
        p.setBrush(Qt::NoBrush);
        const double r = SessionWindowView::radius - 0.5;
        p.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r));
    }
};

// The shadow and the dark plate, laid above the card but painted beneath
// what is already there: they show only where the card is clear, its
// corners included, which the cut over the card makes partly clear.
class Backing : public QWidget {
public:
    Backing(QWidget& stage, std::function<void(QPainter&)> paint) : QWidget(&stage), paint_(std::move(paint)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        paint_(p);
    }

private:
    std::function<void(QPainter&)> paint_;
};

}  // namespace

SessionWindowView::SessionWindowView(quillaro::app::ChatServices services, const quillaro::UUID& id, QPointF anchor,
                                     QWidget* parent)
    : QWidget(parent),
      gate_(services.gate ? *services.gate : MotionGate::shared()),
      scheduler_(services.scheduler ? *services.scheduler : quillaro::app::QtScheduler::shared()),
      anchor_(std::clamp(anchor.x(), 0.0, 1.0), std::clamp(anchor.y(), 0.0, 1.0)),
      stage_(new QWidget(this)),
      card_(new QWidget(stage_)),
      detail_(nullptr),
      animator_(this, services.clock) {
    setObjectName(QStringLiteral("sessionWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    stage_->setObjectName(QStringLiteral("sessionWindowStage"));
    card_->setObjectName(QStringLiteral("sessionWindowCard"));
    detail_ = new SessionDetail(std::move(services), id, false, true, card_);
    cut_ = new OutlineCut(*detail_);
    border_ = new CardBorder(card_);
    border_->raise();
    if (auto* bar = detail_->findChild<QWidget*>(QStringLiteral("sessionBar"))) dragsWindow(bar, true);
    backing_ = new Backing(*stage_, [this](QPainter& p) { paintBacking(p); });
    backing_->raise();
    // Its window's size, which is smaller on a screen too small for it.
    resize(windowSize);
    // The composer's empty area moves the window too; its text field keeps its drags for selecting.
    if (auto* composer = detail_->findChild<QWidget*>(QStringLiteral("composer"))) dragsWindow(composer, true);
    new KeyboardNavigation(this);

    // Hidden until it comes in; the look is read from the clock at each drawing.
    wearLook();
    connect(&animator_, &Animator::frame, this, [this] {
        const double now = animator_.now();
        if (!shown_.moving(now) && shown_.target() == 1 && leaving_.target() == 1) stage_->setGraphicsEffect(nullptr);
    });
}

void SessionWindowView::wearLook() { stage_->setGraphicsEffect(new LookEffect([this] { return cardLook(); }, stage_)); }

void SessionWindowView::leave(double seconds) {
    if (leaving_.target() == 0) return;
    wearLook();
    animator_.animate(leaving_, 0, ChatMotion::windowExit(seconds));
    update();
}

QRectF SessionWindowView::cardRect() const { return QRectF(rect()).adjusted(margin, margin, -margin, -margin); }

ChatMotion::Look SessionWindowView::cardLook() const {
    const double now = animator_.now();
    ChatMotion::Look look = ChatMotion::windowLook(shown_.value(now), anchor_, gate_.reduceMotion());
    // A cut window (no compositor) shows no fading: the card comes in whole.
    if (look.opacity > 0 && WindowShape::cutting(*this)) look.opacity = 1;
    look.opacity *= std::clamp(leaving_.value(now), 0.0, 1.0);
    return look;
}

void SessionWindowView::showEvent(QShowEvent*) {
    if (appeared_) return;
    appeared_ = true;
    // As its window starts to close the card fades out on its own, so it
    // goes softly also where no compositor fades the window.
    if (auto* panel = qobject_cast<CursorPanel*>(window())) connect(panel, &CursorPanel::closing, this, &SessionWindowView::leave);
    // On the next turn, after the first layout; and shown at the latest 0.6 s on.
    appearing_ = scheduler_.after(0, [this] { appear(); });
    shownBy_ = scheduler_.after(ChatMotion::windowShownBy, [this] {
        if (shown_.target() == 1) return;
        animator_.set(shown_, 1);
        stage_->setGraphicsEffect(nullptr);
    });
}

SessionWindowView::~SessionWindowView() {
    scheduler_.cancel(appearing_);
    scheduler_.cancel(shownBy_);
}

void SessionWindowView::appear() {
    if (shown_.target() == 1) return;
    animator_.animate(shown_, 1, ChatMotion::windowEntrance(gate_.reduceMotion()));
}

void SessionWindowView::resizeEvent(QResizeEvent*) {
    stage_->setGeometry(rect());
    card_->setGeometry(cardRect().toRect());
    detail_->setGeometry(0, 0, card_->width(), card_->height());
    border_->setGeometry(0, 0, card_->width(), card_->height());
    backing_->setGeometry(rect());
    // The card's corners are cut from the page itself, so nothing square shows.
    cut_->setOutline(continuousRoundedRect(QRectF(detail_->rect()), radius));
}

void SessionWindowView::paintBacking(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // Painted beneath what is there: the plate first, under it a soft
    // shadow falling 4 px down into the margin.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 230));
    p.drawPath(continuousRoundedRect(card, radius));
    for (int i = 1; i <= 9; ++i) {
        p.setBrush(QColor(0, 0, 0, int(0.28 * 255 / 9)));
        p.drawPath(continuousRoundedRect(card.translated(0, 4).adjusted(-i * 0.6, -i * 0.6, i * 0.6, i * 0.6), radius + i * 0.6));
    }
}

}  // namespace quillaro::app
