// A widget shown on the panel's dark surface at a fixed width, as the thread
// holds it, for pictures and clicks.
#pragma once

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "app/look/motion_gate.h"
#include "app/look/palette.h"

// A motion gate of the test's own, watching no window, with reduce motion as asked.
struct TestGate : MotionGate {
    explicit TestGate(bool reduceMotion = false) : MotionGate([](const QWidget&) { return false; }, 200) {
        setReduceMotion(reduceMotion);
    }
};

class ChatBackdrop : public QWidget {
public:
    explicit ChatBackdrop(QWidget* content, int width = 400) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(content);
        setFixedWidth(width);
        adjustSize();
        resize(width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
        layout->activate();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::surface()); }
};
