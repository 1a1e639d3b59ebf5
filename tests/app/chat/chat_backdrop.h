// A widget shown on the panel's dark surface at the width the application
// shows it at, for pictures and clicks.
#pragma once

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "app/look/motion_gate.h"
#include "app/look/palette.h"

namespace quillaro::app {

// A motion gate of the test's own, watching no window, with reduce motion as asked.
struct TestGate : MotionGate {
    explicit TestGate(bool reduceMotion = false) : MotionGate([](const QWidget&) { return false; }, 200) {
        setReduceMotion(reduceMotion);
    }
};

class ChatBackdrop : public QWidget {
public:
    // The width a card has in the panel's chat thread (the page's 440 less
    // the thread's insets), and in a chat window's thread (its card's 420).
    static constexpr int panelThread = 412;
    static constexpr int windowThread = 392;

    // Shows `content` at `width` with a margin of the surface around it.
    explicit ChatBackdrop(QWidget* content, int width = panelThread) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(content);
        const int outer = width + 24;
        setFixedWidth(outer);
        adjustSize();
        resize(outer, heightForWidth(outer) > 0 ? heightForWidth(outer) : sizeHint().height());
        layout->activate();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::surface()); }
};

}  // namespace quillaro::app
