#include "app/windows/window_shape.h"

#include <QBackingStore>
#include <QChildEvent>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "app/kit/shown_window.h"
#include "app/look/picture.h"
#include "app/platform/window_system.h"

namespace quillaro::app {

// The window's topmost child, clear and deaf to the mouse: it is painted
// after everything else of a frame, over all the frame repaints, so its paint
// event sees the finished frame in the window's store before it is shown.
class WindowShape::LastLayer : public QWidget {
public:
    LastLayer(QWidget& window, WindowShape& shape) : QWidget(&window), shape_(shape) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // Only a frame painted into the store, not a picture of the window. A store not
        // sized yet has no pixels to ask for (and Qt's high-DPI store fails when asked).
        QPoint ignored;
        QPaintDevice* device = redirected(&ignored);
        QBackingStore* store = window()->backingStore();
        if (!device || !store || store->size().isEmpty() || device != store->paintDevice() ||
            device->devType() != QInternal::Image)
            return;
        auto& image = *static_cast<QImage*>(device);
        // A store without opacity (a platform that shows no translucency) has nothing to cut by.
        if (image.format() != QImage::Format_ARGB32_Premultiplied) return;
        shape_.framePainted(image, event->region());  // the layer covers the window from its corner
    }

private:
    WindowShape& shape_;
};

WindowShape::WindowShape(QWidget& window, WindowSystem& windows)
    : QObject(&window), window_(window), windows_(windows) {
    window.installEventFilter(this);
}

void WindowShape::follow(QWidget& window, WindowSystem& windows) { new WindowShape(window, windows); }

QImage WindowShape::picture(QWidget& window) { return picture(window, window.devicePixelRatioF()); }

QImage WindowShape::picture(QWidget& window, qreal ratio) {
    QImage image = clearPicture(window.size(), ratio);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    return image;
}

PixelCut WindowShape::wholeCut(QWidget& window, QImage& picture, qreal ratio) {
    PixelCut cut(window.size());
    cut.update(picture, ratio, QRegion(window.rect()));
    return cut;
}

WindowShape::Painted WindowShape::painted(QWidget& window) { return painted(window, window.devicePixelRatioF()); }

WindowShape::Painted WindowShape::painted(QWidget& window, qreal ratio) {
    QImage image = picture(window, ratio);
    const PixelCut cut = wholeCut(window, image, ratio);
    const QRegion region = cut.empty() ? QRegion() : cut.region();
    QImage shown = clearPicture(window.size(), ratio);
    {
        QPainter painter(&shown);
        painter.setClipRegion(region);
        painter.drawImage(QPoint(0, 0), image);
    }
    return {region, shown};
}

bool WindowShape::cutting(const QWidget& view) {
    const QWidget* window = shownWindow(const_cast<QWidget&>(view));
    const auto* shape = window->findChild<WindowShape*>(QString(), Qt::FindDirectChildrenOnly);
    return shape && !shape->composited_;
}

void WindowShape::shown() {
    // Asked as the window shows, not on every frame: a window keeps one way of
    // showing, cut or not, while it is up; a compositor that comes or goes
    // meanwhile is followed at its next showing.
    composited_ = windows_.isComposited();
    if (composited_) {
        if (lastLayer_) lastLayer_->hide();
        if (shaped_) setShape(QRegion());
        shaped_ = false;
        return;
    }
    if (!lastLayer_) lastLayer_ = new LastLayer(window_, *this);
    lastLayer_->setGeometry(window_.rect());
    lastLayer_->show();
    keepLastLayerOnTop();
    // The window maps already cut to what its first frame will paint.
    QImage image = picture(window_);
    cut_ = wholeCut(window_, image, window_.devicePixelRatioF());
    setShape(cut_.region());
    shaped_ = true;
}

void WindowShape::keepLastLayerOnTop() {
    if (!lastLayer_ || composited_) return;
    const QObjectList& children = window_.children();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (!(*child)->isWidgetType()) continue;
        // Raised only when it is not on top already: raising repaints the whole window.
        if (*child != lastLayer_) lastLayer_->raise();
        return;
    }
}

void WindowShape::setShape(const QRegion& region) {
    // On the native window, not the widget: Qt repaints a widget only inside its mask, and
    // a cut that grows needs the frame outside it.
    windows_.setShape(window_, region);
}

void WindowShape::framePainted(QImage& store, const QRegion& area) {
    if (composited_ || !window_.isVisible()) return;
    // Qt repaints the device pixels of the area's window pixels, each edge
    // rounded as the cut rounds it: the pixels around the area stay as decided.
    const bool resized = cut_.size() != window_.size();
    if (resized) cut_ = PixelCut(window_.size());
    if (cut_.update(store, window_.devicePixelRatioF(), area) || resized) setShape(cut_.region());
}

bool WindowShape::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return false;
    switch (event->type()) {
        case QEvent::Show:
            shown();
            break;
        case QEvent::ChildAdded:
            if (static_cast<QChildEvent*>(event)->child()->isWidgetType()) keepLastLayerOnTop();
            break;
        case QEvent::UpdateRequest:
            keepLastLayerOnTop();
            break;
        case QEvent::Resize:
            if (lastLayer_) lastLayer_->setGeometry(window_.rect());
            break;
        default:
            break;
    }
    return false;
}

}  // namespace quillaro::app
