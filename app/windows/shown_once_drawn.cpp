#include "app/windows/shown_once_drawn.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

#include "app/base/first_frame_gate.h"

namespace quillaro::app {

namespace {

class OnceDrawn : public QObject {
public:
    explicit OnceDrawn(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
        QTimer::singleShot(FirstFrameGate::kLongestWaitMs, this, [this] { comeUp(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The frame is drawn and sent while this event is handled; the window
        // comes up right after, behind it on the way to the display.
        const QWindow* handle = window_.windowHandle();
        if (event->type() == QEvent::UpdateRequest && handle && handle->isExposed())
            QTimer::singleShot(0, this, [this] { comeUp(); });
        return false;
    }

private:
    void comeUp() {
        if (std::exchange(up_, true)) return;
        // A fade begun meanwhile (the window closing) keeps its own opacity.
        if (window_.windowOpacity() == 0) window_.setWindowOpacity(1);
        window_.removeEventFilter(this);
        deleteLater();
    }

    QWidget& window_;
    bool up_ = false;
};

}  // namespace

void showOnceDrawn(QWidget& window) {
    window.setWindowOpacity(0);
    new OnceDrawn(window);
    window.show();
}

}  // namespace quillaro::app
