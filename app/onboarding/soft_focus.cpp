#include "app/onboarding/soft_focus.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillaro::app {

namespace {

// The reduced copy keeps a blur of this radius, in its own pixels: scaling
// down and up again spreads the rest. Never less than half size: a faint blur
// at full size costs more than a frame.
constexpr qreal kReducedRadius = 2;
constexpr int kLeastShrink = 2;
// Below this the scaling alone spreads it enough.
constexpr qreal kLeastReach = 1.5;

using Four = float __attribute__((vector_size(16)));

Four unpack(QRgb pixel) {
    return Four{float(pixel & 0xff), float((pixel >> 8) & 0xff), float((pixel >> 16) & 0xff), float(pixel >> 24)};
}

// `count` sums, each times `scale`, as premultiplied pixels: no colour may exceed its alpha.
void pack(const Four* sums, float scale, QRgb* out, int count) {
    const auto level = [](float f) { return std::clamp(int(f + 0.5f), 0, 255); };
    for (int x = 0; x < count; ++x) {
        const Four v = sums[x] * scale;
        const int a = level(v[3]);
        out[x] = qRgba(std::min(level(v[2]), a), std::min(level(v[1]), a), std::min(level(v[0]), a), a);
    }
}

// Weights of a Gaussian of deviation `sigma`, out to three deviations.
std::vector<float> gaussian(qreal sigma) {
    const int reach = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> weights(size_t(2 * reach + 1));
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) sum += weights[size_t(i + reach)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float& weight : weights) weight /= sum;
    return weights;
}

// A Gaussian blur of every channel of a premultiplied picture, of
// deviation `reach` / 2 as the kit's alpha blur counts it: a pass along each
// line, then one down the columns, the four channels of a pixel side by
// side. Outside the picture is clear.
QImage blurChannels(const QImage& reduced, qreal reach) {
    const int width = reduced.width(), height = reduced.height();
    const std::vector<float> weights = gaussian(reach / 2);
    const int taps = int(weights.size()), half = taps / 2;
    std::vector<Four> across(size_t(width) * size_t(height));
    std::vector<Four> line(size_t(width + 2 * half), Four{0, 0, 0, 0});
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(reduced.constScanLine(y));
        for (int x = 0; x < width; ++x) line[size_t(x + half)] = unpack(in[x]);
        Four* out = across.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            Four sum{0, 0, 0, 0};
            for (int i = 0; i < taps; ++i) sum += line[size_t(x + i)] * weights[size_t(i)];
            out[x] = sum;
        }
    }
    QImage blurred(reduced.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<Four> sums(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), Four{0, 0, 0, 0});
        for (int j = std::max(0, y - half); j <= std::min(height - 1, y + half); ++j) {
            const float weight = weights[size_t(j - y + half)];
            const Four* row = across.data() + size_t(j) * size_t(width);
            for (int x = 0; x < width; ++x) sums[size_t(x)] += row[x] * weight;
        }
        pack(sums.data(), 1, reinterpret_cast<QRgb*>(blurred.scanLine(y)), width);
    }
    return blurred;
}

// `picture` made `shrink` times smaller, each pixel the mean of the square
// it stands for (outside the picture counts as clear). A whole factor: a
// picture scaled by Qt's smooth scaling is shared out over its thread pool
// and waited for.
QImage reduce(const QImage& picture, int shrink) {
    const int width = picture.width(), height = picture.height();
    QImage reduced((width + shrink - 1) / shrink, (height + shrink - 1) / shrink, QImage::Format_ARGB32_Premultiplied);
    std::vector<Four> sums(static_cast<size_t>(reduced.width()));
    const float share = 1.0f / float(shrink * shrink);
    for (int row = 0; row < reduced.height(); ++row) {
        std::fill(sums.begin(), sums.end(), Four{0, 0, 0, 0});
        for (int y = row * shrink; y < std::min(height, (row + 1) * shrink); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int column = 0, x = 0; column < reduced.width(); ++column)
                for (const int end = std::min(width, x + shrink); x < end; ++x) sums[size_t(column)] += unpack(in[x]);
        }
        pack(sums.data(), share, reinterpret_cast<QRgb*>(reduced.scanLine(row)), reduced.width());
    }
    return reduced;
}

}  // namespace

QImage softFocusReduced(const QImage& picture, qreal radius) {
    // Under a pixel it can't be seen.
    if (!(radius >= 1) || picture.isNull()) return picture;
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A wide blur keeps no detail finer than a few pixels: work on a smaller copy.
    const int shrink = std::max(kLeastShrink, int(std::ceil(radius / kReducedRadius)));
    const QImage reduced = reduce(source, shrink);
    const qreal reach = radius / shrink;
    return reach < kLeastReach ? reduced : blurChannels(reduced, reach);
}

QImage softFocus(const QImage& picture, qreal radius) {
    if (!(radius >= 1) || picture.isNull()) return picture;
    QImage result = softFocusReduced(picture, radius).scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}

}  // namespace quillaro::app
