#include "app/settings/reveal.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>

#include <cmath>

namespace quillaro::app {

namespace {

// It may be inside its own button's click: it goes later.
void dispose(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace

Reveal::Reveal(double offset, const quillaro::Clock* clock, QWidget* parent)
    : QWidget(parent), animator_(this, clock), offset_(offset) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
    hide();
    connect(&animator_, &Animator::frame, this, &Reveal::place);
}

void Reveal::setContent(QWidget* content, const std::optional<Animation>& animation) {
    // The target first: showing lays it out, and a closed one at rest lets its content go.
    const double target = content ? 1 : 0;
    if (animation) animator_.animate(shown_, target, *animation);
    else animator_.set(shown_, target);
    if (content) {
        if (content_) dispose(content_);
        content_ = content;
        content_->setParent(this);
        content_->setGraphicsEffect(new QGraphicsOpacityEffect(content_));
        content_->show();
        show();
    }
    place();
}

int Reveal::naturalHeight() const {
    if (!content_) return 0;
    // Before the column has given it a width, its content's own width.
    return content_->hasHeightForWidth() && width() > 0 ? content_->heightForWidth(width()) : content_->sizeHint().height();
}

void Reveal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void Reveal::place() {
    const double now = animator_.now();
    const bool settled = !shown_.moving(now);
    if (settled && shown_.target() == 0) {
        if (content_) dispose(std::exchange(content_, nullptr));
        setFixedHeight(0);
        hide();
        return;
    }
    if (!content_) return;
    const int natural = naturalHeight();
    const double shown = std::clamp(shown_.value(now), 0.0, 1.0);
    const int height = static_cast<int>(std::lround(natural * shown));
    if (this->height() != height || maximumHeight() != height) setFixedHeight(height);
    content_->setGeometry(0, static_cast<int>(std::lround(-offset_ * (1 - shown))), width(), natural);
    auto* fade = static_cast<QGraphicsOpacityEffect*>(content_->graphicsEffect());
    fade->setOpacity(shown);
    fade->setEnabled(shown < 0.999);  // at rest it paints directly
}

}  // namespace quillaro::app
