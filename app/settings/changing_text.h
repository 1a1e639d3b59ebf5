// One line of text that changes with motion: the old text fades out as the
// new one fades in, and with `travel` the old one rises out while the new
// one rises in from below (a counter rolling on). Drawn from values on the
// animator's clock.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include "app/kit/animator.h"

namespace quillaro::app {

class ChangingText : public QWidget {
public:
    // `travel`: points the texts move; 0 cross-fades in place.
    ChangingText(const QFont& font, double travel, Qt::Alignment alignment, const quillaro::Clock* clock = nullptr,
                 QWidget* parent = nullptr);

    QString text() const { return text_; }
    // Animated only while shown; the first text and a hidden one just show.
    void setText(const QString& text, const Animation& animation);
    void setColor(const QColor& color);
    // How far the change has come, 0 … 1.
    double progress() const { return change_.value(animator_.now()); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    double travel_;
    Qt::Alignment alignment_;
    Animator animator_;
    QString text_, old_;
    QColor color_, oldColor_;
    AnimatedValue change_{1};
};

}  // namespace quillaro::app
