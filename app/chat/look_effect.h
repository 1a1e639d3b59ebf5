// Draws a widget (and its children) with a ChatMotion::Look: faded, scaled
// about its anchor and shifted. The look is asked for at every drawing, so
// it follows the clock of whoever moves it; drawn as is at the identity.
#pragma once

#include <QGraphicsEffect>

#include <functional>

#include "app/chat/chat_motion.h"

namespace quillaro::app {

class LookEffect : public QGraphicsEffect {
public:
    explicit LookEffect(std::function<ChatMotion::Look()> look, QObject* parent = nullptr)
        : QGraphicsEffect(parent), look_(std::move(look)) {}

    ChatMotion::Look look() const { return look_(); }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    std::function<ChatMotion::Look()> look_;
};

}  // namespace quillaro::app
