/*
 * Blurs coverage masks and paints soft shadows with them. paintBlurredShadow draws a shape into a
 * mask of device pixels, has blurAlphaMask soften it, then colours the result and draws it at the
 * same place. The blur is a Gaussian split into a pass along the rows and one along the columns,
 * both done by blurLines with one shared kernel.
 */
#include "app/mascot/alpha_blur.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sigma must be above zero, since it divides here; blurAlphaMask turns other radii away first. The
// weights are scaled to a sum of 1, so an evenly covered area keeps its value.
std::vector<float> gaussianKernel(qreal sigma) {
    const int reach = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> kernel(2 * reach + 1);
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        kernel[i + reach] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        sum += kernel[i + reach];
    }
    for (float& weight : kernel) weight /= sum;
    return kernel;
}

// One pass of the separable blur over `lines` lines of `length` samples;
// `step` is the distance between neighbouring samples of a line, `lineStep`
// between the starts of neighbouring lines.
void blurLines(const std::vector<float>& in, std::vector<float>& out, int lines, int length, int step, int lineStep,
               const std::vector<float>& kernel) {
    const int reach = int(kernel.size() / 2);
    for (int line = 0; line < lines; ++line) {
        const float* src = in.data() + line * lineStep;
        float* dst = out.data() + line * lineStep;
        for (int i = 0; i < length; ++i) {
            // Samples beyond the line's ends count as zero and the rest are not weighted up, so
            // coverage fades towards the image's border. A caller that wants the whole blur must
            // leave an empty margin.
            const int from = std::max(0, i - reach), to = std::min(length - 1, i + reach);
            float sum = 0;
            for (int j = from; j <= to; ++j) sum += src[j * step] * kernel[j - i + reach];
            dst[i * step] = sum;
        }
    }
}

}  // namespace

QImage blurAlphaMask(const QImage& mask, qreal radius) {
    QImage alpha = mask.convertToFormat(QImage::Format_Alpha8);
    const int width = alpha.width(), height = alpha.height();
    // Written as a negation so that NaN is caught too; such a mask comes back converted but not
    // blurred.
    if (!(radius > 0) || alpha.isNull()) return alpha;

    std::vector<float> a(size_t(width) * height), b(a.size());
    for (int y = 0; y < height; ++y) {
        const uchar* line = alpha.constScanLine(y);
        for (int x = 0; x < width; ++x) a[size_t(y) * width + x] = line[x];
    }
    const std::vector<float> kernel = gaussianKernel(radius / 2);
    blurLines(a, b, height, width, 1, width, kernel);
    blurLines(b, a, width, height, width, 1, kernel);
    for (int y = 0; y < height; ++y) {
        uchar* line = alpha.scanLine(y);
        for (int x = 0; x < width; ++x) line[x] = uchar(std::clamp(std::lround(a[size_t(y) * width + x]), 0L, 255L));
    }
    return alpha;
}

void paintBlurredShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius,
                        QPointF offset) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Work in device pixels, with room for the blur to spread.
    const QTransform toDevice = painter.worldTransform() * QTransform::fromScale(ratio, ratio);
    const QPainterPath devicePath = toDevice.map(shape.translated(offset));
    // The kernel reaches 3 sigma and sigma is half the radius, hence 1.5 radii, plus a pixel for
    // rounding. Radius 18 at ratio 1 gives a reach of 27 and a margin of 28.
    const qreal spread = std::ceil(1.5 * radius * ratio) + 1;
    const QRect area = devicePath.boundingRect().adjusted(-spread, -spread, spread, spread).toAlignedRect();
    if (area.isEmpty()) return;

    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.translate(-area.topLeft());
        maskPainter.fillPath(devicePath, Qt::black);
    }
    const QImage blurred = blurAlphaMask(mask, radius * ratio);

    QImage shadow(area.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = qPremultiply(color.rgba());
    for (int y = 0; y < area.height(); ++y) {
        const uchar* alpha = blurred.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const uint a = alpha[x];
            // The colour is already premultiplied, so coverage scales all four channels alike:
            // alpha 100 under coverage 128 becomes 50.
            line[x] = qRgba(qRed(premultiplied) * a / 255, qGreen(premultiplied) * a / 255,
                            qBlue(premultiplied) * a / 255, qAlpha(premultiplied) * a / 255);
        }
    }
    shadow.setDevicePixelRatio(ratio);
    painter.save();
    // The path was mapped to device pixels above, so the painter's transform must not apply again.
    // Dividing the corner by the ratio undoes the scaling the device itself adds.
    painter.resetTransform();
    painter.drawImage(QPointF(area.topLeft()) / ratio, shadow);
    painter.restore();
}
