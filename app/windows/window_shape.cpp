#include "app/windows/window_shape.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/platform/window_system.h"

namespace {

// A window pixel is inside the cut when its device pixels are, on average, at
// least half opaque: where the painted outline runs through its middle.
constexpr int kInside = 128;

// The device pixels under one window pixel, at a ratio that may be fractional.
int deviceEdge(int logical, qreal ratio, int limit) { return std::min(limit, int(std::floor(logical * ratio))); }

// Set while a window is painted into a picture: its backdrop stays out.
bool picturing = false;
// Set while that picture is the one the cut is made from.
bool cuttingNow = false;

}  // namespace

WindowShape::WindowShape(QWidget& window, WindowSystem& windows)
    : QObject(&window), window_(window), windows_(windows) {
    window.installEventFilter(this);
}

void WindowShape::follow(QWidget& window, WindowSystem& windows) { new WindowShape(window, windows); }

QImage WindowShape::picture(QWidget& window) {
    const qreal ratio = window.devicePixelRatioF();
    QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    picturing = true;
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    picturing = false;
    return image;
}

WindowShape::Painted WindowShape::painted(QWidget& window) {
    const qreal ratio = window.devicePixelRatioF();
    const QSize logical = window.size();
    const QImage image = picture(window);

    QImage bits(logical, QImage::Format_MonoLSB);
    bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // as a bitmap: 0 clear, 1 set
    bits.fill(0);
    QImage backdrop(image.size(), QImage::Format_ARGB32_Premultiplied);
    backdrop.setDevicePixelRatio(ratio);
    backdrop.fill(Qt::transparent);
    // Runs on every frame without a compositor, over windows mostly clear:
    // a pixel's colour is summed only once its opacity puts it inside.
    std::vector<int> lefts(size_t(logical.width()) + 1);
    for (int x = 0; x <= logical.width(); ++x) lefts[size_t(x)] = deviceEdge(x, ratio, image.width());
    for (int y = 0; y < logical.height(); ++y) {
        const int top = deviceEdge(y, ratio, image.height()), bottom = deviceEdge(y + 1, ratio, image.height());
        uchar* cut = bits.scanLine(y);
        for (int x = 0; x < logical.width(); ++x) {
            const int left = lefts[size_t(x)], right = lefts[size_t(x) + 1];
            const qint64 count = qint64(bottom - top) * (right - left);
            if (count == 0) continue;
            qint64 alpha = 0;
            for (int dy = top; dy < bottom; ++dy) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(dy));
                for (int dx = left; dx < right; ++dx) alpha += qAlpha(line[dx]);
            }
            if (alpha < kInside * count) continue;
            qint64 red = 0, green = 0, blue = 0;
            for (int dy = top; dy < bottom; ++dy) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(dy));
                for (int dx = left; dx < right; ++dx) {
                    red += qRed(line[dx]);
                    green += qGreen(line[dx]);
                    blue += qBlue(line[dx]);
                }
            }
            cut[x >> 3] |= uchar(1u << (x & 7));  // the bitmap's pixel x, least significant bit first
            // The pixel's own colour, undone from its opacity: what it shows at full strength.
            const QRgb colour = qRgb(int(red * 255 / alpha), int(green * 255 / alpha), int(blue * 255 / alpha));
            for (int dy = top; dy < bottom; ++dy) {
                auto* line = reinterpret_cast<QRgb*>(backdrop.scanLine(dy));
                std::fill(line + left, line + right, colour);
            }
        }
    }
    return {QRegion(QBitmap::fromImage(bits)), backdrop};
}

bool WindowShape::cutting() { return cuttingNow; }

void WindowShape::reshape() {
    if (composited_) {
        if (shaped_) window_.clearMask();
        shaped_ = false;
        backdrop_ = QImage();
        return;
    }
    cuttingNow = true;
    Painted now = painted(window_);
    cuttingNow = false;
    backdrop_ = std::move(now.backdrop);
    shaped_ = true;
    // An empty mask would show the whole window: nothing painted cuts it to a point outside.
    window_.setMask(now.region.isEmpty() ? QRegion(-1, -1, 1, 1) : now.region);
}

bool WindowShape::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return false;
    switch (event->type()) {
        case QEvent::Show:
            // Asked as the window shows, not on every frame: a window that fades out may
            // outlive the window system it was made with.
            composited_ = windows_.isComposited();
            reshape();
            break;
        case QEvent::UpdateRequest:
            // Before the frame is shown: the cut and the frame come from the same moment.
            if (window_.isVisible()) reshape();
            break;
        case QEvent::Resize:
            // The children take their new places in the window's own handler; the next frame shapes.
            window_.update();
            break;
        case QEvent::Paint:
            if (shaped_ && !picturing && !backdrop_.isNull()) {
                QPainter painter(&window_);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(QPointF(0, 0), backdrop_);
            }
            break;
        default:
            break;
    }
    return false;
}
