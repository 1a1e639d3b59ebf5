// Draws a widget (and its children) with a ChatMotion::Look: faded, scaled
// about its anchor and shifted. The look is asked for at every drawing of
// the whole widget, so it follows the clock of whoever moves it; a drawing
// of part of it (a child repainting itself) keeps the look the rest shows.
#pragma once

#include <QGraphicsEffect>

#include <functional>
#include <optional>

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
    std::optional<ChatMotion::Look> drawn_;  // at the last drawing of the whole widget
};

}  // namespace quillaro::app
