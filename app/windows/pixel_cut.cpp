#include "app/windows/pixel_cut.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/platform/device_pixels.h"

namespace quillaro::app {

namespace {

constexpr int kInside = 128;

// The device pixels under one window pixel, at a ratio that may be
// fractional: those the display counts as the window pixel's when it cuts
// the window to the pixels inside.
int deviceEdge(int logical, qreal ratio, int limit) { return std::min(limit, app::deviceEdge(logical, ratio)); }

}  // namespace

PixelCut::PixelCut(QSize size) : bits_(size, QImage::Format_MonoLSB) {
    if (bits_.isNull()) return;
    bits_.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // as a bitmap: 0 clear, 1 set
    bits_.fill(0);
}

bool PixelCut::update(QImage& picture, qreal ratio, const QRegion& area) {
    bool changed = false;
    const QRect whole(QPoint(0, 0), size());
    // Runs on every frame without a compositor, over windows mostly clear or
    // opaque: lines are found by address, not by a call per pixel, and a
    // pixel's colour is summed only once its opacity puts it inside.
    const qsizetype stride = picture.bytesPerLine();
    const uchar* bits = picture.constBits();
    auto line = [&](int dy) { return reinterpret_cast<const QRgb*>(bits + dy * stride); };
    // Eight window pixels side by side, all opaque or all clear, are decided
    // as one byte: the bulk of a card and the space around it.
    auto wholeByte = [&](int top, int bottom, const int* lefts) -> std::optional<uchar> {
        if (bottom <= top) return std::nullopt;
        for (int j = 0; j < 8; ++j)
            if (lefts[j + 1] <= lefts[j]) return std::nullopt;
        QRgb all = ~QRgb(0), any = 0;
        for (int dy = top; dy < bottom; ++dy) {
            const QRgb* row = line(dy);
            for (int dx = lefts[0]; dx < lefts[8]; ++dx) {
                all &= row[dx];
                any |= row[dx];
            }
        }
        if (qAlpha(all) == 255) return uchar(0xff);
        if (qAlpha(any) == 0) return uchar(0);
        return std::nullopt;
    };
    for (const QRect& part : area) {
        const QRect rect = part & whole;
        if (rect.isEmpty()) continue;
        bool sided = false;  // a pixel of this part changed sides
        std::vector<int> lefts(size_t(rect.width()) + 1);
        for (int i = 0; i <= rect.width(); ++i) lefts[size_t(i)] = deviceEdge(rect.left() + i, ratio, picture.width());
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const int top = deviceEdge(y, ratio, picture.height()), bottom = deviceEdge(y + 1, ratio, picture.height());
            uchar* cut = bits_.scanLine(y);
            for (int i = 0; i < rect.width(); ++i) {
                const int x = rect.left() + i, left = lefts[size_t(i)], right = lefts[size_t(i) + 1];
                if ((x & 7) == 0 && i + 8 <= rect.width()) {
                    if (auto byte = wholeByte(top, bottom, &lefts[size_t(i)])) {
                        sided |= cut[x >> 3] != *byte;
                        cut[x >> 3] = *byte;
                        i += 7;
                        continue;
                    }
                }
                const qint64 count = qint64(bottom - top) * (right - left);
                const uchar bit = uchar(1u << (x & 7));
                const bool was = cut[x >> 3] & bit;
                qint64 alpha = 0;
                for (int dy = top; dy < bottom; ++dy) {
                    const QRgb* row = line(dy);
                    for (int dx = left; dx < right; ++dx) alpha += qAlpha(row[dx]);
                }
                const bool inside = count > 0 && alpha >= kInside * count;
                sided |= inside != was;
                if (!inside) {
                    cut[x >> 3] &= uchar(~bit);
                    continue;
                }
                cut[x >> 3] |= bit;
                if (alpha == 255 * count) continue;  // opaque already
                qint64 red = 0, green = 0, blue = 0;
                for (int dy = top; dy < bottom; ++dy) {
                    const QRgb* row = line(dy);
                    for (int dx = left; dx < right; ++dx) {
                        red += qRed(row[dx]);
                        green += qGreen(row[dx]);
                        blue += qBlue(row[dx]);
                    }
                }
                // The pixel's own colour, undone from its opacity, under what it paints.
                const int r = int(red * 255 / alpha), g = int(green * 255 / alpha), b = int(blue * 255 / alpha);
                for (int dy = top; dy < bottom; ++dy) {
                    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(dy));
                    for (int dx = left; dx < right; ++dx) {
                        const QRgb p = row[dx];
                        const int rest = 255 - qAlpha(p);
                        row[dx] = qRgba(qRed(p) + (r * rest + 127) / 255, qGreen(p) + (g * rest + 127) / 255,
                                        qBlue(p) + (b * rest + 127) / 255, 255);
                    }
                }
                // Writing may have given the picture memory of its own.
                bits = picture.constBits();
            }
        }
        if (sided && inside_) *inside_ = inside_->subtracted(rect).united(insideOf(rect));
        changed |= sided;
    }
    return changed;
}

QRegion PixelCut::insideOf(const QRect& rect) const {
    // Read from the bits as they are, line by line, a byte at a time where
    // it is all inside or all outside: a copy of a part that starts inside
    // a byte goes pixel by pixel, on every frame. Lines with the same runs
    // of pixels inside make one band, as a region holds them.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, band;  // first and last pixel of each run
    int bandTop = rect.top();
    const auto inside = [](const uchar* line, int x) { return (line[x >> 3] >> (x & 7)) & 1; };
    for (int y = rect.top(); y <= rect.bottom() + 1; ++y) {
        runs.clear();
        if (y <= rect.bottom()) {
            const uchar* line = bits_.constScanLine(y);
            int start = -1;
            for (int x = rect.left(); x <= rect.right();) {
                const uchar byte = line[x >> 3];
                if ((x & 7) == 0 && x + 7 <= rect.right() && (byte == 0 || byte == 0xff)) {
                    if (byte == 0 && start >= 0) runs.emplace_back(start, x - 1), start = -1;
                    if (byte == 0xff && start < 0) start = x;
                    x += 8;
                    continue;
                }
                if (inside(line, x) && start < 0) start = x;
                if (!inside(line, x) && start >= 0) runs.emplace_back(start, x - 1), start = -1;
                ++x;
            }
            if (start >= 0) runs.emplace_back(start, rect.right());
        }
        if (runs == band) continue;
        for (const auto& [left, right] : band) rects.emplace_back(QPoint(left, bandTop), QPoint(right, y - 1));
        band = runs;
        bandTop = y;
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

bool PixelCut::empty() const {
    const int bytes = (bits_.width() + 7) / 8;
    for (int y = 0; y < bits_.height(); ++y) {
        const uchar* line = bits_.constScanLine(y);
        if (std::any_of(line, line + bytes, [](uchar byte) { return byte != 0; })) return false;
    }
    return true;
}

QRegion PixelCut::region() const {
    if (bits_.isNull() || empty()) return QRegion(-1, -1, 1, 1);
    if (!inside_) inside_ = insideOf(bits_.rect());
    return *inside_;
}

}  // namespace quillaro::app
